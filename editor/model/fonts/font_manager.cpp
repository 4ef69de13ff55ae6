/*
 * Keeps the one font manager of the program: an id-indexed store of font families, each holding
 * shared fonts, plus a map from the forty negative script font ids to real family ids.
 * GetFontManager makes the manager on first use and runs RegisterFamilies once; that fills the
 * script map, first from the system's families and then from every scalable family the platform
 * reports, and sets the default family. GetFont resolves an id through that map, falls back to the
 * default family, and returns the family's existing font of that size and face or a new platform
 * font. The HTML size helpers convert between sizes 1 to 7 and points through one seven-entry
 * table.
 */
#include "editor/model/fonts/font_manager.h"

#include <vector>

#include "editor/foundation/objects/object_array.h"
#include "editor/foundation/text/stream.h"
#include "editor/foundation/text/string_utils.h"
#include "editor/model/fonts/platform_font.h"
#include "editor/model/fonts/script_system.h"

namespace {

constexpr int16_t kHTMLSizePoints[7] = {9, 10, 12, 14, 18, 24, 36};
// Five script blocks of eight slots each, so script ids run from -1 to -40.
constexpr int kScriptFontIDs = 40;
constexpr int kSlotsPerScript = 8;

// The face names of the eight slots of a script block; the Japanese block takes the system's
// Mincho face (its Shift_JIS name) for slots 2 to 8.
const char* const kSlotFaces[kSlotsPerScript] = {
    "System", "Times New Roman", "Times New Roman", "Times New Roman",
    "Courier New", "Arial", "System", "MS Sans Serif",
};
const char kMinchoFace[] = "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9";

// The scripts of the blocks, in block order.
const int16_t kBlockScripts[5] = {kRomanScript, kJapaneseScript, kKoreanScript, kTradChineseScript,
                                  kSimpChineseScript};

// Used only for the Korean and Chinese blocks, where slots 2, 3, 4 and 6 take the proportional
// name and slots 5, 7 and 8 the monospaced one.
bool IsProportionalSlot(int slot) { return slot == 2 || slot == 3 || slot == 4 || slot == 6; }

// The face name of a script font id: its default, or the script system's P or M name of the
// script where the id takes one (and that name is set).
CString ScriptFace(int id) {
    // Ids are 1-based: id 13 gives block 1 (Japanese) and slot 5, and id 8 gives block 0 and slot
    // 8.
    int block = (id - 1) / kSlotsPerScript;
    int slot = (id - 1) % kSlotsPerScript + 1;
    CString face = block == 1 && slot >= 2 ? kMinchoFace : kSlotFaces[slot - 1];
    TScriptFontNames names = GetScriptFontNames(kBlockScripts[block]);
    const CString& proportional = names.fProportional;
    const CString& monospaced = names.fMonospaced;
    const CString* chosen = nullptr;
    // Slot 1 never takes a script-system name in any block.
    if (block == 0)
        chosen = slot == 3 ? &proportional : slot == 5 ? &monospaced : nullptr;
    else if (block == 1)
        chosen = slot == 3 ? &proportional : slot == 5 || slot == 8 ? &monospaced : nullptr;
    else if (slot >= 2)
        chosen = IsProportionalSlot(slot) ? &proportional : &monospaced;
    // A name the settings leave empty keeps the default face.
    if (chosen != nullptr && !chosen->IsEmpty())
        face = *chosen;
    return face;
}

// Case folding of the ASCII letters of a rune; double-byte runes stay.
unsigned short Fold(unsigned short rune) { return rune >= 'a' && rune <= 'z' ? rune - 'a' + 'A' : rune; }

// Names are equal only when both end at the same place: "ARIAL" matches "arial", but "Arial" does
// not match "ArialX".
bool SameNameIgnoringCase(const unsigned short* a, const unsigned short* b) {
    for (; *a != 0 && *b != 0; ++a, ++b)
        if (Fold(*a) != Fold(*b))
            return false;
    return *a == *b;
}

// Switches the current script so the copy converts the bytes with that script's code page, then
// restores the previous script; the caller owns and deletes the returned runes.
unsigned short* Runes(const char* bytes, int16_t script) {
    int16_t previous = GetCurrentScript();
    SetCurrentScript(script);
    unsigned short* runes = SStringUtils::Strdup(bytes, 0, 0);
    SetCurrentScript(previous);
    return runes;
}

TFontManager* gManager = nullptr;

// Returns "r" for the plain face, otherwise the letters of its set bits in bit order. Face 5 (bold
// and underline) gives "bu". The static buffer is overwritten by the next call.
const char* FaceLetters(int32_t face) {
    static char letters[6];
    if (face == 0)
        return "r";
    int n = 0;
    const char kLetters[] = "biuos";  // bold, italic, underline, outline, shadow
    for (int bit = 0; bit < 5; ++bit)
        if (face & (1 << bit))
            letters[n++] = kLetters[bit];
    letters[n] = 0;
    return letters;
}

}  // namespace

// Slot 0 of the array stays unused, because family ids start at 1.
TFontManager::TFontManager() : fFamilies(new TObjectArray(20, 1)) {}

// Each family is removed from the array first, so deleting the array cannot reach a family that
// outlives the manager.
TFontManager::~TFontManager() {
    for (int id = 1; id < fNextFamilyID; ++id) {
        TFontFamily* family = GetFamily(id);
        if (family == nullptr)
            continue;
        bool referenced = false;
        family->ForEachFont([&](TFont* font) { referenced = referenced || font->GetReferenceCount() > 0; });
        // The family leaves the array whatever its fonts' state; only its deletion depends on
        // references.
        fFamilies->RemoveAt(id);
        if (!referenced) {
            delete family;
            continue;
        }
        // Nobody can release the fonts nobody holds: they go now, and the family goes with
        // the last release of the others.
        std::vector<TFont*> loose;
        family->ForEachFont([&](TFont* font) {
            if (font->GetReferenceCount() <= 0)
                loose.push_back(font);
        });
        for (TFont* font : loose) {
            family->RemoveFont(font);
            delete font;
        }
        // A family that keeps held fonts no longer points at a manager that is about to go away.
        family->fManager = nullptr;
    }
    delete fFamilies;
}

// Face 0 is the plain face, the same value FaceLetters prints as "r".
int32_t TFontManager::GetDefaultFace() { return 0; }

TFont* TFontManager::NewFont(TFontFamily* family, int16_t pointSize, int32_t face) {
    return new TPlatformFont(family, pointSize, face);
}

// Ids are valid from 1 up to the last id handed out; slots inside that range can still be empty
// and give NULL.
TFontFamily* TFontManager::GetFamily(int16_t id) {
    if (id <= 0 || id >= fNextFamilyID)
        return nullptr;
    return static_cast<TFontFamily*>(fFamilies->At(id));
}

// Ids of zero or more pass through unchanged. -5 gives fScriptFamilies[4], and -41 gives 0, which
// GetFamily turns into NULL.
int16_t TFontManager::ResolveFamily(int16_t id) {
    if (id >= 0)
        return id;
    return -id <= kScriptFontIDs ? fScriptFamilies[-id - 1] : 0;
}

TFont* TFontManager::GetFont(int16_t id, int16_t pointSize, int32_t face) {
    TFontFamily* family = GetFamily(ResolveFamily(id));
    if (family == nullptr)
        family = GetFamily(fDefaultFamily);
    if (family == nullptr)
        return nullptr;
    // Fonts are shared: an existing font of the same size and face is returned rather than a new
    // one.
    if (TFont* font = family->FindFont(pointSize, face))
        return font;
    return NewFont(family, pointSize, face);
}

TFont* TFontManager::GetFontByName(const unsigned short* name, int16_t pointSize, int32_t face) {
    // FindFamily is called with fall-back set, so an unknown name gives the default family's font;
    // a null name does the same.
    TFontFamily* family = FindFamily(name, 1);
    return family ? GetFont(family->GetID(), pointSize, face) : nullptr;
}

TFontFamily* TFontManager::FindFamily(const unsigned short* name, int fallBack) {
    for (int id = 1; name != nullptr && id < fNextFamilyID; ++id) {
        TFontFamily* family = GetFamily(id);
        if (family != nullptr && SameNameIgnoringCase(family->GetName(), name))
            return family;
    }
    return fallBack ? GetFamily(fDefaultFamily) : nullptr;
}

void TFontManager::SetDefaultFamily(int16_t id) {
    // A script id is stored as its resolved family, so the default never holds a negative id.
    int16_t family = ResolveFamily(id);
    if (family > 0)
        fDefaultFamily = family;
}

void TFontManager::AddFamily(TFontFamily* family, int assignID) {
    // Without assignID the family keeps its own id, and the counter moves past it, so later
    // assigned ids cannot collide with it.
    if (assignID)
        family->fID = fNextFamilyID++;
    else if (family->fID >= fNextFamilyID)
        fNextFamilyID = int16_t(family->fID + 1);
    // Stored at the index of its id, so GetFamily finds it by direct indexing.
    fFamilies->AtPut(family, family->fID);
    family->fManager = this;
}

TIterator* TFontManager::NewFamilyIterator() { return fFamilies->MakeIterator(0); }

void TFontManager::RegisterFamilies() {
    // Each script id is filled in turn: the face name is converted under its block's script, an
    // existing family of that name is reused, and otherwise the system is asked for it. A face the
    // system lacks maps the id to family 1.
    for (int id = 1; id <= kScriptFontIDs; ++id) {
        int16_t script = kBlockScripts[(id - 1) / kSlotsPerScript];
        CString face = ScriptFace(id);
        unsigned short* name = Runes(face, script);
        TFontFamily* family = FindFamily(name, 0);
        int32_t scalable = 0;
        int16_t systemScript = 0;
        if (family == nullptr && TPlatformFont::HasSystemFont(face, &scalable, &systemScript)) {
            family = new TFontFamily(name, scalable, systemScript);
            AddFamily(family, 1);
        }
        fScriptFamilies[id - 1] = family ? family->GetID() : 1;
        // The family keeps its own copy of the name, so the converted runes are freed here.
        delete[] name;
    }
    // System families are added after the script rows, so a face that a script row already
    // registered is found by FindFamily and not added twice.
    TPlatformFont::RegisterSystemFonts(this);
    // The default family becomes the one mapped for script id -1; if that resolves to 0, the
    // default stays at family 1.
    SetDefaultFamily(-1);
}

void TFontManager::Dump(TOutputStream& out) {
    out.Printf("== Font Manager ==\n");
    out.Printf("   next family # = %d\n", fNextFamilyID);
    for (int id = 1; id < fNextFamilyID; ++id) {
        TFontFamily* family = GetFamily(id);
        if (family == nullptr)
            continue;
        out.Printf("    fam='");
        out.Write(family->GetName(), 0);
        out.Printf("', id=%d, fix=%d, #fonts=%d\n", family->GetID(), family->IsFixedPitch(), family->CountFonts());
        family->ForEachFont([&](TFont* font) {
            out.Printf("      ps=%d, style=%s, refcnt=%d\n", font->GetPointSize(), FaceLetters(font->GetFace()),
                       font->GetReferenceCount());
        });
    }
}

// The first call builds the manager and registers all families; later calls return the same object
// until DeleteFontManager.
TFontManager* GetFontManager() {
    if (gManager == nullptr) {
        gManager = new TFontManager;
        gManager->RegisterFamilies();
    }
    return gManager;
}

TFontManager* GetFontManagerIfMade() { return gManager; }

void DeleteFontManager() {
    delete gManager;
    gManager = nullptr;
}

TFont* GetFont(int16_t id, int16_t pointSize, int32_t face) { return GetFontManager()->GetFont(id, pointSize, face); }

TFont* GetFontByName(const unsigned short* name, int16_t pointSize, int32_t face) {
    return GetFontManager()->GetFontByName(name, pointSize, face);
}

namespace {

// Either out-pointer may be NULL. The base and fixed fonts pass NULL for the points, so only the
// id is reported.
TFont* SlotFont(int16_t slotID, int16_t points, int32_t face, int16_t* id, int16_t* pointsOut) {
    if (id)
        *id = slotID;
    if (pointsOut)
        *pointsOut = points;
    return GetFont(slotID, points, face);
}

}  // namespace

// The base font is slot 1 of the current script at 12 points, and the fixed font is slot 5 at 10
// points.
TFont* GetBaseFont(int16_t* id) { return SlotFont(GetScriptFontID1(), 12, 0, id, nullptr); }

TFont* GetFixedFont(int16_t* id) { return SlotFont(GetScriptFontID5(), 10, 0, id, nullptr); }

TFont* GetFontForHTMLSize(int size, int16_t* id, int16_t* points) {
    return SlotFont(GetScriptFontID3(), HTMLSizeToPoints(size), 0, id, points);
}

TFont* GetItalicFontForHTMLSize(int size, int16_t* id, int16_t* points) {
    return SlotFont(GetScriptFontID3(), HTMLSizeToPoints(size), kItalicFace, id, points);
}

TFont* GetHeadingFont(int level, int16_t* id, int16_t* points) {
    // Headings map inversely onto the size table after clamping to 1 to 6: level 1 takes entry 6
    // (36 points), level 6 takes entry 1 (10 points), and level 0 acts as level 1.
    int entry = 7 - (level < 1 ? 1 : level > 6 ? 6 : level);
    return SlotFont(GetScriptFontID3(), kHTMLSizePoints[entry], kBoldFace, id, points);
}

TFont* GetFixedFontForHTMLSize(int size, int16_t* id, int16_t* points) {
    return SlotFont(GetScriptFontID5(), HTMLSizeToPoints(size), 0, id, points);
}

int ClampHTMLSize(int size) { return size < 1 ? 1 : size > 7 ? 7 : size; }

int16_t HTMLSizeToPoints(int size) { return kHTMLSizePoints[ClampHTMLSize(size) - 1]; }

// Picks the smallest HTML size whose points reach the given value: 11 gives size 3 (12 points),
// and anything above 36 gives 7.
int PointsToHTMLSize(int points) {
    for (int size = 1; size <= 7; ++size)
        if (kHTMLSizePoints[size - 1] >= points)
            return size;
    return 7;
}

// Rounds the points up to an HTML size before stepping: 11 points with +1 becomes size 3 + 1 = 4,
// which is 14 points. The result is clamped to sizes 1 to 7.
int16_t AdjustPoints(int points, int sizeDelta) { return HTMLSizeToPoints(PointsToHTMLSize(points) + sizeDelta); }

// Positive when B is the larger size: 12 and 18 points give sizes 3 and 5, so the difference is 2.
int HTMLSizeDifference(int pointsA, int pointsB) { return PointsToHTMLSize(pointsB) - PointsToHTMLSize(pointsA); }

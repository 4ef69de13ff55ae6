/*
 * Implements fonts on the Windows GDI. Each platform font builds a GDI font of its family name,
 * size and face, keeps it selected in its own display information context, and measures its
 * metrics and its first 256 widths, with results cached process-wide by name, size and face.
 * Double-byte widths are taken on demand from the selected font. Static helpers ask GDI whether a
 * face exists and enumerate all families into the font manager. A global services object hooks
 * these fonts into the drawing ports when the program starts.
 */
#include "editor/model/fonts/platform_font.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include "editor/foundation/drawing/drawing_port.h"
#include "editor/foundation/text/string_utils.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/fonts/script_system.h"
#include "platform/win32/device_context.h"

namespace {

// The display's information context, made for one question.
CDC* NewDisplayContext() {
    CDC* dc = new CDC;
    // A context that cannot be created gives NULL, and every caller gives up on that.
    if (!dc->CreateIC("DISPLAY", nullptr, nullptr, nullptr)) {
        delete dc;
        return nullptr;
    }
    return dc;
}

struct TFirstFace {
    bool found = false;
    LOGFONT logFont;
    DWORD fontType = 0;
};

int TakeFirstFace(const LOGFONT* logFont, const TEXTMETRIC*, DWORD fontType, LPARAM data) {
    TFirstFace* first = reinterpret_cast<TFirstFace*>(data);
    first->found = true;
    first->logFont = *logFont;
    first->fontType = fontType;
    // Returning 0 stops the enumeration, so only the first face reported is kept.
    return 0;  // the first face answers
}

int RegisterFamily(const LOGFONT* logFont, const TEXTMETRIC*, DWORD fontType, LPARAM data) {
    TFontManager* manager = reinterpret_cast<TFontManager*>(data);
    // Raster fonts do not scale; the at-sign faces are the vertical forms of others.
    if ((fontType & RASTER_FONTTYPE) || logFont->lfFaceName[0] == '@')
        return 1;
    // The face name is converted in the code page of its own character set's script, so
    // double-byte names become the right runes.
    int16_t script = CharsetToScriptCode(logFont->lfCharSet);
    int16_t previous = GetCurrentScript();
    SetCurrentScript(script);
    unsigned short* name = SStringUtils::Strdup(logFont->lfFaceName, 0, 0);
    SetCurrentScript(previous);
    if (manager->FindFamily(name, 0) == nullptr)
        manager->AddFamily(new TFontFamily(name, 1, script), 1);
    delete[] name;
    // Returning 1 keeps the enumeration going over all families.
    return 1;
}

// The fonts as the drawing ports ask for them.
class TModelPortFontServices final : public TPortFontServices {
public:
    // The global instance installs itself when statics are constructed and uninstalls on
    // destruction, so the drawing ports are served for as long as the program runs.
    TModelPortFontServices() { Install(this); }
    ~TModelPortFontServices() override { Install(nullptr); }

    int32_t CharWidth(TFont* font, unsigned short rune) override { return font->CharWidth(rune); }
    CFont* NewCFont(TFont* font, CDC* dc) override {
        TPlatformFont* platform = dynamic_cast<TPlatformFont*>(font);
        return platform ? platform->NewCFont(dc) : nullptr;
    }
};

TModelPortFontServices gPortFontServices;

}  // namespace

int16_t CharsetToScriptCode(uint8_t charset) {
    switch (charset) {
    case SHIFTJIS_CHARSET: return kJapaneseScript;
    case HANGUL_CHARSET: return kKoreanScript;
    case CHINESEBIG5_CHARSET: return kTradChineseScript;
    case GB2312_CHARSET: return kSimpChineseScript;
    default: return kRomanScript;
    }
}

namespace {

// What the display measured of a font: reading a page makes and releases the same few fonts
// again and again, and measures nothing twice.
struct TDisplayMetrics {
    int16_t widths[256];
    int16_t height, ascent, descent, script;
};

// A function-local static, so the cache exists on first use whatever the order in which statics
// are initialized.
std::map<std::tuple<std::basic_string<unsigned short>, int16_t, int32_t>, TDisplayMetrics>& DisplayMetrics() {
    static std::map<std::tuple<std::basic_string<unsigned short>, int16_t, int32_t>, TDisplayMetrics> metrics;
    return metrics;
}

}  // namespace

TPlatformFont::TPlatformFont(TFontFamily* family, int16_t pointSize, int32_t face) : TFont(family, pointSize, face) {
    const unsigned short* name = GetFamilyName();
    auto key = std::make_tuple(name ? std::basic_string<unsigned short>(name) : std::basic_string<unsigned short>(), pointSize, face);
    auto& known = DisplayMetrics();
    auto found = known.find(key);
    // A cached description is copied without making a context or GDI font; those are made later
    // only if a double-byte width or the logical font is asked for.
    if (found != known.end()) {
        const TDisplayMetrics& m = found->second;
        memcpy(fWidths, m.widths, sizeof fWidths);
        fHeight = m.height;
        fAscent = m.ascent;
        fDescent = m.descent;
        fScript = m.script;
        return;
    }
    // If the GDI font cannot be made, nothing is measured or cached, so a later font of the same
    // description tries again.
    if (!MakeOwnFont())
        return;
    Measure(fDC, nullptr);
    TDisplayMetrics m;
    memcpy(m.widths, fWidths, sizeof fWidths);
    m.height = fHeight;
    m.ascent = fAscent;
    m.descent = fDescent;
    m.script = fScript;
    known.emplace(std::move(key), m);
}

bool TPlatformFont::MakeOwnFont() const {
    // Both parts are made independently; a context made on an earlier call is reused when only the
    // font was missing.
    if (fDC == nullptr)
        fDC = NewDisplayContext();
    if (fDC == nullptr)
        return false;
    if (fCFont == nullptr) {
        // MakeOwnFont is const so that const callers such as GetLogFont can use it; the cast
        // reaches the non-const virtual NewCFont.
        fCFont = const_cast<TPlatformFont*>(this)->NewCFont(fDC);
        if (fCFont == nullptr)
            return false;
        // The font stays selected in its own context, where double-byte widths are taken.
        fDC->SelectObject(fCFont);
    }
    return true;
}

TPlatformFont::~TPlatformFont() {
    delete fDC;
    delete fCFont;
}

int16_t TPlatformFont::CharWidth(unsigned short rune) {
    if (rune < 256)
        return fWidths[rune];
    if (!MakeOwnFont())
        return 0;
    // The font is selected explicitly each time, and the previous selection is put back
    // afterwards.
    CFont* previous = fDC->SelectObject(fCFont);
    // The rune is measured as its high byte then its low byte; 0x82A0, for example, is measured as
    // the pair 0x82, 0xA0.
    char pair[2] = {char(rune >> 8), char(rune & 0xFF)};
    SIZE extent = fDC->GetTextExtent(pair, 2);
    if (previous != nullptr)
        fDC->SelectObject(previous);
    return int16_t(extent.cx);
}

CFont* TPlatformFont::NewCFont(CDC* dc) {
    LOGFONT logFont;
    memset(&logFont, 0, sizeof logFont);
    // The height is in tenths of a point, as CreatePointFontIndirect expects. On screen a 9-point
    // font is made at 80 (8 points); when printing it gets 90.
    logFont.lfHeight = fPointSize == 9 && !dc->IsPrinting() ? 80 : fPointSize * 10;
    logFont.lfCharSet = ANSI_CHARSET;
    logFont.lfOutPrecision = OUT_TT_PRECIS;
    logFont.lfClipPrecision = CLIP_STROKE_PRECIS;
    logFont.lfQuality = PROOF_QUALITY;
    logFont.lfPitchAndFamily = DEFAULT_PITCH;
    logFont.lfWeight = (fFace & kBoldFace) ? FW_BOLD : FW_NORMAL;
    logFont.lfUnderline = (fFace & kUnderlineFace) ? 1 : 0;
    logFont.lfItalic = (fFace & kItalicFace) ? 1 : 0;
    char* name = SStringUtils::strdup(GetFamilyName(), 0, 0);
    // The log font was zeroed, so copying at most LF_FACESIZE - 1 bytes always leaves the name
    // terminated; a long name is cut short.
    strncpy(logFont.lfFaceName, name ? name : "", LF_FACESIZE - 1);
    delete[] name;
    TFirstFace first;
    EnumFonts(dc->GetSafeHdc(), logFont.lfFaceName, TakeFirstFace, reinterpret_cast<LPARAM>(&first));
    // The character set starts as ANSI and is replaced by the first matching face's own set, so
    // double-byte faces get their script's set.
    if (first.found)
        logFont.lfCharSet = first.logFont.lfCharSet;
    CFont* font = new CFont;
    if (!font->CreatePointFontIndirect(&logFont, dc)) {
        delete font;
        return nullptr;
    }
    return font;
}

int TPlatformFont::GetLogFont(LOGFONT* logFont) const {
    return MakeOwnFont() && fCFont->GetLogFont(logFont);
}

void TPlatformFont::Measure(CDC* dc, CFont* font) {
    // Measuring the own font also sets the font's script from its character set; a font passed in
    // leaves the script alone.
    if (font == nullptr) {
        // The font's own GDI font is the display's, whichever context measures it.
        if (!MakeOwnFont())
            return;
        LOGFONT logFont;
        fCFont->GetLogFont(&logFont);
        fScript = CharsetToScriptCode(logFont.lfCharSet);
        font = fCFont;
    }
    CFont* previous = dc->SelectObject(font);
    // If the font cannot be selected, no metric or width changes.
    if (previous == nullptr)
        return;
    TEXTMETRIC metrics;
    dc->GetTextMetrics(&metrics);
    fHeight = int16_t(metrics.tmHeight);
    fAscent = int16_t(metrics.tmAscent);
    fDescent = int16_t(metrics.tmDescent);
    int last = metrics.tmLastChar;  // a byte: at most 255
    bool measured = false;
    // When printing, the fractional ABC widths are summed and rounded to nearest: 5.3 + 0.4 + 0.6
    // = 6.3 gives 6.
    if (dc->IsPrinting()) {
        ABCFLOAT abc[256];
        measured = GetCharABCWidthsFloat(*dc, 0, last, abc);
        for (int i = 0; measured && i <= last; ++i)
            fWidths[i] = int16_t(std::floor(abc[i].abcfA + abc[i].abcfB + abc[i].abcfC + 0.5f));
    } else if (metrics.tmPitchAndFamily & TMPF_TRUETYPE) {
        ABC abc[256];
        measured = dc->GetCharABCWidths(0, last, abc);
        for (int i = 0; measured && i <= last; ++i)
            fWidths[i] = int16_t(abc[i].abcA + int(abc[i].abcB) + abc[i].abcC);
    } else {
        int widths[256];
        measured = dc->GetCharWidth(0, last, widths);
        for (int i = 0; measured && i <= last; ++i)
            fWidths[i] = int16_t(widths[i]);
    }
    // If width measurement fails, every code up to the last is set to the average character width;
    // entries above the last code keep their old values.
    if (!measured)
        for (int i = 0; i <= last; ++i)
            fWidths[i] = int16_t(metrics.tmAveCharWidth);
    // The widest value is reset to 0 after every measurement.
    fWidest = 0;
    // In its own context the font is left selected, as MakeOwnFont set it up; in any other context
    // the previous font is put back.
    if (dc != fDC)
        dc->SelectObject(previous);
}

int TPlatformFont::HasSystemFont(const char* faceName, int32_t* scalable, int16_t* script) {
    CDC* dc = NewDisplayContext();
    if (dc == nullptr)
        return 0;
    TFirstFace first;
    EnumFontFamilies(dc->GetSafeHdc(), faceName, TakeFirstFace, reinterpret_cast<LPARAM>(&first));
    delete dc;
    if (!first.found)
        return 0;
    *scalable = (first.fontType & RASTER_FONTTYPE) ? 0 : 1;
    *script = CharsetToScriptCode(first.logFont.lfCharSet);
    return 1;
}

void TPlatformFont::RegisterSystemFonts(TFontManager* manager) {
    CDC* dc = NewDisplayContext();
    if (dc == nullptr)
        return;
    // A null face name lists one entry per family, and each one goes through RegisterFamily.
    EnumFontFamilies(dc->GetSafeHdc(), nullptr, RegisterFamily, reinterpret_cast<LPARAM>(manager));
    delete dc;
}

void TPlatformFont::MeasureAllFonts(CDC* dc) {
    TFontManager* manager = GetFontManager();
    // Every font of every family is remeasured on the given context, replacing its metrics and its
    // first 256 widths.
    for (int id = 1; id < manager->GetNextFamilyID(); ++id)
        if (TFontFamily* family = manager->GetFamily(id))
            family->ForEachFont([dc](TFont* font) {
                if (TPlatformFont* platform = dynamic_cast<TPlatformFont*>(font))
                    platform->Measure(dc, nullptr);
            });
}

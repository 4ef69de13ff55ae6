/*
 * Stores and reads one HTML attribute value. A kind number selects how the value word is read: as
 * owned or borrowed 8- or 16-bit text, a number, float bits, an owned object or URL handle, or a
 * bundle marker. Copying, clearing and comparing all switch on that kind, so ownership follows it:
 * ClearValue frees only kinds 1, 3, 10 and 11, and SetValue always clears before it stores.
 * Readings convert between kinds on demand, and text made for a reading goes into one of two rings
 * of 32 slots that every attribute shares. Merge joins comma-separated lists item by item into
 * owned 16-bit text.
 */
#include "editor/model/html/attribute.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/foundation/text/stream.h"
#include "editor/foundation/text/string_utils.h"
#include "editor/foundation/urls/url_handle.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"

namespace {

// An answer kept in a ring stays valid until this many further temporaries of the same width are
// kept.
constexpr int kRingSlots = 32;

template <typename Rune>
struct TTextRing {
    // Slots start as NULL, so the first 32 Keep calls delete nothing.
    Rune* slots[kRingSlots] = {};
    int position = 0;

    // Frees the block kept 32 calls earlier in this slot, then advances; from position 31 the next
    // call uses slot 0.
    const Rune* Keep(Rune* block) {
        delete[] slots[position];
        slots[position] = block;
        position = (position + 1) % kRingSlots;
        return block;
    }
    void Empty() {
        for (Rune*& slot : slots) {
            delete[] slot;
            slot = nullptr;
        }
        position = 0;
    }
};

// There is one ring per width, so 8-bit answers and 16-bit answers never push each other out.
TTextRing<char> gTextRing;
TTextRing<unsigned short> gWideRing;

// Constant answers for boolean readings, so these readings use no ring slot.
const unsigned short kWideTrue[] = {'T', 'R', 'U', 'E', 0};
const unsigned short kWideFalse[] = {'F', 'A', 'L', 'S', 'E', 0};
const unsigned short kWideEmpty[] = {0};

// A NULL text pointer reads as the empty string everywhere TextOf is used.
const char* TextOf(intptr_t value) {
    const char* text = reinterpret_cast<const char*>(value);
    return text ? text : "";
}

const unsigned short* WideOf(intptr_t value) {
    const unsigned short* text = reinterpret_cast<const unsigned short*>(value);
    return text ? text : kWideEmpty;
}

// The number at the start of a text, read like atol but clamped instead of overflowing.
template <typename Rune>
long LeadingNumber(const Rune* text) {
    if (!text) return 0;
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) text++;
    // Example: "  -12px" skips the spaces, notes the sign, reads 12 and stops at 'p', giving -12.
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') text++;
    long number = 0;
    for (; *text >= '0' && *text <= '9'; text++) {
        int digit = *text - '0';
        // Once the next step would pass LONG_MAX the result sticks at LONG_MAX, because every
        // later digit fails the same test.
        number = number > (LONG_MAX - digit) / 10 ? LONG_MAX : number * 10 + digit;
    }
    // A clamped negative number gives -LONG_MAX, not LONG_MIN.
    return negative ? -number : number;
}

// strtod itself skips leading white space and reads a sign, a fraction and an exponent; text it
// cannot read gives 0.
double LeadingReal(const char* text) { return text ? strtod(text, nullptr) : 0.0; }

// A number, percentage or real written into a local area; false for other kinds.
bool FormatNumber(int32_t kind, intptr_t value, char (&area)[32]) {
    switch (kind) {
    // Examples: relative 3 gives "+3", integer -3 gives "-3", percent 50 gives "50%".
    case kRelativeKind: snprintf(area, sizeof area, "%+d", int32_t(value)); return true;
    case kIntegerKind: snprintf(area, sizeof area, "%d", int32_t(value)); return true;
    case kPercentKind: snprintf(area, sizeof area, "%d%%", int32_t(value)); return true;
    // The value word holds float bits, which RealOf turns back into a float before formatting.
    case kRealKind: snprintf(area, sizeof area, "%lg", double(TAttribute::RealOf(value))); return true;
    default: return false;
    }
}

const char* URLText(intptr_t value) {
    const TURLHandle* handle = reinterpret_cast<const TURLHandle*>(value);
    // A NULL handle is read as the empty URL.
    return (handle ? handle : &TURLHandle::kEmpty)->GetAsString(0);
}

// Splits "name=value" or name="value" into new blocks; an empty part answers NULL.
template <typename Rune, typename Copy>
void SplitText(const Rune* text, Rune** name, Rune** value, Copy copy) {
    *name = *value = nullptr;
    if (!text) return;
    const Rune* equals = text;
    while (*equals && *equals != '=') equals++;
    // Example: ALIGN="left" gives name "ALIGN"; a text that starts with "=" gives no name.
    if (equals > text) *name = copy(text, (unsigned long)(equals - text));
    if (!*equals) return;
    const Rune* start = equals + 1;
    // Only an opening quote is skipped; the value ends at the next quote or at the end of the
    // text.
    if (*start == '"') start++;
    const Rune* end = start;
    while (*end && *end != '"') end++;
    // Example: a="" or "a=" gives value NULL, and "NOWRAP" (no "=") returns earlier with value
    // NULL.
    if (end > start) *value = copy(start, (unsigned long)(end - start));
}

}  // namespace

const char* KeepTextTemporary(char* block) { return gTextRing.Keep(block); }

const unsigned short* KeepWideTemporary(unsigned short* block) { return gWideRing.Keep(block); }

void EmptyTextTemporaries() {
    gTextRing.Empty();
    gWideRing.Empty();
}

// ---- TAttribute

TAttribute::TAttribute(uint16_t id, int32_t kind, intptr_t value)
    : fNext(nullptr), fKind(kind), fID(id), fValue(value) {}

// The fields are set to an empty kind first, so the ClearValue inside the assignment's SetValue
// frees nothing.
TAttribute::TAttribute(const TAttribute& source)
    : TObject(source), fNext(nullptr), fKind(kNoValueKind), fID(0), fValue(0) {
    *this = source;
}

TAttribute::~TAttribute() { ClearValue(); }

TAttribute& TAttribute::operator=(const TAttribute& source) {
    // Without this check SetValue would free the very value it is about to copy.
    if (&source == this) return *this;
    fID = source.fID;
    switch (source.fKind) {
    case kTextKind:
        // Owned texts are duplicated. Borrowed kinds 2 and 4 fall to the default case and share
        // the caller's pointer.
        SetValue(kTextKind, intptr_t(SStringUtils::strdup(TextOf(source.fValue), 0)));
        break;
    case kWideTextKind:
        SetValue(kWideTextKind, intptr_t(SStringUtils::Strdup(WideOf(source.fValue), 0)));
        break;
    case kURLKind: {
        const TURLHandle* handle = reinterpret_cast<const TURLHandle*>(source.fValue);
        // Each attribute gets its own handle, because ClearValue deletes it; NULL stays NULL.
        SetValue(kURLKind, intptr_t(handle ? new TURLHandle(*handle) : nullptr));
        break;
    }
    case kObjectKind: {
        const TObject* object = reinterpret_cast<const TObject*>(source.fValue);
        SetValue(kObjectKind, intptr_t(object ? object->Clone() : nullptr));
        break;
    }
    // A bundle source's list is copied only when this attribute's own kind is already 13; the
    // static_cast depends on that.
    case kBundleKind:
        if (fKind == kBundleKind)
            *static_cast<TAttributeBundle*>(this) = static_cast<const TAttributeBundle&>(source);
        break;
    // Numbers, booleans, float bits and borrowed pointers are copied as the bare value word.
    default:
        SetValue(source.fKind, source.fValue);
        break;
    }
    // The copy is never linked into the source's list.
    fNext = nullptr;
    return *this;
}

long TAttribute::GetClassID() const { return 17; }

int TAttribute::IsClass(long id) const { return id == 17; }

TObject* TAttribute::Clone() const { return new TAttribute(*this); }

// Compares identity, then values only; ids are compared by IsSame.
int TAttribute::IsEqual(const TObject* other) const {
    return other == this || IsEqualValue(static_cast<const TAttribute*>(other));
}

// Borrowed kinds and number kinds reach the default case: the word is forgotten, not freed.
void TAttribute::ClearValue() {
    switch (fKind) {
    case kTextKind: delete[] reinterpret_cast<char*>(fValue); break;
    case kWideTextKind: delete[] reinterpret_cast<unsigned short*>(fValue); break;
    case kObjectKind: delete reinterpret_cast<TObject*>(fValue); break;
    case kURLKind: delete reinterpret_cast<TURLHandle*>(fValue); break;
    case kBundleKind: return;  // a bundle's value word is unused; its kind stays
    default: break;
    }
    fValue = 0;
    fKind = kNoValueKind;
}

int TAttribute::IsEqualValue(const TAttribute* other) const {
    if (!other) return 0;
    // A text never equals a non-text, so text "5" and integer 5 compare unequal.
    if (IsText() || other->IsText()) {
        if (!IsText() || !other->IsText()) return 0;
        // Only kinds 3 and 4 are 16-bit among the text kinds.
        bool wide = fKind >= kWideTextKind, otherWide = other->fKind >= kWideTextKind;
        if (!wide && !otherWide) return strcmp(TextOf(fValue), TextOf(other->fValue)) == 0;
        if (!wide) {
            // The other value is converted to this value's width into a temporary block, which is
            // freed after the comparison.
            char* narrowed = SStringUtils::strdup(WideOf(other->fValue), 0, 0);
            int equal = strcmp(TextOf(fValue), narrowed) == 0;
            delete[] narrowed;
            return equal;
        }
        if (!otherWide) {
            unsigned short* widened = SStringUtils::Strdup(TextOf(other->fValue), 0, 0);
            int equal = SStringUtils::Strcmp(WideOf(fValue), widened, 0) == 0;
            delete[] widened;
            return equal;
        }
        return SStringUtils::Strcmp(WideOf(fValue), WideOf(other->fValue), 0) == 0;
    }
    // Non-text values must have the same kind.
    if (fKind != other->fKind) return 0;
    if (fKind == kURLKind) {
        const TURLHandle* a = reinterpret_cast<const TURLHandle*>(fValue);
        const TURLHandle* b = reinterpret_cast<const TURLHandle*>(other->fValue);
        // A NULL handle compares as the empty URL.
        return (a ? *a : TURLHandle::kEmpty) == (b ? *b : TURLHandle::kEmpty);
    }
    // Objects compare by pointer and reals compare by bits here.
    return fValue == other->fValue;
}

int TAttribute::IsSame(const TAttribute* other) const {
    return other == this || (other && fID == other->fID && IsEqualValue(other));
}

// Clears first, so an owned old value is freed before a borrowed or adopted text is stored.
void TAttribute::SetText(const char* text, int mode) {
    ClearValue();
    if (mode == kCopyText)
        SetValue(kTextKind, intptr_t(SStringUtils::strdup(text, 0)));
    else
        SetValue(mode == kBorrowText ? kBorrowedTextKind : kTextKind, intptr_t(text));
}

void TAttribute::SetWideText(const unsigned short* text, int mode) {
    ClearValue();
    if (mode == kCopyText)
        SetValue(kWideTextKind, intptr_t(SStringUtils::Strdup(text, 0)));
    else
        SetValue(mode == kBorrowText ? kBorrowedWideTextKind : kWideTextKind, intptr_t(text));
}

// Frees the old owned value, then adopts the new word as the kind says; the value is answered so
// calls can be chained.
intptr_t TAttribute::SetValue(int32_t kind, intptr_t value) {
    ClearValue();
    fKind = kind;
    fValue = value;
    return value;
}

const char* TAttribute::GetText() const {
    char number[32];
    switch (fKind) {
    case kTextKind:
    case kBorrowedTextKind: return TextOf(fValue);
    case kWideTextKind:
    // The narrowed copy goes into the 8-bit ring, which owns it from then on.
    case kBorrowedWideTextKind: return KeepTextTemporary(SStringUtils::strdup(WideOf(fValue), 0, 0));
    case kBooleanKind: return fValue ? "TRUE" : "FALSE";
    case kURLKind:
        // The URL's own answer area is rewritten by the next URL text of any URL: copied.
        return KeepTextTemporary(SStringUtils::strdup(URLText(fValue), 0));
    default:
        // Example: percent 50 is formatted locally as "50%", copied, and the copy kept in the
        // ring.
        if (FormatNumber(fKind, fValue, number)) return KeepTextTemporary(SStringUtils::strdup(number, 0));
        // Kinds 0, 10, 13 and 14 read as the empty string.
        return "";
    }
}

const unsigned short* TAttribute::GetWideText() const {
    char number[32];
    switch (fKind) {
    case kTextKind:
    // The widened copy is kept in the 16-bit ring.
    case kBorrowedTextKind: return KeepWideTemporary(SStringUtils::Strdup(TextOf(fValue), 0, 0));
    case kWideTextKind:
    case kBorrowedWideTextKind: return WideOf(fValue);
    case kBooleanKind: return fValue ? kWideTrue : kWideFalse;
    case kURLKind: return KeepWideTemporary(SStringUtils::Strdup(URLText(fValue), 0, 0));
    default:
        // Converted from a local area, so a 16-bit reading never pushes an 8-bit answer out.
        if (FormatNumber(fKind, fValue, number)) return KeepWideTemporary(SStringUtils::Strdup(number, 0, 0));
        return kWideEmpty;
    }
}

long TAttribute::GetLong() const {
    switch (fKind) {
    case kTextKind:
    case kBorrowedTextKind: return LeadingNumber(TextOf(fValue));
    // Values that are not plain numbers (BORDER=007, WIDTH="10px") are read as 16-bit text.
    case kWideTextKind:
    case kBorrowedWideTextKind: return LeadingNumber(WideOf(fValue));
    case kBooleanKind:
    case kRelativeKind:
    case kIntegerKind:
    // The low 32 bits, sign-extended, so relative -3 gives -3 and a boolean gives 0 or 1.
    case kPercentKind: return int32_t(fValue);
    // Truncates toward zero: 2.9f gives 2 and -2.9f gives -2.
    case kRealKind: return long(RealOf(fValue));
    case kObjectKind:
    // 1 when an object or handle is present, 0 for NULL.
    case kURLKind: return fValue != 0;
    default: return 0;
    }
}

double TAttribute::GetReal() const {
    switch (fKind) {
    case kTextKind:
    case kBorrowedTextKind: return LeadingReal(TextOf(fValue));
    case kWideTextKind:
    case kBorrowedWideTextKind: {
        // The 16-bit text is narrowed into a temporary block for strtod and freed right after.
        char* narrowed = SStringUtils::strdup(WideOf(fValue), 0, 0);
        double real = LeadingReal(narrowed);
        delete[] narrowed;
        return real;
    }
    case kBooleanKind:
    case kRelativeKind: return int32_t(fValue);
    case kIntegerKind:
    // Integer and percent words are read as unsigned 32 bits, relative and boolean words as
    // signed.
    case kPercentKind: return uint32_t(fValue);
    case kRealKind: return RealOf(fValue);
    // Unlike GetLong, objects and URLs read as 0.0 here.
    default: return 0.0;
    }
}

TObject* TAttribute::GetObject() const {
    // The thrown value is a long, so it is caught by a long handler, not by a std::exception
    // handler.
    if (fKind != kObjectKind) throw kWrongAttributeKind;
    return reinterpret_cast<TObject*>(fValue);
}

const TURLHandle& TAttribute::GetURL() const {
    if (fKind != kURLKind) throw kWrongAttributeKind;
    const TURLHandle* handle = reinterpret_cast<const TURLHandle*>(fValue);
    return handle ? *handle : TURLHandle::kEmpty;
}

void TAttribute::WriteValue(TOutputStream* stream) const {
    // GetText formats numbers and copies URLs, so every kind writes as it reads; a NULL stream
    // writes nothing.
    if (stream) stream->PutString(GetText());
}

void TAttribute::SplitNameValue(char** name, char** value) const {
    *name = *value = nullptr;
    // Only 8-bit texts are split; for other kinds both answers stay NULL.
    if (fKind != kTextKind && fKind != kBorrowedTextKind) return;
    SplitText(TextOf(fValue), name, value,
              [](const char* s, unsigned long n) { return SStringUtils::strdup(s, n); });
}

void TAttribute::SplitWideNameValue(unsigned short** name, unsigned short** value) const {
    *name = *value = nullptr;
    if (fKind != kWideTextKind && fKind != kBorrowedWideTextKind) return;
    SplitText(WideOf(fValue), name, value,
              [](const unsigned short* s, unsigned long n) { return SStringUtils::Strdup(s, n); });
}

void TAttribute::GetNameAndValue(char** name, char** value) const {
    // An id-0 attribute carries its name inside its text, as "name=value".
    if (fID == 0) {
        SplitNameValue(name, value);
        return;
    }
    *name = SStringUtils::strdup(GetAttributeName(fID), 0);
    *value = SStringUtils::strdup(GetText(), 0);
}

void TAttribute::GetNameAndWideValue(unsigned short** name, unsigned short** value) const {
    if (fID == 0) {
        SplitWideNameValue(name, value);
        return;
    }
    *name = SStringUtils::Strdup(GetAttributeName(fID), 0, 0);
    // A 16-bit value is copied directly, so its characters never pass through the 8-bit GetText.
    if (fKind == kWideTextKind || fKind == kBorrowedWideTextKind)
        *value = SStringUtils::Strdup(WideOf(fValue), 0);
    else
        *value = SStringUtils::Strdup(GetText(), 0, 0);
}

void TAttribute::Merge(const TAttribute* other) {
    // Borrowed texts, numbers and other kinds are left untouched.
    if (fKind != kNoValueKind && fKind != kTextKind && fKind != kWideTextKind) return;
    if (!other) return;
    // For owned 16-bit text this is fValue itself, and for kind 0 it is the empty constant.
    const unsigned short* mine = GetWideText();
    const unsigned short* theirs = other->GetWideText();
    if (!theirs) return;
    // Each written item comes from one list and every comma sits between two items, so the two
    // lengths plus a comma more than cover it.
    unsigned long room = SStringUtils::Strlen(mine) + SStringUtils::Strlen(theirs) + 1;
    unsigned short* merged = new unsigned short[room + 1];
    unsigned long out = 0;
    bool anySet = false;
    auto itemEnd = [](const unsigned short* p) {
        while (*p && *p != ',') p++;
        return p;
    };
    auto write = [&](const unsigned short* from, const unsigned short* to) {
        if (out > 0) merged[out++] = ',';
        while (from < to) merged[out++] = *from++;
    };
    // Example: "a,b,c" merged with ",x" gives "a,x,c". An empty item in the other list keeps this
    // list's item, and an item empty in both is dropped.
    const unsigned short* a = mine;
    const unsigned short* b = theirs;
    // Walks while the other list has text; this list's rest only when the other set an item.
    while (*b || (anySet && *a)) {
        const unsigned short* aEnd = itemEnd(a);
        const unsigned short* bEnd = itemEnd(b);
        if (bEnd > b) {
            write(b, bEnd);
            anySet = true;
        } else if (aEnd > a) {
            write(a, aEnd);
        }
        // Steps past the comma, or stays on the terminator, so a list that has ended keeps giving
        // empty items.
        a = *aEnd ? aEnd + 1 : aEnd;
        b = *bEnd ? bEnd + 1 : bEnd;
    }
    merged[out] = 0;
    // Stored last because ClearValue may free mine, which was read above; an empty other list
    // gives an empty result.
    SetValue(kWideTextKind, intptr_t(merged));
}

// memcpy moves the 32 float bits into an integer word without breaking type-aliasing rules.
intptr_t TAttribute::RealValue(float real) {
    uint32_t bits;
    memcpy(&bits, &real, sizeof bits);
    return intptr_t(bits);
}

float TAttribute::RealOf(intptr_t value) {
    uint32_t bits = uint32_t(value);
    float real;
    memcpy(&real, &bits, sizeof real);
    return real;
}

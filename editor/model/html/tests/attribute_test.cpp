// Attributes, bundles, changes and the attribute-name table.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editor/foundation/text/memory_buffer.h"
#include "editor/foundation/text/stream.h"
#include "editor/foundation/text/string_utils.h"
#include "editor/foundation/urls/url_handle.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "testing/thrown_code.h"

namespace {

// Wide copies 8-bit text into a new 16-bit string. Narrow copies it back, answers "<null>" for a
// null string so a missing text fails the comparison, and frees its copy.
unsigned short* Wide(const char* text) { return SStringUtils::Strdup(text, 0, 0); }

std::string Narrow(const unsigned short* text) {
    char* bytes = SStringUtils::strdup(text, 0, 0);
    std::string s = bytes ? bytes : "<null>";
    delete[] bytes;
    return s;
}

// Lookups are exact: the lower-case "href" and an unknown name both answer 0. Id 0 and the id one
// past the last (71) have no name. The loop checks that every id comes back from its own name.
TEST(AttributeNameTable, NamesAndIds) {
    EXPECT_EQ(GetAttributeID("HREF"), kAttrHREF);
    EXPECT_EQ(kAttrHREF, 31);
    EXPECT_EQ(GetAttributeID("href"), 0);
    EXPECT_EQ(GetAttributeID("FOO"), 0);
    EXPECT_EQ(GetAttributeID("HTTP-EQUIV"), 32);
    EXPECT_STREQ(GetAttributeName(12), "TORLENSCALEIMAGE");
    EXPECT_STREQ(GetAttributeName(70), "LINK_ATTS");
    EXPECT_EQ(GetAttributeName(71), nullptr);
    EXPECT_EQ(GetAttributeName(0), nullptr);
    for (uint16_t id = 1; id <= kAttributeNameCount; id++) EXPECT_EQ(GetAttributeID(GetAttributeName(id)), id);
}

// LookupKeyword upper-cases its argument in place, so it needs a writable array, and answers 0 for
// a miss. KeywordName maps a value back within a table of the given count, and answers null when
// no keyword has that value.
TEST(AttributeNameTable, Keywords) {
    char circle[] = "Circle";
    EXPECT_EQ(LookupKeyword(circle, kShapeKeywords), 15);
    EXPECT_STREQ(circle, "CIRCLE");
    char left[] = "left";
    EXPECT_EQ(LookupKeyword(left, kClearKeywords), 5);
    char none[] = "wide";
    EXPECT_EQ(LookupKeyword(none, kAlignKeywords), 0);
    EXPECT_STREQ(KeywordName(13, kClearKeywords, 3), "ALL");
    EXPECT_EQ(KeywordName(8, kClearKeywords, 3), nullptr);
    EXPECT_STREQ(KeywordName(14, kShapeKeywords, 6), "RECT");
    EXPECT_STREQ(KeywordName(16, kShapeKeywords, 6), "POLY");
}

// Each kind formats its value: relative values with a sign, percents with %, booleans as TRUE or
// FALSE, and the no-value kind as empty text.
TEST(Attribute, TextOfEachKind) {
    EXPECT_STREQ(TAttribute(1, kRelativeKind, 5).GetText(), "+5");
    EXPECT_STREQ(TAttribute(1, kPercentKind, 50).GetText(), "50%");
    EXPECT_STREQ(TAttribute(1, kRealKind, TAttribute::RealValue(1.5f)).GetText(), "1.5");
    EXPECT_STREQ(TAttribute(1, kBooleanKind, 1).GetText(), "TRUE");
    EXPECT_STREQ(TAttribute(1, kIntegerKind, -7).GetText(), "-7");
    EXPECT_STREQ(TAttribute(1, kNoValueKind, 0).GetText(), "");
    EXPECT_EQ(Narrow(TAttribute(1, kPercentKind, 50).GetWideText()), "50%");
    EXPECT_EQ(Narrow(TAttribute(1, kBooleanKind, 0).GetWideText()), "FALSE");
    TAttribute wide(1, kWideTextKind, intptr_t(Wide("abc")));
    EXPECT_STREQ(wide.GetText(), "abc");
}

// Numbers read the same from 8-bit and 16-bit text.
TEST(Attribute, GetLongReadsTextOfEitherWidth) {
    // Leading digits are read and trailing units are ignored. A leading non-digit, or empty text,
    // gives 0, and a number too large for long saturates at LONG_MAX.
    const std::pair<const char*, long> cases[] = {
        {"12", 12}, {"12px", 12}, {"007", 7}, {"10px", 10}, {"-3", -3}, {"+4%", 4}, {"x1", 0}, {"", 0},
        {"99999999999999999999999", LONG_MAX},
    };
    for (const auto& [text, number] : cases) {
        TAttribute narrow(9, kTextKind, intptr_t(SStringUtils::strdup(text, 0)));
        TAttribute wide(9, kWideTextKind, intptr_t(Wide(text)));
        EXPECT_EQ(narrow.GetLong(), number) << text;
        EXPECT_EQ(wide.GetLong(), number) << text;
    }
    // Borrowed text is not owned by the attribute, so a literal can be passed.
    TAttribute borrowed(9, kBorrowedTextKind, intptr_t("7"));
    EXPECT_EQ(borrowed.GetLong(), 7);
    EXPECT_DOUBLE_EQ(TAttribute(9, kWideTextKind, intptr_t(Wide("1.25em"))).GetReal(), 1.25);
    // A real converts to long by truncating toward zero, so -2.75 gives -2.
    EXPECT_EQ(TAttribute(9, kRealKind, TAttribute::RealValue(-2.75f)).GetLong(), -2);
}

// GetText of a number answers text from a ring of 32 temporaries, so after 31 more the first is
// still intact. Wide readings use separate storage, so 40 of them leave it intact too.
TEST(Attribute, TemporariesLiveForThirtyTwoMore) {
    TAttribute number(1, kIntegerKind, 1);
    const char* first = number.GetText();
    std::string kept = first;
    for (int i = 0; i < 31; i++) TAttribute(1, kIntegerKind, i + 100).GetText();
    EXPECT_STREQ(first, "1");  // still held: 31 further temporaries
    // 16-bit readings do not use the 8-bit ring.
    for (int i = 0; i < 40; i++) TAttribute(1, kIntegerKind, i).GetWideText();
    EXPECT_STREQ(first, kept.c_str());
}

// Building the table, also lazily by a lookup, leaves the temporaries callers hold.
TEST(Attribute, BuildingTheNameTableKeepsHeldTemporaries) {
    FreeAttributeNameTable();
    TAttribute number(kAttrBORDER, kIntegerKind, 5);
    const char* held = number.GetText();
    EXPECT_EQ(GetAttributeID("HREF"), kAttrHREF);
    BuildAttributeNameTable();
    EXPECT_STREQ(held, "5");
}

// A URL's text outlives the next URL text made by anyone.
TEST(Attribute, URLTextIsATemporaryOfItsOwn) {
    // A URL attribute's text must stay valid after another URL formats its own string, and a null
    // URL answers the empty handle's text. Calling GetObject or GetURL on the wrong kind throws
    // kWrongAttributeKind.
    TAttribute link(kAttrHREF, kURLKind, intptr_t(new TURLHandle("http://example.com/a.html", nullptr)));
    const char* text = link.GetText();
    std::string kept = text;
    TURLHandle other("http://example.org/b/c.html", nullptr);
    other.GetAsString(0);
    EXPECT_EQ(std::string(text), kept);
    EXPECT_EQ(kept, std::string(link.GetURL().GetAsString(0)));
    EXPECT_NE(kept, "");
    EXPECT_STREQ(TAttribute(kAttrHREF, kURLKind, 0).GetText(), TURLHandle::kEmpty.GetAsString(0));
    EXPECT_EQ(ThrownCode([&] { link.GetObject(); }), kWrongAttributeKind);
    EXPECT_EQ(ThrownCode([] { TAttribute(1, kTextKind, 0).GetURL(); }), kWrongAttributeKind);
}

// Copying an owned text duplicates it, giving distinct pointers with the same value. Copying a
// borrowed text keeps the same pointer. IsEqualValue compares 8-bit and 16-bit texts by content in
// both directions, but an integer never equals a text.
TEST(Attribute, CopiesOwnTheirTexts) {
    TAttribute source(kAttrALT, kTextKind, intptr_t(SStringUtils::strdup("x", 0)));
    TAttribute copy(source);
    EXPECT_NE(copy.GetText(), source.GetText());
    EXPECT_TRUE(copy.IsSame(&source));
    TAttribute borrowed(kAttrALT, kBorrowedTextKind, intptr_t("y"));
    TAttribute alias(borrowed);
    EXPECT_EQ(alias.GetText(), borrowed.GetText());
    TAttribute wide(kAttrALT, kWideTextKind, intptr_t(Wide("x")));
    EXPECT_TRUE(wide.IsEqualValue(&source));
    EXPECT_TRUE(source.IsEqualValue(&wide));
    EXPECT_FALSE(TAttribute(1, kIntegerKind, 1).IsEqualValue(&source));
}

// An id-0 attribute holds raw NAME=VALUE text. GetNameAndValue strips the quotes and returns new
// arrays for the caller to free, and text with nothing before = gives a null name.
TEST(Attribute, SplitsTheTextOfAnUnknownName) {
    TAttribute unknown(0, kBorrowedTextKind, intptr_t("HSPACE=\"+2\""));
    char *name, *value;
    unknown.GetNameAndValue(&name, &value);
    EXPECT_STREQ(name, "HSPACE");
    EXPECT_STREQ(value, "+2");
    delete[] name;
    delete[] value;
    TAttribute bare(0, kBorrowedTextKind, intptr_t("=x"));
    bare.SplitNameValue(&name, &value);
    EXPECT_EQ(name, nullptr);
    EXPECT_STREQ(value, "x");
    delete[] value;
}

// Merge works item by item, for example "a,b,c" with ",y" gives "a,y,c" and with ",," gives "a,b".
// The merged result is always 16-bit text.
TEST(Attribute, MergeJoinsListsItemByItem) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"a,b,c", "x", "x,b,c"}, {"a,b,c", ",y", "a,y,c"}, {"a,b,c", ",,", "a,b"},
        {"Arial,Helvetica", ",Geneva", "Arial,Geneva"}, {"", "p,q", "p,q"},
    };
    for (const auto& [mine, theirs, merged] : cases) {
        TAttribute a(kAttrFACE, kTextKind, intptr_t(SStringUtils::strdup(mine, 0)));
        TAttribute b(kAttrFACE, kWideTextKind, intptr_t(Wide(theirs)));
        a.Merge(&b);
        EXPECT_EQ(a.GetKind(), kWideTextKind);
        EXPECT_EQ(Narrow(a.GetWideText()), merged) << mine << " + " << theirs;
    }
}

// Builds two id-0 texts plus an integer HREF; each caller deletes the bundle.
TAttributeBundle* MakeBundle() {
    auto* b = new TAttributeBundle;
    b->SetText(0, "A=\"1\"", kCopyText);
    b->SetText(0, "B", kCopyText);
    b->SetAttribute(kAttrHREF, kIntegerKind, 3);
    return b;
}

// IsSameAs compares contents without regard to order, but a changed value breaks the match.
TEST(AttributeBundle, ContentEqualityIgnoresOrder) {
    TAttributeBundle* a = MakeBundle();
    TAttributeBundle b;
    b.SetAttribute(kAttrHREF, kIntegerKind, 3);
    b.SetText(0, "B", kCopyText);
    b.SetText(0, "A=\"1\"", kCopyText);
    EXPECT_TRUE(a->IsSameAs(&b));
    b.SetAttribute(kAttrHREF, kIntegerKind, 4);
    EXPECT_FALSE(a->IsSameAs(&b));
    delete a;
}

// Id 0 always appends, so both unnamed texts stay, while a named id replaces its earlier value.
// GetAt counts from 0 and answers null past the end. A copy starts with no references, and Dump
// writes an id-0 name as "?".
TEST(AttributeBundle, SetAttributeReplacesByIdButAppendsIdZero) {
    TAttributeBundle b;
    b.SetAttribute(0, kTextKind, intptr_t(SStringUtils::strdup("X", 0)));
    b.SetAttribute(0, kTextKind, intptr_t(SStringUtils::strdup("Y", 0)));
    b.SetAttribute(kAttrNAME, kIntegerKind, 1);
    b.SetAttribute(kAttrNAME, kIntegerKind, 2);
    EXPECT_EQ(b.GetCount(), 3);
    EXPECT_EQ(b.GetAttribute(kAttrNAME)->GetLong(), 2);
    EXPECT_STREQ(b.GetAt(1)->GetText(), "Y");
    EXPECT_EQ(b.GetAt(3), nullptr);
    TAttributeBundle copy(b);
    EXPECT_TRUE(copy.IsSameAs(&b));
    EXPECT_EQ(copy.GetReferenceCount(), 0);

    TOutputStream out(new TMemoryBuffer(64));
    b.Dump(&out);
    auto* memory = static_cast<TMemoryBuffer*>(out.buffer);
    memory->Rewind();
    EXPECT_EQ(std::string(memory->GetData(), size_t(memory->GetLength())), "[ ?=X ?=Y NAME=2]");
}

TEST(AttributeBundle, Changes) {
    // A replace without a change bundle, without copy on write, empties a shared bundle in place.
    TAttributeBundle* shared = MakeBundle();
    shared->AddReference();
    shared->AddReference();
    // A third argument of 0 turns copy on write off, so the shared bundle itself is emptied and
    // returned.
    EXPECT_EQ(ApplyAttributeChange(shared, TAttributeChange(kReplaceChange, nullptr), 0), shared);
    EXPECT_EQ(shared->GetCount(), 0);
    shared->RemoveReference();
    shared->RemoveReference();

    // Removing the last attribute releases the bundle.
    TAttributeBundle* single = new TAttributeBundle;
    single->SetAttribute(kAttrALT, kIntegerKind, 1);
    single->AddReference();
    TAttributeBundle removal;
    // A no-value attribute in a remove bundle names the attribute to remove.
    removal.SetAttribute(kAttrALT, kNoValueKind, 0);
    EXPECT_EQ(ApplyAttributeChange(single, TAttributeChange(kRemoveChange, &removal), 1), nullptr);

    // Copy on write clones a shared bundle before a set.
    TAttributeBundle* held = MakeBundle();
    held->AddReference();
    held->AddReference();
    TAttributeBundle set;
    // A removal-kind attribute in a set bundle removes HREF while ALT is set. The clone takes one
    // of held's two references, so both end at 1.
    set.SetAttribute(kAttrHREF, kRemovalKind, 0);
    set.SetText(kAttrALT, "new", kCopyText);
    TAttributeBundle* changed = ApplyAttributeChange(held, TAttributeChange(kSetChange, &set), 1);
    EXPECT_NE(changed, held);
    EXPECT_EQ(held->GetReferenceCount(), 1);
    EXPECT_EQ(changed->GetReferenceCount(), 1);
    EXPECT_EQ(changed->GetAttribute(kAttrHREF), nullptr);
    EXPECT_STREQ(changed->GetAttribute(kAttrALT)->GetText(), "new");
    EXPECT_NE(held->GetAttribute(kAttrHREF), nullptr);
    changed->RemoveReference();
    held->RemoveReference();

    // A merge that leaves an empty list drops the attribute, and then the bundle.
    TAttributeBundle merge;
    merge.SetText(kAttrFACE, "", kCopyText);
    // Starting from null, a change whose result would be empty answers null rather than an empty
    // bundle.
    EXPECT_EQ(ApplyAttributeChange(nullptr, TAttributeChange(kMergeChange, &merge), 1), nullptr);
    EXPECT_EQ(ApplyAttributeChange(nullptr, TAttributeChange(kReplaceChange, nullptr), 1), nullptr);

    // Two null bundles agree. A bundle without the attribute agrees with null, as with ALT, while
    // one that has it does not, as with HREF.
    EXPECT_TRUE(HaveSameAttribute(nullptr, nullptr, kAttrALT));
    TAttributeBundle* x = MakeBundle();
    TAttributeBundle* y = MakeBundle();
    EXPECT_TRUE(HaveSameAttribute(x, y, kAttrHREF));
    EXPECT_TRUE(HaveSameAttribute(x, nullptr, kAttrALT));
    EXPECT_FALSE(HaveSameAttribute(x, nullptr, kAttrHREF));
    delete x;
    delete y;
}

}  // namespace

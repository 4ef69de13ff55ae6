/*
 * Checks the list of text-converter file extensions and the open-file filter built from it, whose
 * parts come from resource strings. SetUp loads the resource module and TearDown frees the
 * converters, so each test starts with an empty list.
 */
#include "editor/foundation/services/text_converters.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/resources.h"

namespace {

class TextConverters : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(AfxLoadResourceModule()); }
    void TearDown() override { FreeTextConverters(); }

    static std::string Resource(unsigned id) { return AfxFindString(id); }
};

}  // namespace

TEST_F(TextConverters, WithoutConvertersTheFilterOffersPagesAndAllFiles) {
    ScanTextConverters();
    EXPECT_EQ(GetConverterExtensionCount(), 0u);
    // Without converters, resources 201, 274 and 200 and a closing '|' make the filter, which
    // spells out the literal below.
    EXPECT_EQ(std::string(GetConverterFilter()), Resource(201) + Resource(274) + Resource(200) + "|");
    EXPECT_EQ(std::string(GetConverterFilter()),
              "HTML Files (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*||");
}

TEST_F(TextConverters, ExtensionsAreListedOnceByExactText) {
    // The list keeps insertion order and drops exact duplicates; case counts, so "DOC" is added.
    AddConverterExtension("doc");
    AddConverterExtension("wp5");
    AddConverterExtension("doc");
    AddConverterExtension("DOC");
    ASSERT_EQ(GetConverterExtensionCount(), 3u);
    EXPECT_STREQ(GetConverterExtension(0), "doc");
    EXPECT_STREQ(GetConverterExtension(1), "wp5");
    EXPECT_STREQ(GetConverterExtension(2), "DOC");
}

TEST_F(TextConverters, TheFilterDescribesAndMatchesTheExtensions) {
    AddConverterExtension("doc");
    AddConverterExtension("wp5");
    BuildConverterFilter();
    // The extensions go both into the description after resource 121 and into the match list, each
    // with "*.", ahead of the all-files part.
    EXPECT_EQ(std::string(GetConverterFilter()), Resource(201) + Resource(274) + Resource(121) +
                                                     "doc;*.wp5)|*.doc;*.wp5|" + Resource(200) + "|");
    FreeTextConverters();
    EXPECT_EQ(GetConverterFilter(), nullptr);
    EXPECT_EQ(GetConverterExtensionCount(), 0u);
}

TEST_F(TextConverters, AnImportWithoutConvertersFailsAndIsNotCancelled) {
    int cancelled = 1;
    // With no converter the import fails and cancelled keeps its 1.
    EXPECT_FALSE(ImportWithConverter("/tmp/letter.wp5", "/tmp/ZQ2TEMP.htm", cancelled));
    EXPECT_EQ(cancelled, 1);
}

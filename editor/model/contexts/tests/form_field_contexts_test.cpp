/*
 * Checks how SELECT and TEXTAREA are read. SetUp installs a recording TFormFieldMaker and TearDown
 * removes it before the base teardown. The recorder keeps the option lines, selection flags,
 * values and text it is given, and answers with an element written as a tag of its own. The output
 * of ReadAndWrite then shows where each field landed and what was kept around it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/model/contexts/form_field_maker.h"
#include "editor/model/contexts/tests/page_reading_support.h"
#include "editor/model/elements/capsule_element.h"
#include "editor/model/html/attribute.h"
#include "editor/model/text/cheap_text.h"

namespace {

// Records what the fields are made from and stands for them with a tag of its own.
class TRecordingFields : public TFormFieldMaker {
public:
    TGraphicElement* MakePopupMenu(const TText& options, const std::vector<int>& selectedFlags,
                                   const std::vector<const TAttribute*>& optionValues,
                                   TAttributeBundle* bundle) override {
        lines = Narrow(options);
        selected = selectedFlags;
        values.clear();
        for (const TAttribute* v : optionValues)
            values.push_back(v ? v->GetText() : "-");
        return Field("<POPUP>", bundle);
    }
    TGraphicElement* MakeTextArea(const TText& text, TAttributeBundle* bundle) override {
        lines = Narrow(text);
        return Field("<AREA-FIELD>", bundle);
    }

    std::string lines;
    std::vector<int> selected;
    std::vector<std::string> values;
    int bundles = 0;

private:
    TGraphicElement* Field(const char* tag, TAttributeBundle* bundle) {
        // Only non-empty bundles are counted, and each bundle is deleted here, so the maker owns
        // what it is given.
        bundles += bundle && bundle->GetCount() > 0;
        delete bundle;
        auto* field = new TUnknownElement;
        field->SetContent(new TCheapText(tag, -1));
        return field;
    }
};

class FormFieldContexts : public PageReadingTest {
protected:
    void SetUp() override {
        PageReadingTest::SetUp();
        TFormFieldMaker::Install(&fields);
    }
    void TearDown() override {
        TFormFieldMaker::Install(nullptr);
        PageReadingTest::TearDown();
    }

    TRecordingFields fields;
};

}  // namespace

TEST_F(FormFieldContexts, SelectOptionsBecomeLinesWithTheirValues) {
    EXPECT_EQ(ReadAndWrite("<SELECT NAME=s><OPTION>one <OPTION SELECTED VALUE=b>two<OPTION>three</SELECT>"),
              "<POPUP>");
    // The options arrive as one text with lines split by '\r'; the space after "one" is dropped.
    EXPECT_EQ(fields.lines, "one\rtwo\rthree");
    EXPECT_EQ(fields.selected, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(fields.values, (std::vector<std::string>{"-", "b", "-"}));
    // The SELECT's NAME makes the one non-empty bundle, so the count is 1.
    EXPECT_EQ(fields.bundles, 1);
}

// A tag that cannot stand inside SELECT is kept after the field, never dropped.
TEST_F(FormFieldContexts, TagsInsideASelectAreKept) {
    EXPECT_EQ(ReadAndWrite("<SELECT><OPTION>a<B class=x>b</B></OPTION><HR></SELECT>z"),
              "<POPUP><B class=x></B><HR>z");
    EXPECT_EQ(fields.lines, "ab");
}

// The text of a TEXTAREA is kept as written, tags included, as a browser shows it.
TEST_F(FormFieldContexts, TextAreaKeepsItsTextAndTags) {
    EXPECT_EQ(ReadAndWrite("<TEXTAREA NAME=t>  line\n<b>x</b> &amp; <!-- c --></TEXTAREA>"), "<AREA-FIELD>");
    // Only the entity is decoded; the tags, the comment and the leading spaces and newline pass
    // through.
    EXPECT_EQ(fields.lines, "  line\n<b>x</b> & <!-- c -->");
}

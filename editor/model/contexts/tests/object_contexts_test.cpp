/*
 * Tests how APPLET and OBJECT tags become embedded elements through an installed
 * TEmbeddedObjectMaker. TRecordingObjects records each applet or control it is asked for, plus the
 * parameters, alternate content and typed keys it is given. For each applet or control it returns
 * an unknown element whose only content is a marker, so the written page shows where the element
 * stands. ObjectContexts installs the recorder for each test and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/model/contexts/embedded_object_maker.h"
#include "editor/model/contexts/object_contexts.h"
#include "editor/model/contexts/tests/page_reading_support.h"
#include "editor/model/elements/capsule_element.h"
#include "editor/model/html/attribute.h"
#include "editor/model/text/cheap_text.h"

namespace {

// Stands for applets and controls with unknown elements and records what they are given.
class TRecordingObjects : public TEmbeddedObjectMaker {
public:
    TGraphicElement* MakeApplet(const TURLHandle& code, TAttributeBundle* bundle) override {
        // The code URL is resolved against nothing, or shown as "?" when not valid; CODEBASE
        // classes with CODE A.class gives "applet classes/A.class".
        made.push_back(std::string("applet ") + (code.IsValid() ? code.GetRelativeTo(nullptr) : "?"));
        return Element("<APPLET-EL>", bundle);
    }
    TGraphicElement* MakeActiveX(const char* classID, TAttributeBundle* bundle) override {
        made.push_back(std::string("control ") + classID);
        return Element("<CONTROL-EL>", bundle);
    }
    void AddParameter(TGraphicElement*, const char* nameValue) override { parameters.push_back(nameValue); }
    // Keeps the alternate content as 8-bit text and deletes it.
    void SetAlternateContent(TGraphicElement*, TCheapText* content) override {
        alternate = Narrow(*content);
        delete content;
    }

    // Records the key and returns 1 for every key.
    int TypeAppletKey(TGraphicElement*, int key, int) override {
        keys.push_back(key);
        return 1;
    }

    std::vector<std::string> made, parameters;
    std::vector<int> keys;
    std::string alternate;

private:
    // Deletes the bundle and makes an unknown element holding text, which is what the writer puts
    // where the applet or control stood.
    static TGraphicElement* Element(const char* text, TAttributeBundle* bundle) {
        delete bundle;
        auto* element = new TUnknownElement;
        element->SetContent(new TCheapText(text, -1));
        return element;
    }
};

class ObjectContexts : public PageReadingTest {
protected:
    void SetUp() override {
        PageReadingTest::SetUp();
        // Installed after the base setup and removed before the base teardown.
        TEmbeddedObjectMaker::Install(&objects);
    }
    void TearDown() override {
        TEmbeddedObjectMaker::Install(nullptr);
        PageReadingTest::TearDown();
    }

    TRecordingObjects objects;
};

}  // namespace

// A PARAM without a name or a value stays in the applet's alternate content as written.
TEST_F(ObjectContexts, AppletParametersAndAlternateContent) {
    // Only PARAMs with both NAME and VALUE become parameters; the rest of the applet's body, tags
    // and comment included, becomes its alternate content.
    EXPECT_EQ(ReadAndWrite("<APPLET CODEBASE=classes CODE=A.class WIDTH=5><PARAM NAME=n VALUE=v>"
                           "<PARAM VALUE=only>Get <b>Java</b><!-- x --></APPLET>"),
              "<APPLET-EL>\n");
    EXPECT_EQ(objects.made, (std::vector<std::string>{"applet classes/A.class"}));
    EXPECT_EQ(objects.parameters, (std::vector<std::string>{"n=\"v\""}));
    EXPECT_EQ(objects.alternate, "<PARAM VALUE=only>Get <b>Java</b><!-- x -->");
}

TEST_F(ObjectContexts, ActiveXControlsTakeTheirParameters) {
    // The PARAM without a VALUE and the EMBED are not taken by the control, so they are written
    // after its element.
    EXPECT_EQ(ReadAndWrite("<OBJECT CLASSID=\"clsid:AB-12\"><PARAM NAME=a VALUE=1><PARAM NAME=b>"
                           "<EMBED SRC=x></OBJECT>"),
              "<CONTROL-EL><PARAM NAME=b><EMBED SRC=x>\n");
    EXPECT_EQ(objects.made, (std::vector<std::string>{"control clsid:AB-12"}));
    EXPECT_EQ(objects.parameters, (std::vector<std::string>{"a=\"1\""}));
    // An object that names no control is kept as written.
    EXPECT_EQ(ReadAndWrite("<OBJECT DATA=movie.mov><PARAM NAME=a VALUE=1>alt</OBJECT>"),
              "<OBJECT DATA=movie.mov><PARAM NAME=a VALUE=1>alt</OBJECT>\n");
}

TEST_F(ObjectContexts, TypingGoesToTheApplet) {
    TBoxElement applet;
    TJavaTypingAction typing(&applet);
    EXPECT_EQ(typing.GetCommand(), 65863681);
    EXPECT_TRUE(typing.AcceptsKey('a', 0));
    typing.Do();
    typing.Undo();
    // Do and Undo send no key, so the recorder ends up holding only the key passed to TypeKey.
    EXPECT_TRUE(typing.TypeKey('a', 0));
    EXPECT_EQ(objects.keys, std::vector<int>{'a'});
}

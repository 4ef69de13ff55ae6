#pragma once
// TJavaContext and TObjectContext: an APPLET and an OBJECT naming an ActiveX control, read into
// the elements the embedded objects subsystem makes. PARAMs with a name and a value become the
// element's parameters; everything else inside is kept as written.

#include "editor/model/contexts/sub_context.h"
#include "editor/model/elements/command_action.h"

class TCheapText;
class TGraphicElement;

class TJavaContext : public TSubContext {
public:
    // Takes the applet element, which Flush inserts.
    TJavaContext(TBodyContext* body, TGraphicElement* applet);
    ~TJavaContext() override;

    int StartTag(int16_t code) override;
    int EndTag(int16_t code) override;
    void Text(const char* text) override;
    void RawText(const char* text) override;
    void UnknownTag(int isEnd, const char* name, const char* attributeText) override;
    TObject* Flush() override;

private:
    // The tag at hand as written, into the alternate content.
    void KeepTag(int isEnd);

    TGraphicElement* fApplet;
    TCheapText* fAlternate = nullptr;
    int fFreeStanding;
};

class TObjectContext : public TSubContext {
public:
    // Takes the control element, which Flush inserts.
    TObjectContext(TBodyContext* body, TGraphicElement* control);
    ~TObjectContext() override;

    void Begin() override;
    int StartTag(int16_t code) override;
    int EndTag(int16_t code) override;
    TObject* Flush() override;

private:
    TGraphicElement* fControl;
    int fBegun = 0;
    int fFreeStanding;
    int32_t fSavedCollapse = 0;
};

// Typing into an applet: the keys go to the applet, and there is nothing to undo.
class TJavaTypingAction : public TCommandAction {
public:
    explicit TJavaTypingAction(TGraphicElement* applet);
    int TypeKey(int key, int modifiers) override;
    int AcceptsKey(int, int) override { return 1; }
};

#pragma once
// The elements that APPLET and an OBJECT naming an ActiveX control become, made by the embedded
// objects subsystem, which installs the maker. Without one, both constructs are kept as written.

class TAttributeBundle;
class TCheapText;
class TGraphicElement;
class TURLHandle;

class TEmbeddedObjectMaker {
public:
    virtual ~TEmbeddedObjectMaker() = default;
    // The applet manager for the code URL; takes the bundle. Null when none can be made.
    virtual TGraphicElement* MakeApplet(const TURLHandle& code, TAttributeBundle* bundle) = 0;
    // The ActiveX manager for the whole CLASSID text ("clsid:" included); takes the bundle.
    virtual TGraphicElement* MakeActiveX(const char* classID, TAttributeBundle* bundle) = 0;
    // A PARAM of the applet or control, as the text NAME="VALUE".
    virtual void AddParameter(TGraphicElement* element, const char* nameValue) = 0;
    // What an applet shows where applets do not run; takes the text.
    virtual void SetAlternateContent(TGraphicElement* applet, TCheapText* content) = 0;
    // A key typed into the applet, given to its key handler; whether it was handled.
    virtual int TypeAppletKey(TGraphicElement* applet, int key, int modifiers) = 0;

    static TEmbeddedObjectMaker* Get() { return Slot(); }
    static void Install(TEmbeddedObjectMaker* maker) { Slot() = maker; }

private:
    static TEmbeddedObjectMaker*& Slot() {
        static TEmbeddedObjectMaker* installed = nullptr;
        return installed;
    }
};

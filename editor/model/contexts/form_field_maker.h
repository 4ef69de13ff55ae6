#pragma once
// The form fields that SELECT and TEXTAREA become, made by the forms subsystem, which installs
// the maker. Without one, the contexts are not used and both constructs are kept as written.

#include <cstdint>
#include <vector>

class TAttribute;
class TAttributeBundle;
class TGraphicElement;
class TText;

class TFormFieldMaker {
public:
    virtual ~TFormFieldMaker() = default;
    // A pop-up menu of one line per option (lines separated by CR), the options flagged in
    // selected selected and each given its VALUE text (a null attribute: none); takes the
    // bundle. Null when none can be made.
    virtual TGraphicElement* MakePopupMenu(const TText& options, const std::vector<int>& selected,
                                           const std::vector<const TAttribute*>& values,
                                           TAttributeBundle* bundle) = 0;
    // A text area holding the text; takes the bundle. Null when none can be made.
    virtual TGraphicElement* MakeTextArea(const TText& text, TAttributeBundle* bundle) = 0;

    static TFormFieldMaker* Get() { return Slot(); }
    static void Install(TFormFieldMaker* maker) { Slot() = maker; }

private:
    static TFormFieldMaker*& Slot() {
        static TFormFieldMaker* installed = nullptr;
        return installed;
    }
};

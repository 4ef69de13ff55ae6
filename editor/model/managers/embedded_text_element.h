#pragma once
// TEmbeddedTextElement, the text flow of a page or a cell: a text element over a structure
// text, whose embedded elements (anchors, images, rules, fields) flow with its characters.

#include "editor/model/managers/text_flow_element.h"

class TStructureText;

class TEmbeddedTextElement : public TTextFlowElement {
public:
    // Takes the text.
    explicit TEmbeddedTextElement(TStructureText* text);
    TEmbeddedTextElement(const TEmbeddedTextElement&) = default;

    TStructureText* GetStructureText() const;
    // A press on an anchor of the flow drags the anchor (through the runner the shell
    // installs) and answers true; any other press answers false.
    static bool TrackAnchorDrag(TEmbeddedTextElement* body, const TMouseEvent& event);

    // Runs the drag of an anchor element from the press; answers whether it ran.
    using AnchorDragRunner = bool (*)(TEmbeddedTextElement* body, THTMLElement* anchor,
                                      const TMouseEvent& event);
    static void InstallAnchorDragRunner(AnchorDragRunner runner) { RunnerSlot() = runner; }

    THTMLElement* Clone() const override { return new TEmbeddedTextElement(*this); }
    TElementKind GetKind() const override { return ElementKind("body"); }
    // A page body or a cell is a body, of its own kind, and a text.
    int IsKind(TElementKind kind) const override {
        return kind == ElementKind("body") || TTextFlowElement::IsKind(kind);
    }

private:
    static AnchorDragRunner& RunnerSlot() {
        static AnchorDragRunner installed = nullptr;
        return installed;
    }
};

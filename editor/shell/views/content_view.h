#pragma once
// What the foundation uses of the shell's content views (the panes of frame sets and pages).

class CElementView;
class CURLDoc;

class CContentView {
public:
    virtual ~CContentView() = default;
    // The document the content view shows; null when none.
    virtual CURLDoc* GetContentDoc() const = 0;
    // The element view inside; null when there is none.
    virtual CElementView* GetElementView() const = 0;
    // Whether the view's parent is a frame-set view other than the root one.
    virtual int IsFrameSetPane() const = 0;
};

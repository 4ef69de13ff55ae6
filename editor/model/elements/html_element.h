#pragma once
// THTMLElement, the base of every element of a page tree: bounds in the window port's
// coordinates, the containing element, a lazily made attribute bundle, a length in selectable
// units, and the operations for drawing, hit tests, ranges, commands, links and writing.

#include <cstdint>

#include "editor/foundation/drawing/geometry.h"
#include "editor/foundation/objects/collectible.h"
#include "editor/foundation/objects/zq_array.h"
#include "editor/foundation/urls/url_handle.h"
#include "editor/model/elements/element_services.h"
#include "editor/model/elements/selection_specifiers.h"
#include "editor/model/elements/tracker.h"

class TAttribute;
class TAttributeBundle;
class TCommandAction;
class TCommandProcessor;
class TDrawingPort;
class THTMLWriter;
class TManagerElement;
class TMouseEvent;
class TRegion;
class TTextElement;
class TUndoList;

// Four-character element kinds, as 'graf'.
using TElementKind = uint32_t;

struct TSelectionKind {
    TElementKind kind = 0;
    TElementKind subKind = 0;
};

// Regions answered by GetRegion, RangeToRegion and GetRangeRegion are new and the caller
// deletes them. Operations of a base that an element does not support throw
// kThrownUnsupportedOrOutOfRange and change nothing.
class THTMLElement : public TCollectible, public MTrackerUser {
public:
    THTMLElement();
    // No container; the bounds and a deep copy of the bundle.
    THTMLElement(const THTMLElement& source);
    THTMLElement& operator=(const THTMLElement&) = delete;
    ~THTMLElement() override;

    virtual const TURLHandle& GetDocumentURL();
    virtual const TURLHandle& GetBaseURL();
    virtual TDrawingPort* GetWindowPort();
    virtual void Draw(TDrawingPort* port, const TRegion& clip, const TSelectionSpecifier& selection);
    virtual void DrawSelection(TDrawingPort* port, const TSelectionSpecifier& selection);
    virtual TRegion* GetRegion(TDrawingPort* port);
    virtual void InvalidateRegion(const TRegion& region);
    virtual void InvalidateRect(const TRect& rect);
    virtual void Reformat(int showInvisible);
    virtual int Matches(THTMLElement* other, int32_t options);
    virtual TMatch* FindText(const TSearchPattern& pattern, const TSearchOptions& options,
                             const TInsertionSpecifier& from, TSearchPosition& position);
    virtual TSpellMatch* FindMisspelling(const TSearchOptions& options, const TInsertionSpecifier& from,
                                         TSearchPosition& position);
    virtual void GetSearchStart(TSearchState& state, TInsertionSpecifier& start);
    // Applies the style change the attribute carries (id 1 a character, 2 a paragraph, 3 a base
    // font change) to the range; with an undo list it first adds a record that restores the
    // range. Elements without styles ignore it.
    virtual void ApplyStyleChange(const TAttribute* change, const TRangeSpecifier& range, TUndoList* undo);
    virtual void GetCommandStatus(long command, const TRangeSpecifier& range, TCommandStatus& status);
    virtual TCommandAction* DoCommand(long command, const TRangeSpecifier& range, intptr_t argument);
    virtual TManagerElement* GetManager();
    virtual int AdjustCursor(const TPoint& point);
    virtual int AdjustResizeCursor(const TPoint& point);
    virtual int GetStatusText(const TPoint& point);
    virtual void BlinkCaret(TDrawingPort* port);
    virtual void SetCaretState(const TRangeSpecifier& range);
    virtual void HideCaret(TDrawingPort* port);
    virtual TTextElement* GetTextElement(const TInsertionSpecifier& where);
    virtual void DrawCaret(TDrawingPort* port, const TRangeSpecifier& range, int show);
    virtual TRegion* GetRangeRegion(const TRangeSpecifier& range);
    virtual THTMLElement* Clone() const = 0;
    virtual THTMLElement* CopyRange(const TRangeSpecifier& range) = 0;
    virtual int32_t DeleteRange(TRangeSpecifier& range) = 0;
    virtual int32_t InsertElement(THTMLElement* element, const TRangeSpecifier& range);
    virtual int32_t ReplaceRange(THTMLElement* element, TRangeSpecifier& range);
    virtual TElementKind GetKind() const = 0;
    virtual int IsKind(TElementKind kind) const;
    virtual int IsVisibleInPage() { return 1; }
    virtual void GetSelectionKind(const TRangeSpecifier& range, TSelectionKind& kind);
    virtual int CanAccept(TElementKind kind);
    virtual THTMLElement* CloneIfKind(TElementKind kind);
    virtual int IsImage() { return 0; }
    virtual void PointToRange(const TPoint& point, TRangeSpecifier& range) = 0;
    virtual void TrackPointToRange(const TPoint& point, int clickCount, TRangeSpecifier& range);
    virtual void RangeToRect(const TRangeSpecifier& range, TRect& rect) = 0;
    virtual TRegion* RangeToRegion(const TRangeSpecifier& range) = 0;
    virtual void MoveBy(const TPoint& offset);
    virtual void GetBounds(TRect& rect) const { rect = fBounds; }
    virtual void GetMaxSize(TPoint& size);
    virtual void GetAvailableSize(TPoint& size);
    virtual int32_t GetLength() const = 0;
    virtual void AddChild(THTMLElement* child);
    virtual void InsertChildBefore(THTMLElement* child, THTMLElement* existing);
    virtual void InsertChildAfter(THTMLElement* child, THTMLElement* existing);
    virtual void RemoveChild(THTMLElement* child);
    virtual void ChildSizeChanged(THTMLElement* child, const TPoint& size);
    virtual void Attach() {}
    virtual void Detach() {}
    virtual void SetBounds(const TRect& rect);
    virtual void CalcSize(TPoint& size) = 0;
    // The action the press made, or null when it was not handled.
    virtual TCommandAction* MouseDown(const TMouseEvent& event, int clickCount);
    virtual TCommandAction* TrackHandles(const TMouseEvent& event, const TSelectionSpecifier& selection);
    virtual TCommandAction* BrowseClick(const TMouseEvent& event, int clickCount);
    // Takes the bundle; a null one throws kThrownUnsupportedOrOutOfRange.
    virtual void SetAttributes(TAttributeBundle* bundle);
    // The bundle stays the element's.
    virtual TAttributeBundle* GetAttributes();
    // The caller owns the answer; the element is left without a bundle.
    virtual TAttributeBundle* DetachAttributes();
    virtual void EnterBrowseMode() {}
    virtual void EnterEditMode() {}
    virtual TAttributeBundle* GetLink(const TRangeSpecifier& range, TURLHandle& url,
                                      TAttributeBundle*& linkData);
    virtual void SetLink(const TRangeSpecifier& range, const TURLHandle& url, TAttributeBundle* linkData);
    virtual int32_t ReplaceURL(const TURLHandle& url, int32_t mode, TCommandProcessor* processor,
                               int32_t flags);
    virtual void CollectURLs(TZQArray<TURLHandle>& urls);
    virtual int FindAnchor(const char* name, TRect& rect);
    virtual THTMLElement* GetNamedAnchor(const char* name);
    virtual int WriteSelection(THTMLWriter& writer, int whole);
    virtual void WriteTagStart(THTMLWriter& writer) = 0;
    virtual int WriteAttributes(THTMLWriter& writer);
    virtual void WriteTagEnd(THTMLWriter& writer);
    virtual THTMLElement* FindEnclosingForm(TManagerElement* manager, int32_t offset, int& found);
    virtual void Realize() {}
    virtual TDrawingPort* GetDrawingPort();
    // Called after a new bundle was installed.
    virtual void ReadAttributes(TAttributeBundle*) {}
    // Called before the bundle is handed out.
    virtual void WriteAttributesToBundle(TAttributeBundle*) {}

    // The bundle, made empty first when there is none; the WriteAttributesToBundle hook is not
    // called.
    TAttributeBundle* GetAttributeBundle();
    void GetBoundsSize(TPoint& size) const;
    void MoveTo(const TPoint& point);
    // Offers the element the room its container gives and lets the container place it; a free
    // element sits at the origin.
    void UpdateSize();
    void Invalidate();
    bool IsRangeValid(const TRangeSpecifier& range) const;
    bool ClampRange(TRangeSpecifier& range) const;
    bool CoversWholeElement(const TRangeSpecifier& range) const;
    bool IntersectsRange(const TRangeSpecifier& range) const;
    // Writes the tag and reports the element's URLs to the writer's URL collector.
    int WriteElement(THTMLWriter& writer);
    bool ReferencesURL(const TURLHandle& url);
    bool HasURLs();

    THTMLElement* GetContainer() const { return fContainer; }
    // For containers: the link they keep pointing at themselves while the child is theirs.
    void SetContainer(THTMLElement* container) { fContainer = container; }
    TAttributeBundle* PeekAttributes() const { return fBundle; }

protected:
    // Without invalidation, for constructors and layouts that repaint as a whole.
    void StoreBounds(const TRect& rect) { fBounds = rect; }

private:
    THTMLElement* fContainer;
    TRect fBounds;
    TAttributeBundle* fBundle;
};

// A four-character code as the element kinds are written: ElementKind("graf").
constexpr TElementKind ElementKind(const char (&code)[5]) {
    return TElementKind(uint8_t(code[0])) << 24 | TElementKind(uint8_t(code[1])) << 16 |
           TElementKind(uint8_t(code[2])) << 8 | TElementKind(uint8_t(code[3]));
}

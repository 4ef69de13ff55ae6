#pragma once
// TImageMap and its areas (TImageShape, TRectangleShape, TCircleShape, TPolygonShape): a
// client-side image map with its default link, its hit test, its MAP and AREA writing and the
// scaled geometry that lets one map serve the image at every size. Reading and writing of
// server-side ".map" files is in map_file.h.

#include <stdint.h>

#include <memory>
#include <string>

#include "editor/foundation/drawing/geometry.h"
#include "editor/foundation/objects/collectible.h"
#include "editor/foundation/objects/point_list.h"
#include "editor/foundation/urls/url_handle.h"
#include "editor/model/contexts/context.h"

class TAttribute;
class TAttributeBundle;
class TDrawingPort;
class TObjectList;
class TInputStream;
class TOutputStream;
class TRegion;
class TURL;
struct TMapFileEntry;
struct TMapFileLayout;

// Area kinds, as GetShapeKind answers them (and as the server-side keyword table counts them).
enum : int { kRectangleShape = 0, kCircleShape = 1, kPolygonShape = 2 };

// The link text of an area without link in server-side files.
constexpr const char* kURLNotSupplied = "_URL_NOT_SUPPLIED_";

// The operations of the page writer (THTMLWriter) that MAP and AREA writing call on.
// The page writer implements it when it exists; TMapTextWriter below is a plain one.
class TMapMarkupWriter {
public:
    // Flags of Write.
    enum { kPlain = 0, kMayBreak = 1, kQuoted = 8 };
    virtual ~TMapMarkupWriter() = default;
    // A CR or LF in the text becomes the writer's line end; kMayBreak breaks the line before the
    // text once the column is past 60; kQuoted writes the text in double quotes.
    virtual void Write(const char* text, int flags) = 0;
    // A new line (the writer's line end).
    virtual void NewLine() = 0;
    // For every attribute of the bundle: a blank, its name and, for a valued one, "=" and the
    // value in double quotes (URLs relative to the base).
    virtual void WriteAttributes(const TAttributeBundle* bundle) = 0;
    // The base of relative links.
    virtual const TURLHandle& GetBaseURL() const = 0;
};

// A markup writer into a stream, with a given line end: flags and attributes as above.
class TMapTextWriter : public TMapMarkupWriter {
public:
    TMapTextWriter(TOutputStream* stream, const TURLHandle& base, const char* lineEnd = "\r\n");
    void Write(const char* text, int flags) override;
    void NewLine() override;
    void WriteAttributes(const TAttributeBundle* bundle) override;
    const TURLHandle& GetBaseURL() const override { return fBase; }

private:
    void Put(const char* text, size_t length);

    TOutputStream* fStream;
    TURLHandle fBase;
    std::string fLineEnd;
    int fColumn;
};

// A kept piece of raw text met inside a MAP element (a comment, text, a stray tag), written back
// unchanged. It stands for the page parser's TStringContext until that exists.
class TMapStringContext : public TContext {
public:
    explicit TMapStringContext(const char* text);
    void Text(const char* text) override;
    void RawText(const char* text) override;
    const char* GetRawText() const { return fText.c_str(); }

private:
    std::string fText;
};

// The geometry of an area at a scale. A factor other than one scales the centre and the size of
// the bounds (multiply, then divide, truncating) and centres the new size on the new centre.
TRect ScaleBounds(const TRect& bounds, const TZoomScale& stored, const TZoomScale& requested);
// The factor from stored to requested: one when equal, the requested when stored is the
// identity, else requested divided by stored.
TZoomScale ScaleFactor(const TZoomScale& stored, const TZoomScale& requested);

class TImageShape : public TCollectible {
public:
    TImageShape();
    TImageShape(const TRect& bounds, const TZoomScale& scale);
    TImageShape(const TImageShape& other);
    TImageShape& operator=(const TImageShape&) = delete;
    ~TImageShape() override;

    // In the order of the virtual table.
    virtual TImageShape* Clone() const = 0;
    // Draw and DrawSelected outline the bounds, as an ellipse for a circle; polygons outline
    // their region.
    virtual void Draw(TDrawingPort* port, int showLabel, unsigned number, const TZoomScale& scale,
                      const TPoint& origin);
    virtual void DrawSelected(TDrawingPort* port, const TZoomScale& scale, const TPoint& origin);
    virtual int HitTest(const TPoint& point, const TZoomScale& scale, const TPoint& origin) = 0;
    virtual void SetBounds(const TRect& bounds, const TZoomScale& scale);
    virtual int GetShapeKind() const = 0;
    virtual void WriteArea(TMapMarkupWriter* writer, const TZoomScale& scale);
    // The lines of server-side map files (map_file.cpp), with linkText as the link.
    virtual void WriteCERNLine(TOutputStream* stream, const char* lineEnd, const char* linkText);
    virtual void WriteNCSALine(TOutputStream* stream, const char* lineEnd, const char* linkText);
    virtual void Rescale(const TZoomScale& factor);

    const TRect& GetBounds() const { return fBounds; }
    const TZoomScale& GetScale() const { return fScale; }
    TRect GetScaledBounds(const TZoomScale& scale) const;

    const TURLHandle& GetLink() const { return fLink; }
    void SetLink(const TURLHandle& link) { fLink = link; }
    // The URL of the text, or no link for "_URL_NOT_SUPPLIED_".
    void SetLinkText(const char* text);
    TAttribute* GetTarget() const { return fTarget; }
    // Deletes the old target and keeps the new one.
    void SetTarget(TAttribute* target);
    TAttribute* TakeTarget();
    // Releases the old bundle and keeps (one reference to) the new one.
    void SetAttributes(TAttributeBundle* bundle);
    TAttributeBundle* TakeAttributes();
    TAttributeBundle* GetAttributes() const { return fAttributes; }
    int IsEqual(const TImageShape* other) const;

    // The label's box (for invalidation): the link's text and the number "888".
    TRect GetLabelBounds(TDrawingPort* port, const TZoomScale& scale, const TPoint& origin) const;
    // The four 6 x 6 corner handles of the scaled bounds; the hit test answers 1 to 4, 0 none.
    static TRect GetHandleRect(const TRect& bounds, int handle);
    static int HitHandle(const TRect& bounds, const TPoint& point);
    void DrawHandles(TDrawingPort* port, const TZoomScale& scale, const TPoint& origin) const;

    // The entry of the server-side map file the area was read from; null when none.
    const TMapFileEntry* GetFileEntry() const { return fFileEntry.get(); }
    void SetFileEntry(std::unique_ptr<TMapFileEntry> entry);

protected:
    // The scaled bounds moved by the origin.
    TRect GetWindowBounds(const TZoomScale& scale, const TPoint& origin) const;
    void DrawLabel(TDrawingPort* port, unsigned number, const TRect& bounds) const;

    TURLHandle fLink;
    TAttribute* fTarget;
    TAttributeBundle* fAttributes;
    TRect fBounds;
    TZoomScale fScale;
    std::unique_ptr<TMapFileEntry> fFileEntry;
};

class TRectangleShape : public TImageShape {
public:
    using TImageShape::TImageShape;
    TImageShape* Clone() const override;
    int HitTest(const TPoint& point, const TZoomScale& scale, const TPoint& origin) override;
    int GetShapeKind() const override { return kRectangleShape; }
    void WriteArea(TMapMarkupWriter* writer, const TZoomScale& scale) override;
    void WriteCERNLine(TOutputStream* stream, const char* lineEnd, const char* linkText) override;
    void WriteNCSALine(TOutputStream* stream, const char* lineEnd, const char* linkText) override;
};

class TCircleShape : public TImageShape {
public:
    using TImageShape::TImageShape;
    TImageShape* Clone() const override;
    int HitTest(const TPoint& point, const TZoomScale& scale, const TPoint& origin) override;
    int GetShapeKind() const override { return kCircleShape; }
    void WriteArea(TMapMarkupWriter* writer, const TZoomScale& scale) override;
    void WriteCERNLine(TOutputStream* stream, const char* lineEnd, const char* linkText) override;
    void WriteNCSALine(TOutputStream* stream, const char* lineEnd, const char* linkText) override;

    TPoint GetCenter() const { return fBounds.GetCenter(); }
    int32_t GetRadius() const { return fBounds.right - fBounds.GetCenter().x; }
};

class TPolygonShape : public TImageShape {
public:
    TPolygonShape();
    // The polygon through the points (in the scale) moved by the origin; its bounds are their
    // bounding box.
    TPolygonShape(const TPointList& points, const TZoomScale& scale, const TPoint& origin);
    TPolygonShape(const TPolygonShape& other);
    ~TPolygonShape() override;

    TImageShape* Clone() const override;
    void Draw(TDrawingPort* port, int showLabel, unsigned number, const TZoomScale& scale,
              const TPoint& origin) override;
    void DrawSelected(TDrawingPort* port, const TZoomScale& scale, const TPoint& origin) override;
    int HitTest(const TPoint& point, const TZoomScale& scale, const TPoint& origin) override;
    void SetBounds(const TRect& bounds, const TZoomScale& scale) override;
    int GetShapeKind() const override { return kPolygonShape; }
    void WriteArea(TMapMarkupWriter* writer, const TZoomScale& scale) override;
    void WriteCERNLine(TOutputStream* stream, const char* lineEnd, const char* linkText) override;
    void WriteNCSALine(TOutputStream* stream, const char* lineEnd, const char* linkText) override;
    void Rescale(const TZoomScale& factor) override;

    const TPointList& GetPoints() const { return fPoints; }
    // The points mapped from the bounds at the polygon's scale into the bounds at the given one.
    TPointList GetScaledPoints(const TZoomScale& scale) const;
    // The region at the scale and origin (rebuilt when either differs from the cached one).
    const TRegion& GetRegion(const TZoomScale& scale, const TPoint& origin);

private:
    TPointList fPoints;
    std::unique_ptr<TRegion> fRegion;
    TZoomScale fRegionScale;
    TPoint fRegionOrigin;
};

class TImageMap {
public:
    TImageMap();
    TImageMap(const TImageMap&) = delete;
    TImageMap& operator=(const TImageMap&) = delete;
    ~TImageMap();

    // The areas, in document order; the map owns them.
    TCollectiblePtrArray& GetAreas() { return fAreas; }
    const TCollectiblePtrArray& GetAreas() const { return fAreas; }
    int GetAreaCount() const { return fAreas.GetCount(); }
    TImageShape* GetArea(int index) const { return static_cast<TImageShape*>(fAreas.GetAt(index)); }
    void AddArea(TImageShape* area) { fAreas.Append(area); }

    const TURLHandle& GetDefaultURL() const { return fDefaultURL; }
    void SetDefaultURL(const TURLHandle& url) { fDefaultURL = url; }
    TAttribute* GetDefaultTarget() const { return fDefaultTarget; }
    void SetDefaultTarget(TAttribute* target);
    TAttribute* TakeDefaultTarget();

    void AddContent(TContext* context);
    void SetContent(TObjectList* list);
    TObjectList* TakeContent();
    TObjectList* GetContent() const { return fContent; }

    void SetAttributes(TAttributeBundle* bundle);
    TAttributeBundle* TakeAttributes();
    TAttributeBundle* GetAttributes() const { return fAttributes; }
    const unsigned short* GetName() const { return fName; }

    TImageMap* Copy(int rename) const;
    // A new[] string: the name less a trailing "Map" and digits, then "Map" and the counter.
    static char* UniqueMapName(const char* name);
    // url and target (the target's text, or null) of the point in natural image pixels.
    void FindLink(const TPoint& point, TURLHandle& url, const char*& target) const;
    void RebaseAreas(const TZoomScale& scale);
    TImageShape* TakeCoveringRectangle(const TRect& rect);
    void RescaleAreas(const TZoomScale& scale);
    void WriteMap(TMapMarkupWriter* writer, const TRect& imageRect, const TZoomScale& scale);

    // Server-side map files (defined in map_file.cpp). ReadMapFile answers a new map
    // or null when the file does not parse. WriteServerMap takes a line-end code (1 CR, 2 LF,
    // 3 CR LF; 0 the "Line Break" preference) and a form code (1 CERN, 2 NCSA; 0 the "Map
    // Format" preference); links are written escaped, or relative to relativeTo when given.
    // Throws the long 2 before writing anything when a new NCSA polygon has over 100 points.
    static TImageMap* ReadMapFile(TInputStream* stream);
    void WriteServerMap(TOutputStream* stream, int lineEnd = 0, int form = 0,
                        const TURL* relativeTo = nullptr) const;

    // Server-side map files (map_file.h): the layout of the file the map was read
    // from, which lets an unchanged map write back byte for byte.
    const TMapFileLayout* GetFileLayout() const { return fFileLayout.get(); }
    TMapFileLayout* GetFileLayout() { return fFileLayout.get(); }
    void SetFileLayout(std::unique_ptr<TMapFileLayout> layout);

private:
    TURLHandle fDefaultURL;
    TCollectiblePtrArray fAreas;
    TAttribute* fDefaultTarget;
    TAttributeBundle* fAttributes;
    TObjectList* fContent;
    const unsigned short* fName;
    std::unique_ptr<TMapFileLayout> fFileLayout;
};

#pragma once
// TMapContext fills a client-side image map from MAP's areas, comments and NOEDIT blocks;
// TImageMapBinder joins the images read to the maps their USEMAP names. Areas that make no shape
// and tags that cannot stand in a map are kept with the map as written, never dropped.

#include <memory>
#include <vector>

#include "editor/model/contexts/map_binder.h"
#include "editor/model/contexts/sub_context.h"

class TPageImageMap;
class TStringContext;

class TMapContext : public TSubContext {
public:
    // Takes the map.
    TMapContext(TBodyContext* body, TPageImageMap* map);
    ~TMapContext() override;

    // Hands the context to the map, which keeps it and writes it with itself.
    void AddChild(TContext* child) override;
    int StartTag(int16_t code) override;
    int EndTag(int16_t code) override;
    // Gives the map to the file context's binder.
    TObject* Flush() override;

private:
    void AddArea();
    // The tag at hand, kept in the map as written.
    void KeepTag(int isEnd);

    TPageImageMap* fMap;
    TStringContext* fNoEdit = nullptr;  // the NOEDIT item being read; the map's
};

class TImageMapBinder : public TMapBinder {
public:
    ~TImageMapBinder() override;
    void Clear() override;
    void ImageMade(TGraphicElement* image, const TAttributeBundle* attributes) override;
    void Finish() override;
    void WriteUnusedMaps(THTMLWriter& writer) override;
    // Takes the map; the last image waiting for its name takes a copy.
    void AddMap(TPageImageMap* map);

private:
    struct TMapRecord {
        std::unique_ptr<TPageImageMap> map;
        int32_t given = 0;
    };
    struct TWaitingImage {
        TGraphicElement* image;
        std::vector<unsigned short> name;
    };
    // A copy under the map's own name for its first image, under a new one after.
    void Give(TMapRecord& record, TGraphicElement* image);

    std::vector<TMapRecord> fMaps;
    std::vector<TWaitingImage> fWaiting;
};

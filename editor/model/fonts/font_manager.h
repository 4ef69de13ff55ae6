#pragma once
// The one font manager: the font families of the system by id, the shared fonts of each, and
// the map from the script font ids (-1 to -40) to real families; with the HTML font sizes.

#include <cstdint>

#include "editor/foundation/objects/object.h"
#include "editor/model/fonts/font.h"

class TIterator;
class TObjectArray;
class TOutputStream;

class TFontManager : public TObject {
public:
    TFontManager();
    // Deletes the families whose fonts are all unreferenced, with their fonts; the others keep
    // their referenced fonts only and lose their manager, so that the release of their last
    // font deletes them.
    ~TFontManager() override;

    virtual int32_t GetDefaultFace();
    // A new platform font, which joins its family.
    virtual TFont* NewFont(TFontFamily* family, int16_t pointSize, int32_t face);

    // A script id (negative) resolves through the map; an id out of range gives the default
    // family; then the family's font of that size and face, made when it has none.
    TFont* GetFont(int16_t id, int16_t pointSize, int32_t face);
    TFont* GetFontByName(const unsigned short* name, int16_t pointSize, int32_t face);
    // The first family of the name, ignoring case; else the default family when fallBack is
    // set, else NULL.
    TFontFamily* FindFamily(const unsigned short* name, int fallBack);
    TFontFamily* GetFamily(int16_t id);
    int16_t ResolveFamily(int16_t id);
    void SetDefaultFamily(int16_t id);
    int16_t GetDefaultFamily() const { return fDefaultFamily; }
    // With assignID the family gets the next id; it is stored under its id and joins this
    // manager, which owns it.
    void AddFamily(TFontFamily* family, int assignID);
    int16_t GetNextFamilyID() const { return fNextFamilyID; }
    // Over the families; owned by the caller.
    TIterator* NewFamilyIterator();
    void Dump(TOutputStream& out);

    // Registers the script font rows and the system's families (done once by GetFontManager).
    void RegisterFamilies();

private:
    TObjectArray* fFamilies;
    int16_t fNextFamilyID = 1;
    int16_t fDefaultFamily = 1;
    int16_t fScriptFamilies[40] = {};  // by -id - 1
};

// The manager, made on first use; DeleteFontManager ends it at exit.
TFontManager* GetFontManager();
// NULL until GetFontManager made it.
TFontManager* GetFontManagerIfMade();
void DeleteFontManager();

TFont* GetFont(int16_t id, int16_t pointSize, int32_t face);
TFont* GetFontByName(const unsigned short* name, int16_t pointSize, int32_t face);

// The fonts of the current script's slots; id and points are set when not NULL.
TFont* GetBaseFont(int16_t* id = nullptr);
TFont* GetFixedFont(int16_t* id = nullptr);
TFont* GetFontForHTMLSize(int size, int16_t* id = nullptr, int16_t* points = nullptr);
TFont* GetItalicFontForHTMLSize(int size, int16_t* id = nullptr, int16_t* points = nullptr);
TFont* GetHeadingFont(int level, int16_t* id = nullptr, int16_t* points = nullptr);
TFont* GetFixedFontForHTMLSize(int size, int16_t* id = nullptr, int16_t* points = nullptr);

// HTML font sizes 1 to 7 are 9, 10, 12, 14, 18, 24 and 36 points.
int ClampHTMLSize(int size);
int16_t HTMLSizeToPoints(int size);
int PointsToHTMLSize(int points);
int16_t AdjustPoints(int points, int sizeDelta);
int HTMLSizeDifference(int pointsA, int pointsB);

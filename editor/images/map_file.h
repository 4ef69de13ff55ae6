#pragma once
// Server-side image-map files (".map" beside an image) in the NCSA and the CERN form: detection
// of the form and of the line ends, the reader that makes a TImageMap and the writer that makes
// a file of one. Free of any window or dialog, so that the site core can share it.
//
// A map read from a file keeps the file's text in its layout: written back in the same form and
// with the same line ends, an entry whose geometry did not change keeps its text byte for byte
// (comments and spacing included), with only its link replaced when the link changed; new or
// reshaped areas are written in the writer's own line layouts.

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "editor/foundation/drawing/geometry.h"
#include "editor/foundation/objects/point_list.h"
#include "editor/foundation/urls/url_handle.h"

class TImageMap;
class TImageShape;
class TInputStream;
class TOutputStream;

// Form codes and line-end codes.
enum : int { kCERNMapForm = 1, kNCSAMapForm = 2 };
enum : int { kCRLineEnd = 1, kLFLineEnd = 2, kCRLFLineEnd = 3 };

// What the reader accepts: a longer file, token, polygon or a larger coordinate is refused as a
// parse error (the long 2), so hostile input never makes a huge map nor a huge polygon region.
// Real map files are a few kilobytes; coordinates cover the largest image any format holds.
constexpr size_t kMostMapFileBytes = size_t(1) << 20;
constexpr size_t kMostMapTokenLength = 2047;
constexpr unsigned long kMostMapPolygonPoints = 1000;
constexpr int32_t kMostMapCoordinate = 65535;
// The NCSA servers' limit: a new NCSA polygon line of more points is refused by the writer.
constexpr unsigned long kMostNCSAPolygonPoints = 100;

// One entry (an area or the default line) as it stood in the file.
struct TMapFileEntry {
    std::string leading;   // what came before it since the previous entry (comments, blank lines)
    std::string text;      // the entry from its keyword to the end of what was parsed
    std::string trailing;  // the blanks after it, up to and including the first line end
    size_t linkStart = 0;  // the link token inside text
    size_t linkLength = 0;
    TURLHandle link;  // the link as read
    // The geometry as read (area entries): bounds and, for a polygon, the points.
    TRect bounds = TRect(0, 0, 0, 0);
    TPointList points;
    std::string target;  // default entries: the TARGET text as read
    int hasTarget = 0;
};

// The file a map was read from.
struct TMapFileLayout {
    int form = kNCSAMapForm;
    int lineEnd = kCRLineEnd;
    // The default line, when the file had one, and the area it followed (null: before the
    // first area).
    int hasDefault = 0;
    TMapFileEntry defaultEntry;
    const TImageShape* defaultAfter = nullptr;
    // What followed the last entry.
    std::string tail;
};

// 1 CERN or 2 NCSA; the stream is rewound to its start.
int DetectMapFormat(TInputStream* stream);
// 1 CR, 2 LF or 3 CR LF; the stream is rewound to its start.
int DetectLineEnd(TInputStream* stream);
// The same tests on text in memory.
int DetectMapFormat(const char* text, size_t length);
int DetectLineEnd(const char* text, size_t length);

// The reader on text in memory: a new map, or null when the text does not parse.
TImageMap* ReadMapText(const char* text, size_t length);
// The text of a line-end code ("\r", "\n", else "\r\n").
const char* LineEndText(int lineEnd);

// Writes the map to the file through a temporary file beside it, which takes the file's name
// only when the whole map was written: a failure leaves the old file as it was. Codes as
// TImageMap::WriteServerMap; answers 0 or the C error number; a thrown code (the long 2 of an
// NCSA polygon of more than 100 points) goes on to the caller, the old file kept.
int WriteMapFile(const TImageMap& map, const char* path, int lineEnd, int form,
                 const TURL* relativeTo = nullptr);

#pragma once
// The Qt side of the drawing layer, for the layer's own window classes: a context drawing into
// a window's back buffer, and the Qt forms of regions and fonts.

#include <QFont>
#include <QImage>
#include <QRegion>

#include "platform/win32/device_context.h"

// A context at 96 dots per inch drawing into the image (Format_RGB32 or
// Format_ARGB32_Premultiplied), which must outlive it or be replaced first. Deleted by
// DeleteDC or by the CDC that attaches it.
HDC CreateImageDC(QImage* image);
// Points an image context at another image (a back buffer made again at a new size); the
// state (objects, clip, origins) stays.
BOOL SetImageDCImage(HDC dc, QImage* image);
// The region's area; empty for a dead handle.
QRegion RegionOf(HRGN region);
// Gives the region the area; FALSE for a dead handle.
BOOL SetRegionOf(HRGN region, const QRegion& area);
// The Qt font a font is drawn with; the application's default for a dead handle.
QFont QFontOf(HFONT font);

#pragma once
// What every image handle answers, the foundation's URL cache included: a handle stands for a
// decoded image (or, empty, for a placeholder of a size) and is copied, compared, measured and
// drawn through this interface. The image classes themselves belong to the image subsystem.

#include <stdint.h>

#include "editor/foundation/drawing/geometry.h"

class MListener;
class TDrawingPort;
class TPixmap;

class TAbstractImageHandle {
public:
    virtual ~TAbstractImageHandle() = default;
    // A new handle over the same image.
    virtual TAbstractImageHandle* Clone() const = 0;
    virtual int IsEqual(const TAbstractImageHandle& other) const = 0;
    virtual void Draw(TDrawingPort* port, const TRect& rect) = 0;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    // 1 for a handle that stands for no image.
    virtual int IsEmpty() const { return 1; }
    virtual TPixmap* GetPixmap() const { return nullptr; }
    virtual void AddListener(MListener* listener) = 0;
    virtual void RemoveListener(MListener* listener) = 0;
    // Tells the image's listeners that it changed.
    virtual void BroadcastChange() = 0;
    virtual int IsAnimated() const { return 0; }
    // now: ticks, sixtieths of a second.
    virtual int IsFrameDue(uint32_t) const { return 0; }
    virtual int IsPlaying() const { return 0; }
    virtual void Rewind() {}
    virtual void StopAtFirstFrame() {}

    // What a cache keeps of the image: a handle that holds it only while others use it.
    virtual TAbstractImageHandle* NewCacheHandle() const { return Clone(); }
    // Puts the picture that fresh holds in place of this one's, for every handle sharing it;
    // answers 1 when there was one to take.
    virtual int TakePicture(TAbstractImageHandle&) { return 0; }
};

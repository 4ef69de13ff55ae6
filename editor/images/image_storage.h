#pragma once
// Decoded images: the storage that holds a file's pixels, shared by counted image handles, with
// the frames and playing state of an animation and a note of what a reader had to drop.

#include <stdint.h>

#include <memory>
#include <vector>

#include "editor/foundation/drawing/pixmap.h"
#include "editor/foundation/objects/broadcaster.h"
#include "editor/images/image_handle.h"

class TImageMap;
class TURL;
class TURLHandle;

// Broadcast by a storage whose image changed; the parameter is null.
enum : long { kImageChanged = 11010 };

// String ids of what a reader had to drop.
enum : int32_t {
    kLoadProblemNone = -1,
    kLoadProblemMixedPalettes = 540,    // frames whose colours do not fit one table
    kLoadProblemAnimationTooBig = 563,  // an animation strip above kMostAnimationPixels
    kLoadProblemCutShort = 1564,        // the file ends before its last image is complete
};

// The largest pixel strip an animation may take.
constexpr int64_t kMostAnimationPixels = 2000000;

// One image of an animated GIF: its band of rows in the pixel strip (from column 0) and where
// it is drawn in the visible picture, above the strip.
struct TAnimationFrame {
    enum { kDisposeNone = 1, kRestoreBackground = 2, kRestorePrevious = 3 };

    int32_t stripRow = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t delay = 0;  // hundredths of a second as stored; played as sixtieths
    unsigned char colorTable[768] = {};
    int transparent = 0;       // whether pixels of transparentIndex leave the picture showing
    int transparentIndex = 0;  // an index of the pixmap's colour table
    int disposal = 0;
};

// The rows of the frame in the visible picture (its top visibleHeight rows), clipped to it.
TFrameRows VisibleFrameRows(const TPixmap& pixmap, int32_t visibleHeight, const TAnimationFrame& frame);
// Draws the frame's band into the visible picture, leaving the picture where the frame is
// transparent; with disposal kRestorePrevious and a save area, saves what it covers first.
void DrawAnimationFrame(TPixmap* pixmap, int32_t visibleHeight, const TAnimationFrame& frame);

// Sets count colours as the pixmap's colour table, which then answers that many entries (a GIF
// writes as many as its reader found).
void SetImageColorTable(TPixmap* pixmap, const unsigned char* rgb, int count);

class TImageHandle;
class TMasterImageHandle;

// Created only by the TImageHandle constructors; deleted by the handle that lets go of the last
// reference, or of the last but the master's: a cache never keeps pixels alive alone.
class TImageStorage : public MBroadcaster {
public:
    TImageStorage(int32_t width, int32_t height, int depth, uint16_t loopCount, int mode);
    ~TImageStorage() override;

    // Null when there is none or the copy the last commit left cannot be made.
    virtual TPixmap* GetBackPixmap();
    // 0: the back pixmap holds a new image, which becomes the front (a copy stays behind unless
    // the keep-copy mode is 0; it is made when first asked for or before the front changes);
    // 1 and 2: frees the back pixmap when the keep-copy mode is the same (1 then also sets it
    // to 0). Returns 1 when done.
    virtual int Commit(int mode);
    virtual int IsPaletteMapped() { return paletteMapped; }
    // which 0 the front, 1 the back; returns whether there was one.
    virtual int FreePixmap(int which);

private:
    friend class TImageHandle;
    friend class TMasterImageHandle;

    // Takes over the picture of fresh (pixels, frames and what its reader noted): the back
    // pixmap becomes the front. 0 when fresh has no back pixmap.
    int TakePicture(TImageStorage& fresh);
    int32_t VisibleHeight() const;
    // Makes the back copy a commit left to be made.
    void MakeBackCopy();
    void DisposeFrame(const TAnimationFrame& frame);
    void RestoreBackground();
    void Render(uint32_t now);
    void StopAtFirstFrame();
    void SetTransparency(int on, int index);

    TMasterImageHandle* master = nullptr;
    int32_t referenceCount = 1;
    int interlaced = 0;
    std::unique_ptr<TPixmap> front;
    std::unique_ptr<TPixmap> back;
    bool backCopyDue = false;  // the back is to be a copy of the front as committed
    int keepCopyMode = 2;
    int paletteMapped = 0;
    std::unique_ptr<TImageMap> serverMap;
    int animated = 0;
    uint16_t loopCount;
    std::vector<std::unique_ptr<TAnimationFrame>> frames;
    TAnimationFrame* current = nullptr;
    uint32_t frameIndex = 0;
    uint16_t loopsPlayed = 0;
    uint32_t nextFrameTime = 0;
    int loadedWhole = 1;
    int32_t loadProblem = kLoadProblemNone;
};

// A counted reference to a storage; copies share it.
class TImageHandle : public TAbstractImageHandle {
public:
    // A new storage of a width x height x depth image (the readers' constructor).
    TImageHandle(int32_t width, int32_t height, int depth);
    TImageHandle(int32_t width, int32_t height, int depth, int mode);
    TImageHandle(const TImageHandle& other);
    TImageHandle& operator=(const TImageHandle&) = delete;
    ~TImageHandle() override;

    TAbstractImageHandle* Clone() const override { return new TImageHandle(*this); }
    // Whether other is a handle on the same storage.
    int IsEqual(const TAbstractImageHandle& other) const override;
    // Steps the animation, then draws the visible picture into the rectangle.
    void Draw(TDrawingPort* port, const TRect& rect) override;
    int32_t GetWidth() const override;
    // The visible picture's height: above an animation's strip.
    int32_t GetHeight() const override;
    int IsEmpty() const override { return 0; }
    TPixmap* GetPixmap() const override { return storage->front.get(); }
    void AddListener(MListener* listener) override { storage->AddListener(listener); }
    void RemoveListener(MListener* listener) override { storage->RemoveListener(listener); }
    void BroadcastChange() override { storage->BroadcastMessage(kImageChanged, nullptr); }

    // Animation: due when not started or when the current frame's delay is over; playing while
    // loops remain. Step renders the frame due at now (ticks), as drawing does first.
    int IsAnimated() const override { return storage->animated; }
    int IsFrameDue(uint32_t now) const override;
    int IsPlaying() const override;
    void Rewind() override;
    void StopAtFirstFrame() override { storage->StopAtFirstFrame(); }
    virtual void Step(uint32_t now);
    // Null when i is not below the frame count.
    virtual const TAnimationFrame* GetFrame(uint32_t i) const;
    virtual uint32_t GetFrameCount() const { return uint32_t(storage->frames.size()); }
    virtual TPixmap* GetBackPixmap() const { return storage->GetBackPixmap(); }
    virtual int Commit(int mode) { return storage->Commit(mode); }
    // The index of the frame shown, the frame count when finished.
    uint32_t GetFrameIndex() const { return storage->frameIndex; }

    TAbstractImageHandle* NewCacheHandle() const override;
    int TakePicture(TAbstractImageHandle& fresh) override;

    int GetDepth() const;
    // Sets the pair on the front and back pixmaps and every frame; the back pixmap's index marks
    // the colour the front's index marks.
    void SetTransparency(int on, int index) { storage->SetTransparency(on, index); }
    int IsTransparent() const;
    int GetTransparentIndex() const;
    int IsInterlaced() const { return storage->interlaced; }
    void SetInterlaced(int flag) { storage->interlaced = flag; }
    void SetAnimated(int flag) { storage->animated = flag; }
    uint16_t GetLoopCount() const { return storage->loopCount; }
    void SetLoopCount(uint16_t count) { storage->loopCount = count; }
    // The storage takes the frame.
    void AddFrame(std::unique_ptr<TAnimationFrame> frame) { storage->frames.push_back(std::move(frame)); }
    void SetLoadProblem(int32_t id);
    int IsLoadedWhole() const { return storage->loadedWhole; }
    // Stores the problem's string id (kLoadProblemNone without one) and answers IsLoadedWhole.
    int GetLoadProblem(int32_t& id) const;

    // The map of the server-side ".map" file beside the image, owned by the storage.
    TImageMap* GetServerMap() const { return storage->serverMap.get(); }
    void SetServerMap(TImageMap* map);
    // Reads the ".map" file beside the url's file once: the image's extension replaced by
    // ".map", or ".map" appended to a name without one. A missing file is no map; a file that
    // is not a map is reported by an alert. Nothing is thrown.
    void ReadServerMap(TURL* url);
    // The link of the server map under the point, in natural image pixels; without a map the
    // url is cleared and the target null.
    void FindServerMapLink(const TPoint& point, TURLHandle& url, const char*& target) const;

protected:
    friend class TImageStorage;

    TImageStorage* storage;
};

// The handle a URL caches: registered on its storage, which it lets go of (its storage pointer
// becomes null) as soon as every other handle has gone.
class TMasterImageHandle : public TImageHandle {
public:
    explicit TMasterImageHandle(const TImageHandle& other);
    ~TMasterImageHandle() override;

    // Answers 1 once the storage has gone.
    int IsEmpty() const override { return storage == nullptr; }

private:
    friend class TImageHandle;
    friend class TImageStorage;
};

/*
 * Holds a decoded image in a shared storage of front (shown) and back pixmaps, animation frames
 * and playing state, reached through counted handles. A reader fills the back pixmap and Commit(0)
 * moves it to the front, leaving the back copy to be made lazily; MakeBackCopy runs before
 * anything redraws the front, so the back keeps the picture as committed. An animation's pixmap
 * holds the visible picture in its top rows and the frames' bands in a strip below, from frame 0's
 * stripRow; Step advances frames by tick time. A cache's TMasterImageHandle does not keep the
 * storage alive alone.
 */
#include "editor/images/image_storage.h"

#include <string.h>

#include <algorithm>

#include "editor/foundation/drawing/dib.h"
#include "editor/foundation/drawing/drawing_port.h"
#include "editor/foundation/drawing/pixel_iterator.h"
#include "editor/foundation/services/input_event.h"
#include "editor/images/image_map.h"

namespace {

// Row y of the pixmap's locked pixels (y counted from the top), null outside.
uint8_t* RowOf(TPixmap* pixmap, int32_t y)
{
    CDIB* dib = pixmap->GetBitmap();
    return dib ? dib->GetPixelAddress(0, y) : nullptr;
}

}  // namespace

// rowBytes counts columns and is copied as that many bytes. With width 100, left 80 and frame
// width 50 it is min(50, 20) = 20; left 120 gives -20, clamped to 0. With visibleHeight 60, top 50
// and frame height 30, rowCount is 10.
TFrameRows VisibleFrameRows(const TPixmap& pixmap, int32_t visibleHeight, const TAnimationFrame& frame)
{
    TFrameRows rows;
    rows.sourceRow = frame.stripRow;
    rows.left = frame.left;
    rows.top = frame.top;
    rows.disposal = frame.disposal;
    const int32_t width = pixmap.GetWidth();
    // Parts of a frame beyond the picture are not shown.
    rows.rowBytes = std::clamp(std::min(frame.width, width - frame.left), 0, width);
    rows.rowCount = std::clamp(std::min(frame.height, visibleHeight - frame.top), 0, visibleHeight);
    return rows;
}

void DrawAnimationFrame(TPixmap* pixmap, int32_t visibleHeight, const TAnimationFrame& frame)
{
    // UnlockBits is called even when LockBits gives nothing, pairing every lock.
    if (pixmap->LockBits() == nullptr) {
        pixmap->UnlockBits();
        return;
    }
    const TFrameRows rows = VisibleFrameRows(*pixmap, visibleHeight, frame);
    const bool backUp = frame.disposal == TAnimationFrame::kRestorePrevious && pixmap->hasBackup;
    for (int32_t i = 0; i < rows.rowCount; i++) {
        // The destination is offset by the frame's left, but the source band starts at column 0 of
        // its strip row.
        uint8_t* dest = RowOf(pixmap, rows.top + i);
        const uint8_t* source = RowOf(pixmap, rows.sourceRow + i);
        if (dest == nullptr || source == nullptr)
            break;
        dest += rows.left;
        if (backUp) {
            // The save area row sits backupRow rows below the frame's row, at the same column.
            if (uint8_t* saved = RowOf(pixmap, rows.top + pixmap->backupRow + i))
                memcpy(saved + rows.left, dest, size_t(rows.rowBytes));
        }
        if (!frame.transparent) {
            memcpy(dest, source, size_t(rows.rowBytes));
            continue;
        }
        // A transparent frame copies pixel by pixel, leaving the picture where the band holds
        // transparentIndex.
        const uint8_t clear = uint8_t(frame.transparentIndex);
        for (int32_t x = 0; x < rows.rowBytes; x++) {
            if (source[x] != clear)
                dest[x] = source[x];
        }
    }
    pixmap->UnlockBits();
}

void SetImageColorTable(TPixmap* pixmap, const unsigned char* rgb, int count)
{
    pixmap->SetColorTable(rgb, count);
    CDIB* dib = pixmap->GetBitmap();
    // biClrUsed is set so an 8-bit bitmap answers count entries; a count outside 1 to 256 leaves
    // it as SetColorTable left it.
    if (dib != nullptr && dib->GetBitCount() == 8 && count > 0 && count <= 256)
        dib->GetInfo().GetHeader()->biClrUsed = uint32_t(count);
}

// ---- TImageStorage

TImageStorage::TImageStorage(int32_t width, int32_t height, int depth, uint16_t inLoopCount, int)
    : front(NewPlatformPixmap(width, height, depth)), back(NewPlatformPixmap(width, height, depth)),
      loopCount(inLoopCount)
{
}

// The pixmaps and the map go first; the broadcaster part then tells the listeners.
TImageStorage::~TImageStorage() {
    // A null storage makes the master answer IsEmpty and its handle destructor skip the count.
    if (master)
        master->storage = nullptr;
}

// Fresh's front lands in this back and Commit(0) then makes it this front. Fresh is left with no
// front and no frames, and current null restarts playing at the next Step.
int TImageStorage::TakePicture(TImageStorage& fresh) {
    // The fresh front is what its reader committed, as its back copy would be.
    if (!fresh.front)
        return 0;
    back = std::move(fresh.front);
    fresh.backCopyDue = false;
    backCopyDue = false;
    // The frames and notes describe the new file's pixels; the old ones would play the new
    // strip with the old rows.
    interlaced = fresh.interlaced;
    animated = fresh.animated;
    loopCount = fresh.loopCount;
    frames = std::move(fresh.frames);
    current = nullptr;
    frameIndex = 0;
    loopsPlayed = 0;
    loadedWhole = fresh.loadedWhole;
    loadProblem = fresh.loadProblem;
    return Commit(0);
}

int TImageStorage::Commit(int mode)
{
    switch (mode) {
    case 0: {
        // A back without bits is refused and the front stays as it was.
        if (!back || !back->EnsureBitmap() || back->GetBitmap()->GetBits() == nullptr)
            return 0;
        front = std::move(back);
        // The copy of a large picture costs as much as its decoding: it is made when needed.
        backCopyDue = keepCopyMode != 0;
        // This platform's displays are not palette-based: colour tables are drawn as they are.
        paletteMapped = 0;
        // For an animation this resets every frame and stops at frame 0, which makes the back copy
        // at once.
        SetTransparency(front->IsTransparent(), front->GetTransparentIndex());
        return 1;
    }
    case 1:
        // Mode 1 also sets the keep-copy mode to 0, so later commits leave no copy to make.
        if (keepCopyMode != 1)
            return 0;
        keepCopyMode = 0;
        return FreePixmap(1);
    case 2:
        return keepCopyMode == 2 ? FreePixmap(1) : 0;
    default:
        return 0;
    }
}

TPixmap* TImageStorage::GetBackPixmap()
{
    MakeBackCopy();
    return back.get();
}

void TImageStorage::MakeBackCopy()
{
    if (!backCopyDue)
        return;
    backCopyDue = false;
    if (!front)
        return;
    // backCopyDue is already cleared, so a copy that cannot be made is not tried again and the
    // back stays null.
    std::unique_ptr<WPlatformPixmap> copy(NewPlatformPixmap(front->GetWidth(), front->GetHeight(), front->GetDepth()));
    if (!copy)
        return;
    copy->CopyFrom(*front);
    if (copy->GetBitmap() == nullptr)
        return;
    // The copy answers as many colours as the front does.
    if (copy->GetDepth() == 8 && front->GetBitmap() != nullptr)
        copy->GetBitmap()->GetInfo().GetHeader()->biClrUsed = front->GetBitmap()->GetNumColors();
    back = std::move(copy);
}

int TImageStorage::FreePixmap(int which)
{
    // Freeing the front makes the pending copy first, so its pixels survive in the back. Freeing
    // the back while a copy is due only cancels the copy, answering whether a front stands in for
    // it.
    if (which == 0)
        MakeBackCopy();
    else if (backCopyDue) {
        backCopyDue = false;
        return front != nullptr;
    }
    std::unique_ptr<TPixmap>& pixmap = which == 0 ? front : back;
    const int had = pixmap != nullptr;
    pixmap.reset();
    return had;
}

void TImageStorage::SetTransparency(int on, int index)
{
    if (front)
        front->SetTransparent(on, index);
    if (animated) {
        for (auto& frame : frames) {
            frame->transparent = on;
            frame->transparentIndex = index;
        }
        StopAtFirstFrame();
    }
    // Nothing is set on a back that is absent or still to be copied.
    if (!back || backCopyDue)
        return;
    int backIndex = back->GetTransparentIndex();
    if (on && front) {
        TRGBColor wanted, had;
        front->GetColor(index, wanted);
        back->GetColor(backIndex, had);
        if (!(wanted == had) && front->GetBitmap() && back->GetBitmap()) {
            // The back may have another colour table: the first pixel of the index in the front
            // shows which value marks the same colour in the back.
            TPixelIterator it(front.get());
            unsigned value = 0;
            // Counting pixels in row order gives the position: with width 10, count 23 is x 3, y
            // 2.
            for (int64_t count = 0; it.GetNextPixel(value); count++) {
                if (int(value) == index) {
                    const int32_t width = front->GetWidth();
                    backIndex = int(back->GetPixel(int32_t(count % width), int32_t(count / width)));
                    break;
                }
            }
        }
    }
    back->SetTransparent(on, backIndex);
}

int32_t TImageStorage::VisibleHeight() const
{
    if (frames.empty() || !front)
        return front ? front->GetHeight() : 0;
    // With a save area the rows above the strip are halved, the picture taking the first half:
    // stripRow 120 gives 60.
    return front->hasBackup ? frames[0]->stripRow / 2 : frames[0]->stripRow;
}

void TImageStorage::DisposeFrame(const TAnimationFrame& frame)
{
    // Each change to the front makes the pending back copy first.
    MakeBackCopy();
    if (front)
        front->DisposeFrame(VisibleFrameRows(*front, VisibleHeight(), frame));
}

void TImageStorage::RestoreBackground()
{
    MakeBackCopy();
    if (frames.empty() || !front)
        return;
    // The whole visible picture is disposed of as background.
    TFrameRows whole;
    whole.rowBytes = front->GetWidth();
    whole.rowCount = VisibleHeight();
    whole.disposal = TFrameRows::kRestoreBackground;
    front->DisposeFrame(whole);
}

void TImageStorage::Render(uint32_t now)
{
    MakeBackCopy();
    if (!front)
        return;
    DrawAnimationFrame(front.get(), VisibleHeight(), *current);
    // The delay is added as ticks: a delay of 10 makes the next frame due 10 ticks after now.
    nextFrameTime = now + current->delay;
}

void TImageStorage::StopAtFirstFrame()
{
    if (frames.empty())
        return;
    MakeBackCopy();
    // A frame index at the count and loops played at the loop count mark the animation finished:
    // IsPlaying answers 0 and Step returns at once.
    frameIndex = uint32_t(frames.size());
    loopsPlayed = loopCount;
    RestoreBackground();
    current = frames[0].get();
    if (front)
        DrawAnimationFrame(front.get(), VisibleHeight(), *current);
}

// ---- TImageHandle

TImageHandle::TImageHandle(int32_t width, int32_t height, int depth)
    : storage(new TImageStorage(width, height, depth, 1, 0))
{
}

TImageHandle::TImageHandle(int32_t width, int32_t height, int depth, int mode)
    : storage(new TImageStorage(width, height, depth, 1, mode))
{
}

TImageHandle::TImageHandle(const TImageHandle& other) : TAbstractImageHandle(other), storage(other.storage)
{
    // Copies share the storage and raise its count.
    storage->referenceCount++;
}

TImageHandle::~TImageHandle()
{
    if (!storage)
        return;
    // With a master registered, a count of 1 is the master's own: the cache lets go too.
    if (--storage->referenceCount == 0 || (storage->referenceCount == 1 && storage->master != nullptr))
        delete storage;
}

int TImageHandle::IsEqual(const TAbstractImageHandle& other) const {
    const auto* handle = dynamic_cast<const TImageHandle*>(&other);
    // An empty handle never equals, even on the same storage.
    return handle != nullptr && !other.IsEmpty() && handle->storage == storage;
}

void TImageHandle::Draw(TDrawingPort* port, const TRect& rect) {
    // Stepping first keeps the picture drawn in time with the animation.
    Step(GetTicks());
    if (TPixmap* front = storage->front.get())
        port->DrawPixmap(front, TPoint(GetWidth(), GetHeight()), rect);
}

TAbstractImageHandle* TImageHandle::NewCacheHandle() const { return new TMasterImageHandle(*this); }

int TImageHandle::TakePicture(TAbstractImageHandle& fresh) {
    auto* handle = dynamic_cast<TImageHandle*>(&fresh);
    // A handle on the same storage is refused.
    return storage != nullptr && handle != nullptr && handle->storage != nullptr && handle->storage != storage
               ? storage->TakePicture(*handle->storage)
               : 0;
}

// ---- TMasterImageHandle

TMasterImageHandle::TMasterImageHandle(const TImageHandle& other) : TImageHandle(other) {
    // A newer master replaces the one registered; only the registered one unregisters.
    storage->master = this;
}

TMasterImageHandle::~TMasterImageHandle() {
    if (storage && storage->master == this)
        storage->master = nullptr;
}

int32_t TImageHandle::GetWidth() const
{
    return storage->front ? storage->front->GetWidth() : 0;
}

int32_t TImageHandle::GetHeight() const
{
    return storage->front ? storage->VisibleHeight() : 0;
}

int TImageHandle::GetDepth() const
{
    return storage->front ? storage->front->GetDepth() : 0;
}

int TImageHandle::IsTransparent() const
{
    return storage->front ? storage->front->IsTransparent() : 0;
}

int TImageHandle::GetTransparentIndex() const
{
    return storage->front ? storage->front->GetTransparentIndex() : 0;
}

void TImageHandle::SetLoadProblem(int32_t id)
{
    storage->loadedWhole = 0;
    storage->loadProblem = id;
}

int TImageHandle::GetLoadProblem(int32_t& id) const
{
    id = storage->loadProblem;
    return storage->loadedWhole;
}

const TAnimationFrame* TImageHandle::GetFrame(uint32_t i) const
{
    return i < storage->frames.size() ? storage->frames[i].get() : nullptr;
}

int TImageHandle::IsFrameDue(uint32_t now) const
{
    const TImageStorage& s = *storage;
    if (!s.animated)
        return 0;
    // Tick counts wrap: the difference tells which comes first.
    return s.current == nullptr || (s.loopsPlayed < s.loopCount && int32_t(now - s.nextFrameTime) >= 0);
}

int TImageHandle::IsPlaying() const
{
    const TImageStorage& s = *storage;
    return s.animated && s.current != nullptr && s.frameIndex < s.frames.size() && s.loopsPlayed < s.loopCount;
}

void TImageHandle::Rewind()
{
    TImageStorage& s = *storage;
    // Only a finished animation is rewound; a null current makes the next Step start at frame 0.
    if (s.current != nullptr && s.loopsPlayed >= s.loopCount) {
        s.RestoreBackground();
        s.current = nullptr;
    }
}

void TImageHandle::Step(uint32_t now)
{
    TImageStorage& s = *storage;
    if (!s.animated || s.frames.empty() || (s.current != nullptr && s.loopsPlayed >= s.loopCount))
        return;
    const uint32_t count = uint32_t(s.frames.size());
    // The first step draws frame 0 at once, with no delay to wait.
    if (s.current == nullptr) {
        s.loopsPlayed = 0;
        s.frameIndex = 0;
        s.current = s.frames[0].get();
        s.Render(now);
        return;
    }
    // The last frame of the last loop ends the animation without waiting out its delay: with loop
    // count 1 and 3 frames, the step after frame 2 shows frame 0 and stops.
    if (s.frameIndex + 1 >= count && uint32_t(s.loopsPlayed) + 1 >= s.loopCount) {
        s.StopAtFirstFrame();
        return;
    }
    if (int32_t(now - s.nextFrameTime) < 0)
        return;
    // Wrapping to frame 0 restores the background and counts a loop; otherwise the shown frame is
    // disposed of as its disposal says.
    if (++s.frameIndex >= count) {
        s.RestoreBackground();
        s.loopsPlayed++;
        s.frameIndex = 0;
    } else {
        s.DisposeFrame(*s.current);
    }
    s.current = s.frames[s.frameIndex].get();
    s.Render(now);
}

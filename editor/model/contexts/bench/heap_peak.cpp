/*
 * Replaces the malloc family and the mmap calls so that every heap block, and every anonymous
 * mapping the program makes, adds to a running in-use total with a high-water mark beside it.
 * THeapPeak reads both. Each replacement forwards to the next definition, found through
 * dlsym(RTLD_NEXT), and measures blocks by malloc_usable_size so that frees subtract exactly what
 * allocations added. While that lookup runs, allocations come from a fixed static arena. In
 * sanitized builds none of the replacements are compiled and only the counters remain.
 */
#include "editor/model/contexts/bench/heap_peak.h"

#include <dlfcn.h>
#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstring>

namespace {

std::atomic<int64_t> gInUse{0};
std::atomic<int64_t> gPeak{0};

void RaisePeak(int64_t now) {
    int64_t peak = gPeak.load(std::memory_order_relaxed);
    // A compare-exchange loop that retries only while now is still above the observed peak. On
    // failure peak is reloaded, so the largest of several concurrent values wins.
    while (now > peak && !gPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void Count(void* block) {
    if (!block)
        return;
    // Counting the usable size rather than the requested size lets Uncount subtract the same
    // amount, since free is given no size.
    int64_t size = int64_t(malloc_usable_size(block));
    RaisePeak(gInUse.fetch_add(size, std::memory_order_relaxed) + size);
}

void Uncount(void* block) {
    if (block)
        gInUse.fetch_sub(int64_t(malloc_usable_size(block)), std::memory_order_relaxed);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

bool HeapIsCounted() { return false; }

#else

bool HeapIsCounted() { return true; }

namespace {

using TMalloc = void* (*)(size_t);
using TFree = void (*)(void*);
using TCalloc = void* (*)(size_t, size_t);
using TRealloc = void* (*)(void*, size_t);
using TMemalign = void* (*)(size_t, size_t);

struct TNextAllocator {
    TMalloc malloc = nullptr;
    TFree free = nullptr;
    TCalloc calloc = nullptr;
    TRealloc realloc = nullptr;
    TMemalign memalign = nullptr;
};

// The few blocks that looking the next allocator up asks for, before it is known; never freed.
alignas(std::max_align_t) char gEarly[16384];
size_t gEarlyUsed = 0;

bool IsEarly(void* block) { return block >= gEarly && block < gEarly + sizeof gEarly; }

void* EarlyBlock(size_t size) {
    // Rounds up to a multiple of max_align_t's alignment, keeping each early block aligned. With
    // an alignment of 16, a request of 20 takes 32 bytes.
    size = (size + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    if (gEarlyUsed + size > sizeof gEarly)
        return nullptr;
    void* block = gEarly + gEarlyUsed;
    gEarlyUsed += size;
    return block;
}

// dlsym may itself allocate. While this flag is set on the looking-up thread, those calls are
// served from the arena instead of recursing into Next during its own initialisation.
thread_local bool tLookingUp = false;

const TNextAllocator& Next() {
    // The function-local static is initialised once, on the first allocation.
    static TNextAllocator next = [] {
        tLookingUp = true;
        TNextAllocator found;
        found.malloc = reinterpret_cast<TMalloc>(dlsym(RTLD_NEXT, "malloc"));
        found.free = reinterpret_cast<TFree>(dlsym(RTLD_NEXT, "free"));
        found.calloc = reinterpret_cast<TCalloc>(dlsym(RTLD_NEXT, "calloc"));
        found.realloc = reinterpret_cast<TRealloc>(dlsym(RTLD_NEXT, "realloc"));
        found.memalign = reinterpret_cast<TMemalign>(dlsym(RTLD_NEXT, "memalign"));
        tLookingUp = false;
        return found;
    }();
    return next;
}

struct TNextMaps {
    void* (*mmap)(void*, size_t, int, int, int, off_t) = nullptr;
    int (*munmap)(void*, size_t) = nullptr;
    void* (*mremap)(void*, size_t, size_t, int, ...) = nullptr;
};

const TNextMaps& NextMaps() {
    static TNextMaps next = [] {
        TNextMaps found;
        found.mmap = reinterpret_cast<decltype(found.mmap)>(dlsym(RTLD_NEXT, "mmap"));
        found.munmap = reinterpret_cast<decltype(found.munmap)>(dlsym(RTLD_NEXT, "munmap"));
        found.mremap = reinterpret_cast<decltype(found.mremap)>(dlsym(RTLD_NEXT, "mremap"));
        return found;
    }();
    return next;
}

// The counted mappings and their lengths, in a table of its own: keeping them allocates nothing.
class TMappings {
public:
    void Add(void* address, size_t length) {
        TLock lock(fBusy);
        // A linear scan under a spin lock. When all 1024 entries are taken, the mapping is neither
        // recorded nor counted, and its later munmap finds nothing to remove.
        for (TEntry& entry : fEntries)
            if (!entry.address) {
                entry = {address, length};
                int64_t now = gInUse.fetch_add(int64_t(length), std::memory_order_relaxed) + int64_t(length);
                RaisePeak(now);
                return;
            }
    }
    bool Remove(void* address) {
        TLock lock(fBusy);
        for (TEntry& entry : fEntries)
            if (entry.address == address) {
                gInUse.fetch_sub(int64_t(entry.length), std::memory_order_relaxed);
                entry = {};
                return true;
            }
        return false;
    }

private:
    struct TEntry {
        void* address = nullptr;
        size_t length = 0;
    };
    struct TLock {
        explicit TLock(std::atomic_flag& busy) : fFlag(busy) {
            while (fFlag.test_and_set(std::memory_order_acquire)) {
            }
        }
        ~TLock() { fFlag.clear(std::memory_order_release); }
        std::atomic_flag& fFlag;
    };
    std::atomic_flag fBusy = ATOMIC_FLAG_INIT;
    TEntry fEntries[1024];
};

TMappings gMappings;

}  // namespace

extern "C" {

void* malloc(size_t size) {
    if (tLookingUp)
        return EarlyBlock(size);
    void* block = Next().malloc(size);
    Count(block);
    return block;
}

void free(void* block) {
    // Arena blocks are never given back and did not come from the next allocator, so they must not
    // reach it.
    if (!block || IsEarly(block))
        return;
    Uncount(block);
    Next().free(block);
}

void* calloc(size_t count, size_t size) {
    if (tLookingUp) {
        // The early store starts zeroed and is never reused.
        return size && count > SIZE_MAX / size ? nullptr : EarlyBlock(count * size);
    }
    void* block = Next().calloc(count, size);
    Count(block);
    return block;
}

void* realloc(void* block, size_t size) {
    // An arena block's own size is not recorded, so the copy is capped at the arena's used end.
    if (IsEarly(block)) {
        void* moved = malloc(size);
        if (moved)
            memcpy(moved, block, std::min<size_t>(size, size_t(gEarly + gEarlyUsed - static_cast<char*>(block))));
        return moved;
    }
    int64_t before = block ? int64_t(malloc_usable_size(block)) : 0;
    // A block of the heap that moves was copied, so both were held at once; one of its own
    // mapping (the C library marks it in the word before the block) is moved by the system.
    bool copied = block && !(static_cast<size_t*>(block)[-1] & 2);
    void* moved = Next().realloc(block, size);
    // The new block is counted before the old one is subtracted, so the peak sees both at once.
    // With 1000 in use, moving a 100-byte block to 200 bytes raises the peak to 1300 before the
    // total falls to 1200.
    if (moved && moved != block && copied) {
        Count(moved);
        gInUse.fetch_sub(before, std::memory_order_relaxed);
    } else if (moved || size == 0) {
        gInUse.fetch_sub(before, std::memory_order_relaxed);
        Count(moved);
    }
    return moved;
}

void* reallocarray(void* block, size_t count, size_t size) {
    // Checks for overflow before multiplying. On a 64-bit target, a count of 2^33 with a size of
    // 2^32 answers ENOMEM.
    if (size && count > SIZE_MAX / size) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(block, count * size);
}

void* memalign(size_t alignment, size_t size) {
    void* block = Next().memalign(alignment, size);
    Count(block);
    return block;
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size) {
    // The alignment must be a power of two and at least pointer-sized; alignment & (alignment - 1)
    // is nonzero for any value that is not a power of two.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)))
        return EINVAL;
    void* block = memalign(alignment, size);
    if (!block)
        return ENOMEM;
    *out = block;
    return 0;
}

void* valloc(size_t size) { return memalign(4096, size); }

// Rounds the size up to whole 4096-byte pages, so 5000 becomes 8192.
void* pvalloc(size_t size) { return memalign(4096, (size + 4095) & ~size_t(4095)); }

// Anonymous mappings that the program makes itself (the C library's allocator maps its own
// blocks out of sight of these) count as heap too.
void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    void* mapped = NextMaps().mmap(address, length, protection, flags, fd, offset);
    // File-backed mappings are left out of the total.
    if (mapped != MAP_FAILED && (flags & MAP_ANONYMOUS))
        gMappings.Add(mapped, length);
    return mapped;
}

int munmap(void* address, size_t length) {
    int result = NextMaps().munmap(address, length);
    if (result == 0)
        gMappings.Remove(address);
    return result;
}

void* mremap(void* address, size_t oldLength, size_t newLength, int flags, ...) {
    void* fixed = nullptr;
    // The new address arrives as a variadic fifth argument only when MREMAP_FIXED is set;
    // otherwise null is passed on.
    if (flags & MREMAP_FIXED) {
        va_list rest;
        va_start(rest, flags);
        fixed = va_arg(rest, void*);
        va_end(rest);
    }
    void* moved = NextMaps().mremap(address, oldLength, newLength, flags, fixed);
    // Only a mapping that was already counted is re-added at its new address and length, so the
    // total moves from the old length to the new one.
    if (moved != MAP_FAILED && gMappings.Remove(address))
        gMappings.Add(moved, newLength);
    return moved;
}

}  // extern "C"

#endif

// Resets the shared peak to the current in-use total, so making a new THeapPeak restarts the mark
// that any earlier one also reads.
THeapPeak::THeapPeak() : fBase(gInUse.load(std::memory_order_relaxed)) { gPeak.store(fBase, std::memory_order_relaxed); }

// In a sanitized build both counters stay at 0, so this answers 0.
int64_t THeapPeak::Peak() const { return gPeak.load(std::memory_order_relaxed) - fBase; }

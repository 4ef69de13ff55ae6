// Global memory blocks: a table of live blocks, so a stale handle is refused, never read.

#include "platform/win32/global_memory.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

namespace {

struct GlobalBlock {
    std::unique_ptr<unsigned char[]> bytes;
    size_t size = 0;
};

std::mutex& GlobalTableLock() {
    static std::mutex lock;
    return lock;
}

std::unordered_map<HGLOBAL, GlobalBlock>& GlobalTable() {
    static auto* table = new std::unordered_map<HGLOBAL, GlobalBlock>;
    return *table;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT, size_t bytes) {
    GlobalBlock block;
    // A zero-sized block still has an address of its own.
    block.bytes.reset(new (std::nothrow) unsigned char[bytes ? bytes : 1]());
    if (!block.bytes)
        return nullptr;
    block.size = bytes;
    HGLOBAL handle = reinterpret_cast<HGLOBAL>(block.bytes.get());
    std::lock_guard<std::mutex> guard(GlobalTableLock());
    GlobalTable().emplace(handle, std::move(block));
    return handle;
}

HGLOBAL GlobalAllocCopy(const void* bytes, size_t count) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, count);
    if (block && count)
        std::memcpy(GlobalLock(block), bytes, count);
    GlobalUnlock(block);
    return block;
}

void* GlobalLock(HGLOBAL block) {
    std::lock_guard<std::mutex> guard(GlobalTableLock());
    auto found = GlobalTable().find(block);
    return found == GlobalTable().end() ? nullptr : found->second.bytes.get();
}

BOOL GlobalUnlock(HGLOBAL block) {
    std::lock_guard<std::mutex> guard(GlobalTableLock());
    return GlobalTable().count(block) ? TRUE : FALSE;
}

size_t GlobalSize(HGLOBAL block) {
    std::lock_guard<std::mutex> guard(GlobalTableLock());
    auto found = GlobalTable().find(block);
    return found == GlobalTable().end() ? 0 : found->second.size;
}

HGLOBAL GlobalFree(HGLOBAL block) {
    std::lock_guard<std::mutex> guard(GlobalTableLock());
    return GlobalTable().erase(block) ? nullptr : block;
}

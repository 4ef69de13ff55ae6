// The resource module: every user-visible text, menu, accelerator table, tool bar, cursor and
// bitmap of the editor and the site libraries, by id.

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "platform/win32/resources.h"

namespace {

struct StringResource {
    uint32_t id;
    const char* text;
};

const StringResource kStrings[] = {
#include "resources/strings.inc"
};

const AFX_CURSOR_RESOURCE kCursors[] = {
#include "resources/cursors.inc"
};

const AFX_BITMAP_RESOURCE kBitmaps[] = {
#include "resources/bitmaps.inc"
};

// The entry of the id in a table of resources, or NULL; binary search while the table is in
// order of id, as it is kept.
template <typename T, size_t N>
const T* FindResource(const T (&table)[N], uint32_t id) {
    static const bool sorted = std::is_sorted(std::begin(table), std::end(table),
        [](const T& a, const T& b) { return a.id < b.id; });
    if (sorted) {
        auto it = std::lower_bound(std::begin(table), std::end(table), id,
            [](const T& s, uint32_t key) { return s.id < key; });
        return (it != std::end(table) && it->id == id) ? it : nullptr;
    }
    for (const T& s : table)
        if (s.id == id) return &s;
    return nullptr;
}

const AFX_MENU_ROW_RESOURCE kMenuRows[] = {
#include "resources/menus.inc"
};

const AFX_ACCEL_RESOURCE kAccelerators[] = {
#include "resources/accelerators.inc"
};

const AFX_TOOLBAR_BUTTON_RESOURCE kToolBarButtons[] = {
#include "resources/toolbars.inc"
};

// The run of rows of the id in a table that keeps each id's rows together; NULL when none.
template <typename T, size_t N>
const T* FindRun(const T (&table)[N], uint32_t id, size_t* count) {
    const T* first = std::find_if(std::begin(table), std::end(table), [id](const T& row) { return row.id == id; });
    const T* last = std::find_if(first, std::end(table), [id](const T& row) { return row.id != id; });
    *count = size_t(last - first);
    return *count ? first : nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const char* ZQLocalFindString(uint32_t id) {
    const StringResource* found = FindResource(kStrings, id);
    return found ? found->text : nullptr;
}

extern "C" __attribute__((visibility("default"))) const AFX_CURSOR_RESOURCE* ZQLocalFindCursor(uint32_t id) {
    return FindResource(kCursors, id);
}

extern "C" __attribute__((visibility("default"))) const AFX_BITMAP_RESOURCE* ZQLocalFindBitmap(uint32_t id) {
    return FindResource(kBitmaps, id);
}

extern "C" __attribute__((visibility("default"))) const void* ZQLocalFindMenu(uint32_t id, size_t* count) {
    return FindRun(kMenuRows, id, count);
}

extern "C" __attribute__((visibility("default"))) const void* ZQLocalFindAccelerators(uint32_t id, size_t* count) {
    return FindRun(kAccelerators, id, count);
}

extern "C" __attribute__((visibility("default"))) const void* ZQLocalFindToolBar(uint32_t id, size_t* count) {
    return FindRun(kToolBarButtons, id, count);
}

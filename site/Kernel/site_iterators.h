#pragma once
// The containers the site core exports (arrays of site URLs and of URL handles) and the
// iterator over the entries of a folder that loading a site walks.

#include <dirent.h>

#include <string>

#include "editor/foundation/objects/zq_array.h"
#include "site/Kernel/brevane_api.h"
#include "site/Kernel/site_url.h"
#include "site/Kernel/url_handle.h"

extern template class BREVANE_API TZQArray<brevane::TSiteURL*>;
extern template class BREVANE_API TZQArray<brevane::TURLHandle>;

inline namespace brevane {

class BREVANE_API TSiteIterator {
public:
    virtual ~TSiteIterator() = default;
    virtual int IsValid() = 0;
    // The next entry's name, NULL at the end; isFolder tells whether it is a folder.
    virtual const char* Next(int& isFolder) = 0;
};

// The entries of a folder except hidden ones ("." first) in the order the file system gives
// them; the name is valid until the next call.
class BREVANE_API TDirectoryIterator : public TSiteIterator {
public:
    explicit TDirectoryIterator(const char* folder);
    ~TDirectoryIterator() override;
    TDirectoryIterator(const TDirectoryIterator&) = delete;
    TDirectoryIterator& operator=(const TDirectoryIterator&) = delete;

    int IsValid() override { return 1; }
    const char* Next(int& isFolder) override;
    // 1 when the entry Next gave last is a symbolic link (isFolder tells what it leads to).
    int IsLink() const { return fLink; }

private:
    std::string fFolder;  // ends with a separator
    DIR* fSearch;
    std::string fName;
    int fLink = 0;
};

}  // namespace brevane

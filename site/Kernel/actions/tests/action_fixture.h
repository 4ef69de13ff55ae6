#pragma once
// A small site for the site actions' tests, loaded through the tests' own collector, with the
// alerts the actions show recorded and answered, the notices the editor hears, and the mounts
// that make a folder read-only, small or another file system.

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "editor/foundation/services/alert.h"
#include "site/Kernel/tree/tests/site_tree_fixture.h"

struct TShownAlert {
    std::string text;
    int kind;
};

inline std::vector<TShownAlert>& ShownAlerts() {
    static std::vector<TShownAlert> alerts;
    return alerts;
}
inline int& AlertAnswer() {
    static int answer = TAlert::kOK;
    return answer;
}
inline int RecordAlert(const char* text, int, int kind, int) {
    ShownAlerts().push_back({text, kind});
    return kind == TAlert::kOKAlert ? TAlert::kOK : AlertAnswer();
}

// Every file and folder below the folder with its bytes ("/" for a folder).
inline std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        std::string name = std::filesystem::relative(entry.path(), folder).string();
        files[name] = entry.is_directory() ? "/" : ScratchFolder::Contents(entry.path());
    }
    return files;
}

// A mount for the life of the object: a tmpfs of the size ("64k") on the folder, or the folder
// bound read-only onto itself. The tests run as root (as CI does on this machine), where a mode
// of 0555 stops nothing.
class TTestMount {
public:
    static TTestMount Small(const std::string& folder, const char* size) {
        TTestMount mount(folder);
        std::string options = std::string("size=") + size;
        mount.fMounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
        return mount;
    }
    static TTestMount ReadOnly(const std::string& folder) {
        TTestMount mount(folder);
        mount.fMounted = ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                         ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
        return mount;
    }
    TTestMount(TTestMount&& other) noexcept : fFolder(other.fFolder), fMounted(other.fMounted) { other.fMounted = false; }
    ~TTestMount() { Release(); }
    void Release() {
        if (fMounted)
            umount2(fFolder.c_str(), MNT_DETACH);
        fMounted = false;
    }
    bool IsMounted() const { return fMounted; }

private:
    explicit TTestMount(const std::string& folder) : fFolder(folder) {}
    std::string fFolder;
    bool fMounted = false;
};

// Fills the file system of the folder until not even a small page fits.
inline void FillUp(const std::string& folder) {
    std::string block(4096, 'x');
    for (int n = 0;; ++n) {
        std::FILE* out = std::fopen((folder + "/filler" + std::to_string(n)).c_str(), "w");
        if (!out)
            return;
        bool full = false;
        while (!full)
            full = std::fwrite(block.data(), 1, block.size(), out) != block.size() || std::fflush(out) != 0;
        std::fclose(out);
        if (block.size() == 1)
            return;
        block.resize(block.size() / 4 ? block.size() / 4 : 1);
    }
}

inline void RemoveFiller(const std::string& folder) {
    for (int n = 0; std::remove((folder + "/filler" + std::to_string(n)).c_str()) == 0; ++n) {
    }
}

inline const std::string kIndexPage = R"(<html><a href="docs/guide.html">Guide</a>
<img src="docs/pic.gif" alt="p"><a href="docs/guide.html#part">Part</a>
<a href="other.html">o</a></html>
)";
inline const std::string kOtherPage = "<p><a href=\"docs/\">docs</a> <a href=\"index.html\">i</a>\n";
inline const std::string kGuidePage = R"(<a name="part"></a><a name="more"></a><a href="../index.html">up</a>
<a href="pic.gif">p</a> <a href="#part">self</a> <a href="../other.html">o</a>
)";

class SiteActions : public SiteTreeFixture {
protected:
    SiteActions() {
        ShownAlerts().clear();
        AlertAnswer() = TAlert::kOK;
        SetAlertPresenter(RecordAlert);
    }
    ~SiteActions() override { SetAlertPresenter(nullptr); }

    // index.html and other.html link into docs/ (guide.html with its anchors, pic.gif), which
    // links back; archive/ is empty.
    TSiteURL* PutSite() {
        Put("index.html", kIndexPage);
        Put("other.html", kOtherPage);
        Put("docs/guide.html", kGuidePage);
        Put("docs/pic.gif", "GIF89a");
        std::filesystem::create_directories(scratch.Path("archive"));
        return Load();
    }
    // A site in site/ of the scratch folder, so that what lies beside it is outside the site.
    TSiteURL* LoadSite() {
        TSiteURL* root = URL("site/");
        long count = 0;
        int locked = 0;
        root->LoadLinksByDirectory(count, locked, nullptr, 0);
        return root;
    }
    TSiteURL* In(const std::string& name) { return URL("site/" + name); }
    static TZQArray<TSiteURL*> List(std::initializer_list<TSiteURL*> urls) {
        TZQArray<TSiteURL*> list;
        for (TSiteURL* url : urls)
            list.Append(url);
        return list;
    }
    bool Known(const std::string& name) {
        return TSiteURL::GetURL(("file://" + scratch.Path(name)).c_str(), nullptr) != nullptr;
    }
    std::vector<int> NoticeCodes() const {
        std::vector<int> codes;
        for (const TNotice& notice : editor.notices)
            codes.push_back(notice.code);
        return codes;
    }

    TTestEditor editor;
    TTestStatusBar bar;
};

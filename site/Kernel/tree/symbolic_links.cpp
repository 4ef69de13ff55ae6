/*
 * Keeps process-wide lists of the real folders of loaded sites and of the symbolic links noted
 * inside them, and answers questions from them. SiteRootFor adds a folder's real path to gRoots
 * unless a root already there holds it. IsInsideLoadedSite and TRealFolders compare real paths
 * with those roots, and answer 1 for everything while no site is loaded. LinksToRepair goes
 * through the noted links for a move of from to to, and answers new text for each link whose text
 * would stop reaching the same file.
 */
#include "site/Kernel/tree/symbolic_links.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <set>

inline namespace brevane {

namespace {

std::vector<std::string> gRoots;
std::set<std::string> gLinks;

// The path with the folder at from carried to to.
std::string Carried(const std::string& path, const std::string& from, const std::string& to) {
    // Example: path "/s/a/b", from "/s/a", to "/t/x" gives "/t/x/b"; a path outside from comes
    // back unchanged.
    return LiesIn(path, from) ? to + path.substr(from.size()) : path;
}

}  // namespace

std::string RealPath(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real)
        return {};
    std::string answer = real;
    std::free(real);
    return answer;
}

int LiesIn(const std::string& path, const std::string& folder) {
    // A bare prefix test would put "/site2" inside "/site", so the next character must be '/' or
    // the end. The folder "/" holds every absolute path.
    return path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/' || folder == "/");
}

std::string SiteRootFor(const std::string& path) {
    std::string real = RealPath(path);
    if (real.empty())
        return real;
    for (const std::string& root : gRoots)
        if (LiesIn(real, root))
            return root;
    // A path that does not resolve answers empty and adds no root.
    gRoots.push_back(real);
    return real;
}

namespace {

int InLoadedRoot(const std::string& real) {
    for (const std::string& root : gRoots)
        if (!real.empty() && LiesIn(real, root))
            return 1;
    return 0;
}

}  // namespace

int IsInsideLoadedSite(const std::string& path) {
    if (gRoots.empty())
        return 1;
    return InLoadedRoot(RealPath(path));
}

int TRealFolders::LiesInLoadedSite(const std::string& file) {
    if (gRoots.empty())
        return 1;
    const size_t slash = file.rfind('/');
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    // A name of "." or ".." cannot be joined to its folder's real path, so the whole path is
    // resolved.
    if (name.empty() || name == "." || name == "..")
        return IsInsideLoadedSite(file);
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
    auto known = fReal.find(folder);
    // A missing folder is cached as empty, so its files answer 0 below.
    if (known == fReal.end())
        known = fReal.emplace(folder, RealPath(folder)).first;
    // The real path of a file that is no link is its folder's real path and its name.
    const std::string& real = known->second;
    return real.empty() ? 0 : InLoadedRoot(real == "/" ? "/" + name : real + "/" + name);
}

void NoteSymbolicLink(const std::string& path) { gLinks.insert(path); }

std::vector<TLinkRepair> LinksToRepair(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    const std::string realFrom = RealPath(from);
    std::vector<TLinkRepair> repairs;
    if (realFrom.empty())
        return repairs;
    // Only the parent of to is resolved, because to itself need not exist yet.
    const std::string realTo = RealPath(fs::path(to).parent_path().string()) + "/" + fs::path(to).filename().string();
    for (const std::string& link : gLinks) {
        std::error_code error;
        if (!fs::is_symlink(link, error))
            continue;
        const fs::path text = fs::read_symlink(link, error);
        if (error)
            continue;
        // Resolving only the link's folder keeps the link itself unfollowed; target then follows
        // it, and dangling links are skipped.
        const std::string realLink = RealPath(fs::path(link).parent_path().string()) + "/" + fs::path(link).filename().string();
        const std::string target = RealPath(link);
        if (target.empty())
            continue;
        // Where the link's text leads from its place after the move, and where its file is then.
        const std::string placeAfter = Carried(realLink, realFrom, realTo);
        const fs::path leadsTo =
            (text.is_absolute() ? text : fs::path(placeAfter).parent_path() / text).lexically_normal();
        const std::string fileAfter = Carried(target, realFrom, realTo);
        // Example: link /s/a/l with text "b", moving /s/a to /s/c: placeAfter /s/c/l, leadsTo
        // /s/c/b, fileAfter /s/c/b, so no repair.
        if (leadsTo.string() == fileAfter)
            continue;
        // A text through other links is judged by where it leads, once the move is made.
        if (!LiesIn(target, realFrom) && !LiesIn(realLink, realFrom) && RealPath(leadsTo.string()) == fileAfter)
            continue;
        // The new text keeps the old form: it is absolute if the old text was, else relative to
        // the link's folder after the move.
        const fs::path after = text.is_absolute()
                                   ? fs::path(fileAfter)
                                   : fs::path(fileAfter).lexically_relative(fs::path(placeAfter).parent_path());
        repairs.push_back({link, after.string()});
    }
    return repairs;
}

}  // namespace brevane

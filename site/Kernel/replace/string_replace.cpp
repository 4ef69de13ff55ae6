// Site-wide string replacement: the matches of one page, and the walk over the pages of a
// site URL, whose rewrites go in place together.
#include "site/Kernel/replace/string_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "site/Kernel/file_replace.h"
#include "site/Kernel/progress.h"
#include "site/Kernel/replace/page_text.h"
#include "site/Kernel/site_url.h"

inline namespace brevane {

namespace {

// Every run of white space as one blank.
std::string Collapsed(const char* text) {
    std::string out;
    for (const char* c = text; *c; ++c) {
        if (!IsHTMLSpace(*c))
            out += *c;
        else if (out.empty() || out.back() != ' ')
            out += ' ';
    }
    return out;
}

// The starts of the matches of search in text, left to right and not overlapping. Every byte
// is tried as a start, the one that ended a partial match too.
std::vector<size_t> Matches(const std::string& text, const std::string& search) {
    std::vector<size_t> at;
    if (search.empty())
        return at;
    for (size_t found = text.find(search); found != std::string::npos; found = text.find(search, found + search.size()))
        at.push_back(found);
    return at;
}

// The matches of one text run as byte ranges of the page. Outside PRE the run is read as its
// reader sees it, each run of white space one blank, and a match covers the bytes it was read from.
void MatchRun(const std::string& page, const TTextRun& run, const std::string& search, const std::string& collapsed,
              std::vector<std::pair<size_t, size_t>>& ranges) {
    if (run.keepsSpace) {
        for (size_t at : Matches(page.substr(run.start, run.end - run.start), search))
            ranges.push_back({run.start + at, run.start + at + search.size()});
        return;
    }
    std::string seen;
    std::vector<size_t> from, to;  // the bytes each character of seen was read from
    for (size_t i = run.start; i < run.end;) {
        size_t j = i + 1;
        if (IsHTMLSpace(page[i]))
            while (j < run.end && IsHTMLSpace(page[j]))
                ++j;
        seen += IsHTMLSpace(page[i]) ? ' ' : page[i];
        from.push_back(i);
        to.push_back(j);
        i = j;
    }
    for (size_t at : Matches(seen, collapsed))
        ranges.push_back({from[at], to[at + collapsed.size() - 1]});
}

std::string gReplaceMessage;

// Reads the whole file; throws the error number as a long.
std::string ReadFile(const char* path) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw static_cast<long>(errno);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            int error = errno;
            close(fd);
            throw static_cast<long>(error);
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return bytes;
}

void WriteBytes(const char* path, const std::string& bytes) {
    RewriteFile(path, [&](TOutputStream& out) { out.Write(bytes.data(), static_cast<int>(bytes.size())); });
}

// One page search: the source's matches replaced, written to output when one is named.
int SearchPage(const ReplaceInfo* info, const char* source, const char* output, int textOnly) {
    ReplaceInfo request = *info;
    request.textOnly = textOnly;
    std::string page = ReadFile(source), out;
    unsigned long count = ReplaceInBytes(request, page, out);
    if (output && (count || std::strcmp(output, source) != 0))
        WriteBytes(output, out);
    return count != 0;
}

struct TReplaceWalk {
    ReplaceInfo* info;
    unsigned long& pages;
    TZQArray<TSiteURL*>& found;
    int& unchanged;
    TProgressIndicator* progress;
    std::vector<std::string> locked;  // write-protected pages that hold the text
    std::vector<TSiteURL*> changed;

    void Visit(TSiteURL* url) {
        if (!url->IsStatusOK(1))
            return;
        if (url->GetType() == 'dir ') {
            for (unsigned long i = 0; i < url->GetNumberOfKids(); ++i)
                Visit(url->GetSiteKid(i));
            return;
        }
        if (url->GetType() != 'html')
            return;
        ++pages;
        // A stop leaves every page as it was.
        if (progress && !progress->SetProgress(static_cast<long>(pages), url->GetSiteString(0)))
            throw TProgressCancel();
        const std::string path = url->GetAsFilename(1);
        std::string page;
        try {
            page = ReadFile(path.c_str());
        } catch (long code) {
            gReplaceMessage = std::string("Nothing was changed, as a page could not be read: ") + url->GetSiteString(0) +
                       " (" + std::strerror(static_cast<int>(code)) + ")";
            throw;
        }
        std::string out;
        if (!ReplaceInBytes(*info, page, out))
            return;
        found.Append(url);
        if (!url->CanBeModified(1)) {
            unchanged = 1;
            locked.push_back(url->GetSiteString(0));
            return;
        }
        try {
            WriteBytes(path.c_str(), out);
        } catch (long code) {
            gReplaceMessage = std::string("Nothing was changed, as a page could not be written: ") + url->GetSiteString(0) +
                       " (" + std::strerror(static_cast<int>(code)) + ")";
            throw;
        }
        changed.push_back(url);
    }
};

}  // namespace

void SetReplaceInfo(ReplaceInfo& info, const char* search, const char* replacement, int textOnly) {
    std::memset(&info, 0, sizeof info);
    std::strncpy(info.searchText, search ? search : "", ReplaceInfo::kTextSize - 1);
    std::strncpy(info.replacementText, replacement ? replacement : "", ReplaceInfo::kTextSize - 1);
    info.textOnly = textOnly;
}

unsigned long ReplaceInBytes(const ReplaceInfo& info, const std::string& page, std::string& out) {
    std::string search(info.searchText, strnlen(info.searchText, ReplaceInfo::kTextSize));
    std::string replacement(info.replacementText, strnlen(info.replacementText, ReplaceInfo::kTextSize));
    std::vector<std::pair<size_t, size_t>> ranges;
    if (!info.textOnly) {
        for (size_t at : Matches(page, search))
            ranges.push_back({at, at + search.size()});
    } else if (!search.empty()) {
        std::string collapsed = Collapsed(search.c_str());
        for (const TTextRun& run : FindTextRuns(page))
            MatchRun(page, run, search, collapsed, ranges);
    }
    out.clear();
    out.reserve(page.size());
    size_t done = 0;
    for (const auto& [start, end] : ranges) {
        out.append(page, done, start - done);
        out += replacement;
        done = end;
    }
    out.append(page, done, std::string::npos);
    return ranges.size();
}

const std::string& GetReplaceMessage() { return gReplaceMessage; }

int TSiteURL::ReplaceRawString(ReplaceInfo* info, const char* source, const char* output) {
    return SearchPage(info, source, output, 0);
}

int TSiteURL::ReplaceTextString(ReplaceInfo* info, const char* source, const char* output) {
    return SearchPage(info, source, output, 1);
}

void TSiteURL::ReplaceString(ReplaceInfo* info, unsigned long& pages, TZQArray<TSiteURL*>& found, int& unchanged,
                             TProgressIndicator* progress) {
    gReplaceMessage.clear();
    TReplaceWalk walk{info, pages, found, unchanged, progress, {}, {}};
    {
        // Every rewritten page goes in place at the end, or none does.
        TStagedReplacements staged;
        walk.Visit(this);
        std::string failed;
        try {
            staged.Commit(&failed);
        } catch (long code) {
            gReplaceMessage = "Nothing was changed, as a page could not be put in place: " + failed + " (" +
                       std::strerror(static_cast<int>(code)) + ")";
            throw;
        }
    }
    for (TSiteURL* page : walk.changed) {
        page->UpdateModDate();
        // A raw replacement may have changed the page's links: they are read again.
        if (!info->textOnly) {
            page->UnloadURL();
            long count = 0;
            int locked = 0;
            page->LoadLinksByDirectory(count, locked, nullptr, 1);
        }
    }
    if (!walk.locked.empty()) {
        gReplaceMessage = "These pages hold the text but are write-protected, and were not changed:";
        for (size_t i = 0; i < walk.locked.size(); ++i)
            gReplaceMessage += (i ? ", " : " ") + walk.locked[i];
    }
}

}  // namespace brevane

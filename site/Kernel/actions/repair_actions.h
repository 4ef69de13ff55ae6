#pragma once
// The actions that make the pages of a site link to another URL instead of one they link to
// now: the repair of a broken link, whose URL is merged into the one the user chose and leaves
// the model, and the replacement of a URL by the URL of a text, made when the site does not
// know it yet.

#include <string>
#include <vector>

#include "site/Kernel/tree/site_action.h"

inline namespace brevane {

// Both actions keep what the rewrite could not change for the caller to ask, quiet or not.
class BREVANE_API TSiteRelinkAction : public TSiteAction {
public:
    // The files (display texts) left unchanged by the last Do, and the message naming them;
    // when any is named, no file was changed.
    const std::vector<std::string>& GetUnchangedFiles() const { return fUnchanged; }
    const std::string& GetMessage() const { return fMessage; }
    // The answer of the site-tree operation (TURL::kUnknown when none ran).
    TURL::EStatus GetStatus() const { return GetLastStatus(); }

protected:
    using TSiteAction::TSiteAction;
    // The common course, with what it left unchanged kept.
    int Relink(int quiet, TLinkChange& change);

private:
    std::vector<std::string> fUnchanged;
    std::string fMessage;
};

class BREVANE_API TSiteRepairAction : public TSiteRelinkAction {
public:
    // The broken URL (the subject), the URL that replaces it, and the notice flag (1: 'fsRL',
    // 0: 'fsEF'). Neither URL is owned.
    TSiteRepairAction(TSiteURL* broken, TSiteURL* replacing, int notice)
        : TSiteRelinkAction(broken), fReplacing(replacing), fNotice(notice) {}
    TSiteRepairAction(const TSiteRepairAction&) = default;
    TSiteRepairAction& operator=(const TSiteRepairAction&) = default;

    // Every page that used the broken URL uses the replacing one; answers 0 when declined or
    // stopped, or when the replacing URL is the broken one or lies below it.
    int Do(int quiet) override;

private:
    TSiteURL* fReplacing;
    int fNotice;
};

class BREVANE_API TSiteReplaceAction : public TSiteRelinkAction {
public:
    // The URL to replace (the subject) and the text of the URL that replaces it (not copied).
    TSiteReplaceAction(TSiteURL* old, char* replacing) : TSiteRelinkAction(old), fReplacing(replacing) {}
    TSiteReplaceAction(const TSiteReplaceAction&) = default;
    TSiteReplaceAction& operator=(const TSiteReplaceAction&) = default;

    // Every page that links to the URL links to the text's URL; answers 0 when a question was
    // declined or the rewrite stopped, and when the URL is to be replaced by itself (1 when
    // quiet); 1 otherwise, also when some file could not be changed (GetUnchangedFiles).
    int Do(int quiet) override;

private:
    char* fReplacing;
};

}  // namespace brevane

#pragma once
// Site actions: the changes a user makes to a site as a whole (move, rename, copy, gather,
// delete, unlink, repair, replace). An action is made with its arguments, run once with Do,
// asked for its results and deleted. It asks the user, shows progress, runs the site-tree
// operations that change the disk and the model, and tells the editor what changed.

#include <functional>

#include "site/Kernel/site_url.h"

inline namespace brevane {

class TProgressIndicator;

class BREVANE_API TSiteAction {
public:
    explicit TSiteAction(TSiteURL* subject) : fSubject(subject) {}
    virtual ~TSiteAction() = default;
    // Runs the action; quiet: no question, warning or progress display. Answers 1 when the
    // action did its work (or had nothing to do), 0 when it was refused, declined or stopped.
    virtual int Do(int quiet) = 0;

    TSiteURL* GetSubject() const { return fSubject; }

    // After the user pressed stop: asks whether to stop; No tells the progress bar to go on.
    static int ConfirmStop();

protected:
    TSiteAction(const TSiteAction&) = default;
    TSiteAction& operator=(const TSiteAction&) = default;

    // What an action that rewrites links asks, counts and runs.
    struct TLinkChange {
        // The files the change rewrites (the pages of the warning folder are added).
        unsigned long count = 0;
        // The names the confirmation shows; second null when it has none.
        const char* firstName = nullptr;
        const char* secondName = nullptr;
        int pages = 1;
        // Moves and renames ask only with the site setting ConfirmMoveRename on.
        bool askOnlyWhenSet = false;
        // The operation tells the user itself of what it could not do: only a file left
        // unchanged (kSomeReferrersUnchanged) is warned of afterwards.
        bool reportsItsFailures = false;
        // The warning when some file stayed unchanged (a string id); 0 for the common one.
        unsigned warning = 0;
        // Sends the change notice; may be empty.
        std::function<void()> notify;
        // The site-tree operation, given the progress display (null when quiet).
        std::function<TURL::EStatus(TProgressIndicator*)> operation;
    };

    // The common course: confirmation, progress display, minimal links for the warning
    // folder's pages, the notice, the operation, the warning when some file stayed unchanged.
    // Answers 0 when declined or stopped, else 1; the operation's answer is kept.
    int RunLinkChange(int quiet, const TLinkChange& change);
    TURL::EStatus GetLastStatus() const { return fLastStatus; }

    TSiteURL* fSubject;

private:
    TURL::EStatus fLastStatus = TURL::kUnknown;
};

}  // namespace brevane

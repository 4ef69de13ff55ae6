#pragma once
// Deleting files and folders of a site, which go to the user's trash and leave the model with
// their links (pages that linked to them keep those links, now broken), and unlinking URLs,
// which takes the links to them out of every page. Both always ask first; the quiet flag is
// not used.

#include <string>
#include <vector>

#include "editor/foundation/objects/zq_array.h"
// The exported arrays, not copies of their code of this file's own.
#include "site/Kernel/site_iterators.h"
#include "site/Kernel/tree/site_action.h"

inline namespace brevane {

class BREVANE_API TSiteDeleteAction : public TSiteAction {
public:
    // Keeps each URL of the list that does not lie within another of the list.
    explicit TSiteDeleteAction(const TZQArray<TSiteURL*>& urls);
    TSiteDeleteAction(const TSiteDeleteAction&) = default;
    TSiteDeleteAction& operator=(const TSiteDeleteAction&) = default;
    ~TSiteDeleteAction() override = default;

    // Answers 0 when declined or when some file could not go to the trash: that file stays on
    // disk and in the model, and is named to the user and by GetFailures.
    int Do(int quiet) override;
    // The URL and those below it give up their links; references to them stay.
    virtual void UnlinkTree(TSiteURL* url);
    // Each file the last Do could not delete, with why.
    const std::vector<std::string>& GetFailures() const { return fFailures; }

private:
    TZQArray<TSiteURL*> fURLs;
    std::vector<std::string> fFailures;
};

class BREVANE_API TSiteUnlinkAction : public TSiteAction {
public:
    // Keeps each URL of the list but an anchor whose page is in the list too.
    explicit TSiteUnlinkAction(const TZQArray<TSiteURL*>& urls);
    TSiteUnlinkAction(const TSiteUnlinkAction&) = default;
    TSiteUnlinkAction& operator=(const TSiteUnlinkAction&) = default;
    ~TSiteUnlinkAction() override = default;

    // Answers 0 when declined, stopped, or when some referring page could not be changed: such
    // a page keeps every link it had to that URL, and is named to the user and by GetFailures.
    int Do(int quiet) override;
    const std::vector<std::string>& GetFailures() const { return fFailures; }

private:
    TZQArray<TSiteURL*> fURLs;
    std::vector<std::string> fFailures;
};

}  // namespace brevane

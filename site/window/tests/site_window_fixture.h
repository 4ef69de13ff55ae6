/*
 * Builds each site window test on CopiedReference, whose site folder the tests open. The
 * constructor installs an alert presenter that records every alert text in SiteAlerts and answers
 * from SiteAlertAnswer, then creates the component. Command passes every call to the component
 * under the name Vandrel. TSiteEditor answers the editor's numbered questions from its fields and
 * records what it is told. TRecordingView turns each view notice into a line of text that Take
 * hands out. Disagreement compares disk with the open site's tree, so a test can check after each
 * change that both agree.
 */
#pragma once
// A copy of the English Debian reference opened as the site through the component's commands,
// with an editor that answers the site component's questions and a view that records what it
// is told.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "editor/foundation/services/alert.h"
#include "site/Kernel/links/html_url_collector.h"
#include "site/Kernel/site_url.h"
#include "site/Kernel/tests/copied_reference.h"
#include "site/Kernel/tests/editor_host.h"
#include "site/Kernel/tests/site_records.h"
#include "site/Kernel/tree/url_collector.h"
#include "site/window/commands/new_page_writer.h"
#include "site/window/component/site_session.h"
#include "site/window/component/site_view.h"
#include "site/window/component/vandrel_component.h"
#include "testing/scratch_folder.h"

class TSiteEditor : public TTestEditor {
public:
    // Answers the commands the tests rely on and passes the rest to TTestEditor. Commands 10 and
    // 19 append the CString at a1 to remembered and forgotten, 22 copies defaults into the record
    // at a1, 23 tells whether a1 is in openDocuments, and 7 records a1 and returns 1.
    intptr_t Dispatch(const char* sender, int command, intptr_t a1, intptr_t a2, intptr_t a3) override {
        switch (command) {
        case 10: remembered.push_back(reinterpret_cast<CString*>(a1)->GetString()); return 0;
        case 19: forgotten.push_back(reinterpret_cast<CString*>(a1)->GetString()); return 0;
        case 22: {
            auto* record = reinterpret_cast<TNewPageDefaults*>(a1);
            *record = defaults;
            return 0;
        }
        // Writes the resources folder into a1 and creates it. The result is what
        // create_directories reports, true only when it made a folder, so asking again for an
        // existing folder returns 0.
        case 11:
            *reinterpret_cast<CString*>(a1) = resources.c_str();
            return std::filesystem::create_directories(resources);
        case 23: return openDocuments.count(reinterpret_cast<CString*>(a1)->GetString()) != 0;
        // Lets the base editor find the setting record and only overrides its value with
        // detailsMode; a null record is passed back unchanged.
        case 5: {
            auto* record = reinterpret_cast<TSiteSettings*>(TTestEditor::Dispatch(sender, command, a1, a2, a3));
            if (record)
                record->value = detailsMode;
            return reinterpret_cast<intptr_t>(record);
        }
        case 7: opened.push_back(reinterpret_cast<CString*>(a1)->GetString()); return 1;
        default: return TTestEditor::Dispatch(sender, command, a1, a2, a3);
        }
    }
    TNewPageDefaults defaults{"#000000", "#FFFFFF", "#0000FF", "#FF0000", "#800080", "", ".html"};
    std::set<std::string> openDocuments;  // escaped URL texts
    std::vector<std::string> remembered, forgotten;
    std::string resources;  // the site's resources folder
    int detailsMode = 1;               // the site setting "DetailsMode"
    std::vector<std::string> opened;   // the texts the editor was asked to open
};

class TRecordingView : public MSiteView {
public:
    // Registers itself as a site view when constructed, so every fixture's view hears the notices
    // from then on.
    TRecordingView() { AddSiteView(this); }
    // Notes the load, then returns answerLoaded; a 0 makes the component leave no site open, as
    // AViewThatRefusesTheSiteLeavesNoneOpen checks.
    int SiteLoaded() override { return Note("SiteLoaded"), answerLoaded; }
    void URLsMoved(const TZQArray<TURLHandle>& moved, const TURLHandle&) override {
        Note("URLsMoved", moved);
    }
    void URLRenamed(const TURLHandle& url) override { Note("URLRenamed", url); }
    void URLsDeleted(const TZQArray<TURLHandle>& urls) override { Note("URLsDeleted", urls); }
    void URLsUnlinked(const TZQArray<TURLHandle>& urls) override { Note("URLsUnlinked", urls); }
    void URLsAdded(int current, const TZQArray<TURLHandle>& urls, CWnd*) override {
        Note("URLsAdded " + std::to_string(current), urls);
    }
    void URLReplaced(const TURLHandle& old, const TURLHandle&) override { Note("URLReplaced", old); }
    void URLStatusChanged(const TURLHandle& url) override { Note("URLStatusChanged", url); }
    void URLReloaded(const TURLHandle& url) override { Note("URLReloaded", url); }
    void SettingsChanged() override { Note("SettingsChanged"); }
    void RefreshView() override { Note("RefreshView"); }
    void URLRetargeted(const TURLHandle& old, const TURLHandle&) override { Note("URLRetargeted", old); }
    void URLsGathered(const TURLHandle& folder) override { Note("URLsGathered", folder); }
    void URLsLockChanged(const TZQArray<TURLHandle>& urls) override { Note("URLsLockChanged", urls); }
    void URLsProcessed(const TZQArray<TURLHandle>& urls) override { Note("URLsProcessed", urls); }
    // The normal flag picks one of two notice texts, so tests can tell the two cases apart.
    void ShowURLsCut(const TZQArray<TURLHandle>& urls, int normal) override {
        Note(normal ? "ShowURLsCut normal" : "ShowURLsCut dimmed", urls);
    }

    // The notices since the last call, each with the file names of its URLs.
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        // Swapping hands over the notices and leaves the list empty, so each Take sees only what
        // came after the previous one.
        taken.swap(notices);
        return taken;
    }
    int answerLoaded = 1;

private:
    void Note(const std::string& what) { notices.push_back(what); }
    // A single URL is noted as a one-element array, so both forms produce the same text.
    void Note(const std::string& what, const TURLHandle& url) {
        TZQArray<TURLHandle> one;
        one.Append(url);
        Note(what, one);
    }
    void Note(const std::string& what, const TZQArray<TURLHandle>& urls) {
        std::string text = what;
        // Each URL adds a space and its last path part. A folder's name, such as /site/untitled
        // folder/, first loses its trailing slashes, so it reads untitled folder rather than an
        // empty name; a lone slash is kept.
        for (unsigned long i = 0; i < urls.GetNumberOfValues(); ++i) {
            std::string name = urls[i].GetAsFilename(1);
            while (name.size() > 1 && name.back() == '/')
                name.pop_back();
            text += " " + std::filesystem::path(name).filename().string();
        }
        notices.push_back(text);
    }
    std::vector<std::string> notices;
};

// Function-local statics shared by every test in the program. The fixture constructor resets both,
// so alerts and answers never carry over from one test to the next.
inline std::vector<std::string>& SiteAlerts() {
    static std::vector<std::string> alerts;
    return alerts;
}
inline int& SiteAlertAnswer() {
    static int answer = TAlert::kOK;
    return answer;
}

class SiteWindow : public CopiedReference {
protected:
    SiteWindow() {
        SiteAlerts().clear();
        SiteAlertAnswer() = TAlert::kOK;
        // Records the text, then answers. An OK alert always gets kOK. Otherwise a non-kOK
        // SiteAlertAnswer is returned as set. With the default kOK answer, an OK-cancel alert gets
        // kOK and any other kind gets kYes.
        SetAlertPresenter([](const char* text, int, int kind, int) -> int {
            SiteAlerts().push_back(text);
            if (kind == TAlert::kOKAlert || SiteAlertAnswer() != TAlert::kOK)
                return kind == TAlert::kOKAlert ? TAlert::kOK : SiteAlertAnswer();
            return kind == TAlert::kOKCancelAlert ? TAlert::kOK : TAlert::kYes;
        });
        // Created after the presenter is set, so any alert raised while the component is built is
        // recorded too.
        component = std::make_unique<CVandrelComponent>();
    }
    ~SiteWindow() override {
        // The site is closed while the component still exists, then the component goes. Only then
        // is the presenter removed, so alerts raised on the way out still reach it.
        CloseSite();
        component.reset();
        SetAlertPresenter(nullptr);
    }
    intptr_t Command(int command, intptr_t a1 = 0, intptr_t a2 = 0, intptr_t a3 = 0) {
        return CallComponent("Vandrel", command, a1, a2, a3);
    }
    void Open(const std::string& folder, int server = -1) {
        CString path(folder.c_str()), label;
        // Passes the path and a label to fill by address, and the server as a plain number, -1
        // unless given.
        Command(1, reinterpret_cast<intptr_t>(&path), reinterpret_cast<intptr_t>(&label), server);
    }
    TURLHandle At(const std::string& name) const {
        // A trailing slash in name marks a folder, which FileURLText is told; an empty name counts
        // as a file.
        bool folder = !name.empty() && name.back() == '/';
        return TURLHandle(FileURLText(site + "/" + name, folder).c_str(), nullptr);
    }
    static TZQArray<TURLHandle> Handles(std::initializer_list<TURLHandle> handles) {
        TZQArray<TURLHandle> list;
        for (const TURLHandle& handle : handles)
            list.Append(handle);
        return list;
    }

    // The files and folders on disk below the site, and those the site tree holds as present.
    std::set<std::string> OnDisk() const {
        std::set<std::string> paths;
        for (auto entry = std::filesystem::recursive_directory_iterator(site);
             entry != std::filesystem::recursive_directory_iterator(); ++entry) {
            // The site core leaves hidden files and folders out of the site.
            if (entry->path().filename().string().starts_with(".")) {
                // Stops the iterator from entering a hidden folder, so nothing below it is listed
                // either.
                entry.disable_recursion_pending();
                continue;
            }
            paths.insert(entry->path().string());
        }
        return paths;
    }
    // The tree's files and folders: present ones (status OK) and every one it names, a file
    // it could not read (a portable document it refuses) among them with an error status.
    static void Walk(TURL* url, std::set<std::string>& present, std::set<std::string>& named) {
        for (unsigned long i = 0; i < url->GetNumberOfKids(); ++i) {
            TURL* kid = url->GetKid(i);
            // Kids of type 'anch' or 'qury' are neither recorded nor walked into.
            if (kid->GetType() == 'anch' || kid->GetType() == 'qury')
                continue;
            // Trailing slashes are trimmed because OnDisk's paths have none, so the sets compare
            // by equal strings.
            std::string path = kid->GetAsFilename(1);
            while (path.size() > 1 && path.back() == '/')
                path.pop_back();
            named.insert(path);
            // Every kid goes into named, but only one whose status is OK goes into present; the
            // recursion walks into kids of either kind.
            if (kid->IsStatusOK(0))
                present.insert(path);
            Walk(kid, present, named);
        }
    }
    // What the disk holds that the tree does not name ("disk ..."), and what the tree holds as
    // present that the disk does not ("tree ...").
    std::vector<std::string> Disagreement() const {
        std::set<std::string> disk = OnDisk(), present, named;
        // With no site open, both tree sets stay empty, so every disk entry is reported.
        if (IsSiteOpen())
            Walk(SiteRootURL(), present, named);
        std::vector<std::string> differ;
        for (const std::string& path : disk)
            if (!named.count(path))
                differ.push_back("disk " + path.substr(site.size()));
        for (const std::string& path : present)
            if (!disk.count(path))
                differ.push_back("tree " + path.substr(site.size()));
        return differ;
    }

    // Members are destroyed after the destructor body in reverse order, so view goes first, after
    // the component has already been reset.
    TSiteEditor editor;
    TTestStatusBar bar;
    std::unique_ptr<CVandrelComponent> component;
    TRecordingView view;
};

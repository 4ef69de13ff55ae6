/*
 * Stands in for the editor's side of the component calls. The site core reaches each object
 * through Dispatch with a command number and up to three pointer-sized arguments. The object
 * answers from public fields the test sets beforehand, such as settings, script, caseSensitive and
 * cancelAfter. It records what it is told in notices, positions and texts for the test to check
 * afterwards. The tests make these objects alongside a TComponentHost.
 */
#pragma once
// A component host of the tests' own with the two editor components the site core talks to:
// "Tessary" (settings, script, case sensitivity, change notices) and "ProgressStatusBar".

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/embedding/components/component.h"
#include "editor/foundation/services/site_settings.h"
#include "site/Kernel/progress.h"
#include "site/Kernel/site_settings.h"

// One change notice as the editor received it, with the record's three strings copied so they
// outlive the record.
struct TNotice {
    int code;
    std::string first, second, text;
};

class TTestEditor : public CVorrelsComponent {
public:
    TTestEditor() : CVorrelsComponent("Tessary") {}
    intptr_t Dispatch(const char*, int command, intptr_t a1, intptr_t, intptr_t) override {
        switch (command) {
        // Each call hands out a new heap record filled from settings, which is not freed here.
        // With givesSettings false the call answers 0 instead.
        case 5: {
            if (!givesSettings)
                return 0;
            auto* record = new TSiteSettings;
            for (int i = 0; i < TSiteSettings::kCheckCount; ++i)
                record->checks[i] = settings[i];
            return reinterpret_cast<intptr_t>(record);
        }
        // a1 is the update record. With takesNotices false the call answers 0 and nothing is
        // recorded.
        case 6: {
            const auto* record = reinterpret_cast<const TSiteUpdateRecord*>(a1);
            if (!takesNotices)
                return 0;
            notices.push_back({record->code, record->firstURL.GetString(), record->secondURL.GetString(),
                               record->text.GetString()});
            return 1;
        }
        case 24: return script;
        case 26: return caseSensitive;
        default: return 0;
        }
    }

    // All six listed checks start on.
    int settings[TSiteSettings::kCheckCount] = {1, 1, 1, 1, 1, 1};
    int script = 0;
    int caseSensitive = 0;
    bool takesNotices = true;
    bool givesSettings = true;
    std::vector<TNotice> notices;
};

// Every report of the bar, with a cancel request after the given number of reports.
class TTestStatusBar : public CVorrelsComponent {
public:
    TTestStatusBar() : CVorrelsComponent("ProgressStatusBar") {}
    intptr_t Dispatch(const char*, int command, intptr_t a1, intptr_t, intptr_t a3) override {
        // Command 1 opens the bar from a begin record; a null title is stored as empty.
        if (command == 1) {
            const auto* begin = reinterpret_cast<const TProgressBegin*>(a1);
            title = begin->title ? begin->title : "";
            maximum = begin->maximum;
            cancelButton = begin->cancelButton;
            shown = true;
            return 1;
        }
        if (command == 4) {
            shown = false;
            return 1;
        }
        if (command == 2 || command == 3) {
            // Command 2 carries a position in a1 and is recorded with it; command 3 carries none
            // and is recorded as -1. a3 is the shown text, empty when null.
            positions.push_back(command == 2 ? static_cast<long>(a1) : -1);
            texts.push_back(a3 ? reinterpret_cast<const char*>(a3) : "");
            if (onReport)
                onReport();
            // A nonzero answer means go on. With cancelAfter 3, reports 1 and 2 answer 1 and the
            // third answers 0; the default of -1 never cancels.
            return cancelAfter < 0 || static_cast<long>(positions.size()) < cancelAfter;
        }
        return 0;
    }

    std::string title;
    long maximum = 0;
    int cancelButton = 0;
    bool shown = false;
    long cancelAfter = -1;
    std::vector<long> positions;
    std::vector<std::string> texts;
    // Runs on each report after it is recorded and before the answer, so a test can change the
    // disk in the middle of an operation.
    std::function<void()> onReport;
};

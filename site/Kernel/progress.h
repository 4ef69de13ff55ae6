#pragma once
// Progress of long site operations, shown by the editor's component "ProgressStatusBar":
// nested tasks share one bar, and the user may cancel there.

#include <cstdint>

#include "editor/foundation/objects/list.h"
#include "site/Kernel/brevane_api.h"

inline namespace brevane {

// The begin record of command 1.
struct BREVANE_API TProgressBegin {
    const char* title;
    int32_t maximum;
    int32_t cancelButton;
    int32_t widthPercent;
    void* owner;
};

// What a report throws when the user asks to stop and the indicator's cancel mode is 2: the one
// type of a cancel, apart from the long error codes that every site-core handler catches, so
// that no handler of errors takes a cancel for a failed file.
struct BREVANE_API TProgressCancel {};

class BREVANE_API TProgressIndicator {
public:
    enum ECancelMode { kNoCancel = 0, kCancelAnswers = 1, kCancelThrows = 2 };
    static constexpr int32_t kBarMaximum = 32767;

    // Shows the bar. The status bar answers command 1 with non-zero when it shows one; without
    // a bar (no status-bar component yet) no report is ever a cancel request.
    TProgressIndicator(const char* title, long maximum, int cancelMode, void* owner, int width);
    // Hides the bar.
    virtual ~TProgressIndicator();
    TProgressIndicator(const TProgressIndicator&) = delete;
    TProgressIndicator& operator=(const TProgressIndicator&) = delete;

    // 0 when the user asked to cancel (in cancel mode 2 a TProgressCancel is thrown instead).
    virtual int SetProgress(long position, const char* text);
    virtual int Advance(const char* text);

    int GetCancelMode() const { return fCancelMode; }
    int HasBar() const { return fHasBar; }

protected:
    // Applies the cancel rule to a report's answer.
    int Report(int command, long position, const char* text);

private:
    int fCancelMode;
    int fHasBar;
};

class BREVANE_API TCompoundProgressIndicator : public TProgressIndicator {
public:
    TCompoundProgressIndicator(const char* title, long steps, int cancelMode, void* owner, int width);
    ~TCompoundProgressIndicator() override;

    int SetProgress(long step, const char* text) override;
    int Advance(const char* text) override;
    // The new task covers one step of the current one.
    virtual void BeginTask(long steps);
    // Leaves the bottom task in place.
    virtual void EndTask();

    unsigned long GetDepth() const { return fRanges.GetCount(); }
    // The position of step i of the current task.
    int32_t Map(double step) const;

private:
    struct TRange {
        int32_t low;
        int32_t high;
        int32_t done;
        int32_t steps;
    };
    TRange& Top() const { return *static_cast<TRange*>(fRanges.GetAt(fRanges.GetCount() - 1)); }

    TList fRanges;
};

// A task of a compound indicator for the life of the object; without one every report
// answers 1.
class BREVANE_API TTaskProgress {
public:
    TTaskProgress(TCompoundProgressIndicator* progress, long steps);
    virtual ~TTaskProgress();
    TTaskProgress(const TTaskProgress&) = delete;
    TTaskProgress& operator=(const TTaskProgress&) = delete;

    virtual int SetProgress(long step, const char* text);
    virtual int Advance(const char* text);

private:
    TCompoundProgressIndicator* fProgress;
};

}  // namespace brevane

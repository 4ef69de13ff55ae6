/*
 * Drives the "ProgressStatusBar" component through CallComponent. The constructor shows the bar
 * with command 1, reports move or step it with commands 2 and 3, and the destructor hides it with
 * command 4. Report turns the component's answer into a cancel decision by cancel mode. The
 * compound indicator keeps a stack of ranges on a bar of 0 to kBarMaximum. Each begun task spans
 * one step of the task below it, and steps map linearly into the top range. A non-null
 * TTaskProgress begins a task for its lifetime, so tasks end in reverse order.
 */
#include "site/Kernel/progress.h"

#include "editor/foundation/services/component_call.h"

inline namespace brevane {

namespace {

constexpr const char* kStatusBar = "ProgressStatusBar";
enum { kShowBar = 1, kMoveBar = 2, kStepBar = 3, kHideBar = 4 };

}  // namespace

TProgressIndicator::TProgressIndicator(const char* title, long maximum, int cancelMode, void* owner, int width)
    : fCancelMode(cancelMode) {
    TProgressBegin begin{title, static_cast<int32_t>(maximum), cancelMode != kNoCancel, width, owner};
    fHasBar = CallComponent(kStatusBar, kShowBar, reinterpret_cast<intptr_t>(&begin)) != 0;
}

TProgressIndicator::~TProgressIndicator() { CallComponent(kStatusBar, kHideBar); }

int TProgressIndicator::Report(int command, long position, const char* text) {
    int answer = CallComponent(kStatusBar, command, position, 0, reinterpret_cast<intptr_t>(text)) != 0;
    // No bar, no cancel button to press: a silent answer is no request to stop.
    if (!fHasBar)
        return 1;
    // A zero answer throws only in throwing mode; otherwise the zero is returned for the caller to
    // test.
    if (!answer && fCancelMode == kCancelThrows)
        throw TProgressCancel{};
    return answer;
}

int TProgressIndicator::SetProgress(long position, const char* text) { return Report(kMoveBar, position, text); }

int TProgressIndicator::Advance(const char* text) { return Report(kStepBar, 0, text); }

TCompoundProgressIndicator::TCompoundProgressIndicator(const char* title, long steps, int cancelMode, void* owner,
                                                       int width)
    : TProgressIndicator(title, kBarMaximum, cancelMode, owner, width), fRanges(3) {
    // The bottom range spans the whole bar and counts the caller's steps.
    fRanges.Append(new TRange{0, kBarMaximum, 0, static_cast<int32_t>(steps)});
}

TCompoundProgressIndicator::~TCompoundProgressIndicator() {
    while (fRanges.GetCount() > 1)
        EndTask();
    // After the loop only the bottom range is left, which EndTask never removes.
    delete &Top();
}

int32_t TCompoundProgressIndicator::Map(double step) const {
    const TRange& r = Top();
    // Range 0..32767 with 10 steps maps step 3 to 9830. With zero steps every step maps to low,
    // and the result is clamped to the range.
    double position = r.steps ? r.low + step / r.steps * (r.high - r.low) : r.low;
    auto at = static_cast<int32_t>(position);
    return at < r.low ? r.low : at > r.high ? r.high : at;
}

int TCompoundProgressIndicator::SetProgress(long step, const char* text) {
    Top().done = static_cast<int32_t>(step);
    return Report(kMoveBar, Map(static_cast<double>(step)), text);
}

int TCompoundProgressIndicator::Advance(const char* text) {
    TRange& r = Top();
    int32_t position = Map(r.done + 1.0);
    ++r.done;
    return Report(kMoveBar, position, text);
}

void TCompoundProgressIndicator::BeginTask(long steps) {
    const TRange& r = Top();
    // From done 3 of 10 on the full bar, the new task spans 9830..13106.
    fRanges.Append(new TRange{Map(r.done), Map(r.done + 1.0), 0, static_cast<int32_t>(steps)});
}

void TCompoundProgressIndicator::EndTask() {
    if (fRanges.GetCount() > 1)
        delete static_cast<TRange*>(fRanges.RemoveAt(fRanges.GetCount() - 1));
}

TTaskProgress::TTaskProgress(TCompoundProgressIndicator* progress, long steps) : fProgress(progress) {
    if (fProgress)
        fProgress->BeginTask(steps);
}

TTaskProgress::~TTaskProgress() {
    if (fProgress)
        fProgress->EndTask();
}

int TTaskProgress::SetProgress(long step, const char* text) { return fProgress ? fProgress->SetProgress(step, text) : 1; }

int TTaskProgress::Advance(const char* text) { return fProgress ? fProgress->Advance(text) : 1; }

}  // namespace brevane

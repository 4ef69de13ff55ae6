/*
 * Checks the progress indicators that drive the host's status bar. Step counts are scaled onto a
 * bar running from 0 to 32767, and a TTaskProgress nests a range of substeps inside one step of a
 * compound indicator. A cancel request from the bar comes back as a 0 answer or is thrown as
 * TProgressCancel. TFileInputStreamWithProgress advances once per 100 characters read. Each test
 * sets up its TComponentHost and TTestStatusBar before the indicator, so the indicator finds the
 * bar when it is constructed.
 */
#include "site/Kernel/progress_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "site/Kernel/tests/editor_host.h"
#include "testing/scratch_folder.h"

TEST(ProgressTest, StepsMapOntoTheBarAndTasksNest) {
    TComponentHost host;
    TTestStatusBar bar;
    {
        // Ten steps over a maximum of 32767: step 5 maps to 32767*5/10 = 16383.
        TCompoundProgressIndicator progress("Loading", 10, TProgressIndicator::kCancelAnswers, nullptr, 50);
        EXPECT_TRUE(bar.shown);
        EXPECT_EQ(bar.maximum, 32767);
        EXPECT_EQ(bar.cancelButton, 1);
        progress.SetProgress(5, "half");
        EXPECT_EQ(bar.positions.back(), 16383);
        EXPECT_EQ(bar.texts.back(), "half");
        progress.SetProgress(2, nullptr);
        {
            // The task covers step 2 to step 3, so Map(0) = 32767*2/10 = 6553 and Map(4) =
            // 32767*3/10 = 9830. One advance of four gives 6553 + 3277/4 = 7372.
            TTaskProgress task(&progress, 4);
            EXPECT_EQ(progress.Map(0), 6553);
            EXPECT_EQ(progress.Map(4), 9830);
            task.Advance(nullptr);
            EXPECT_EQ(bar.positions.back(), 6553 + (9830 - 6553) / 4);
        }
        // Ending the task brings the depth back to 1; EndTask at depth 1 leaves it at 1.
        EXPECT_EQ(progress.GetDepth(), 1u);
        progress.EndTask();
        EXPECT_EQ(progress.GetDepth(), 1u);
    }
    // Destroying the indicator hides the bar.
    EXPECT_FALSE(bar.shown);
    // A task with no parent indicator answers 1 (go on) to every report.
    TTaskProgress none(nullptr, 3);
    EXPECT_EQ(none.Advance(nullptr), 1);
    EXPECT_EQ(none.SetProgress(2, nullptr), 1);
}

TEST(ProgressTest, ACancelRequestAnswersZeroOrThrowsInModeTwo) {
    TComponentHost host;
    TTestStatusBar bar;
    // The bar asks to cancel from its second report on, so the first report answers 1 and the
    // second answers 0.
    bar.cancelAfter = 2;
    TProgressIndicator answers("Copy", 100, TProgressIndicator::kCancelAnswers, nullptr, 50);
    EXPECT_EQ(answers.SetProgress(1, nullptr), 1);
    EXPECT_EQ(answers.Advance(nullptr), 0);
    TProgressIndicator throws("Move", 100, TProgressIndicator::kCancelThrows, nullptr, 50);
    // The cancel is no error code: a handler of errors lets it pass to the one it is for.
    bool takenForAnError = false, cancelled = false;
    try {
        try {
            // The bar is already asking to cancel, so in the throwing mode this report throws
            // TProgressCancel instead of answering 0.
            throws.SetProgress(3, nullptr);
        } catch (long) {
            takenForAnError = true;
        }
    } catch (const TProgressCancel&) {
        cancelled = true;
    }
    EXPECT_FALSE(takenForAnError);
    EXPECT_TRUE(cancelled);
}

TEST(ProgressTest, WithoutAStatusBarNoReportIsACancelRequest) {
    // With no host at all there is no bar, and even the throwing mode answers 1.
    TProgressIndicator alone("Move", 100, TProgressIndicator::kCancelThrows, nullptr, 50);
    EXPECT_FALSE(alone.HasBar());
    EXPECT_EQ(alone.SetProgress(1, nullptr), 1);
    TComponentHost host;  // a host, but no status bar in it
    TCompoundProgressIndicator compound("Load", 3, TProgressIndicator::kCancelThrows, nullptr, 50);
    EXPECT_EQ(compound.Advance(nullptr), 1);
}

TEST(ProgressTest, ReadingAdvancesEveryHundredCharacters) {
    ScratchFolder scratch;
    std::string path = scratch.Path("page.html");
    ScratchFolder::Put(path, std::string(1050, 'x'));
    ScratchFolder::Put(scratch.Path("small.html"), std::string(99, 'x'));
    TComponentHost host;
    TTestStatusBar bar;
    TCompoundProgressIndicator progress("Load", 1, TProgressIndicator::kCancelAnswers, nullptr, 50);
    {
        // The open stream nests a task, so the depth is 2 while it reads. Its 1050 characters give
        // ten advances, one per full 100, and the last one reaches the full bar at 32767.
        TFileInputStreamWithProgress in(&progress, 1050, path.c_str(), 0);
        EXPECT_EQ(progress.GetDepth(), 2u);
        while (in.GetChar() != -1) {
        }
    }
    EXPECT_EQ(bar.positions.size(), 10u);
    EXPECT_EQ(bar.positions.back(), 32767 * 10 / 10);
    EXPECT_EQ(progress.GetDepth(), 1u);
    {
        // 99 characters never reach 100, so no position is added.
        TFileInputStreamWithProgress in(&progress, 99, scratch.Path("small.html").c_str(), 0);
        while (in.GetChar() != -1) {
        }
    }
    EXPECT_EQ(bar.positions.size(), 10u);
}

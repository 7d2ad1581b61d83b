// The progress display of a run (counters, time, percentage, bar), the report and reset of the
// "Cancel" handler, the busy bar, and the place of the search animation.
#include "window_walk_fixture.h"

#include "Walkutil.h"

#include <mmsystem.h>

#include <string>

using namespace walk_test;

namespace {

// Each test sets the window's run fields by hand and then calls the progress, Cancel or timer
// handler directly, so no real run or search takes place.
class RunProgress : public RunTest {
protected:
    // The run state of a run with totals that started `elapsedMs` ago.
    void Started(int64_t foundBytes, int64_t foundFiles, DWORD elapsedMs) {
        Win->FStopSearch = false;
        Win->FFoundBytes = foundBytes;
        Win->FFoundFiles = foundFiles;
        // The bar's maximum is the total in bar units, clamped: 400 bytes give 400, and 3 GiB in
        // 10 MiB units give 3072 / 10 = 307.
        Win->FProgressUnit = ProgressUnitFor(foundBytes);
        Win->AllProgressBar->SetMax(ClampToBar(foundBytes / Win->FProgressUnit));
        Win->FScannedBytes = Win->FScannedFiles = Win->FCopiedBytes = Win->FDoneFiles = Win->FErrorFiles = 0;
        // Moving the start tick back by `elapsedMs` makes the handler see that much time already
        // spent; the DWORD subtraction wraps the same way the tick does.
        Win->FStartTick = timeGetTime() - elapsedMs;
    }
};

TEST_F(RunProgress, WithTotalsShowsBytesFilesPercentAndRemainingTime) {
    // A quarter done after 10 s: 30 s to go (3 x 10 s; the margin of the clock is far from a rounding).
    Started(400, 1, 10000);
    // One update adds one file and its bytes: 100 of 400 bytes after 10 s is 10 ms a byte, so the
    // 300 left take 30 s.
    Win->UpdateProgressDisplay(100);
    EXPECT_EQ(1, Win->FScannedFiles);
    EXPECT_EQ(100, Win->FScannedBytes);
    EXPECT_EQ("100B/400B   --     1/1", Win->AllProgressLabel->Caption());
    EXPECT_EQ("Progress (25%)\n", Win->ProgressLabel->Caption());
    EXPECT_EQ("Time Remaining 0m30s", Win->TimeLabel->Caption());
    EXPECT_EQ(400, Win->AllProgressBar->Max());
    EXPECT_EQ(100, Win->AllProgressBar->Position());

    // Units of the bar: 10 MiB steps for totals of a gigabyte and more.
    Started(3LL << 30, 2, 1000);
    // 1 GiB of 3 GiB puts the bar at 1024 / 10 = 102 of 307 and reads 33%.
    Win->UpdateProgressDisplay(1LL << 30);
    EXPECT_EQ(307, Win->AllProgressBar->Max());
    EXPECT_EQ(102, Win->AllProgressBar->Position());
    EXPECT_EQ("Progress (33%)\n", Win->ProgressLabel->Caption());
}

TEST_F(RunProgress, EmptyFirstFilesCountAsOneByte) {
    Started(1000, 3, 100);
    // A first file of no bytes still shows 1B, and 1 of 1000 reads 0%; the remaining 999 bytes at
    // 100 ms a byte come to 1m39s.
    Win->UpdateProgressDisplay(0);
    EXPECT_EQ("1B/1000B   --     1/3", Win->AllProgressLabel->Caption());
    EXPECT_EQ("Progress (0%)\n", Win->ProgressLabel->Caption());
    // 100 ms (and the few the test takes) for one byte of a thousand: more than a minute and a half.
    EXPECT_EQ(0u, Win->TimeLabel->Caption().find("Time Remaining 1m")) << Win->TimeLabel->Caption();
}

TEST_F(RunProgress, ATotalOfNoBytesNeverWritesThePercentage) {
    Started(0, 2, 100);
    Win->ProgressLabel->SetCaption("before\n");
    // Two empty updates with a total of 0 leave the label's earlier text, while the counter reads
    // 1B and 2/2.
    Win->UpdateProgressDisplay(0);
    Win->UpdateProgressDisplay(0);
    EXPECT_EQ("before\n", Win->ProgressLabel->Caption());
    EXPECT_EQ("1B/0B   --     2/2", Win->AllProgressLabel->Caption());
    EXPECT_EQ("Time Remaining 0m0s", Win->TimeLabel->Caption()) << "an estimate below zero reads as none left";
}

TEST_F(RunProgress, MoreThanTheSearchFoundReadsAsNothingLeft) {
    Started(100, 1, 5000);
    // 600 of 100 bytes read 600% on the label, while the bar stops at its maximum.
    Win->UpdateProgressDisplay(300);
    Win->UpdateProgressDisplay(300);
    EXPECT_EQ("Time Remaining 0m0s", Win->TimeLabel->Caption());
    EXPECT_EQ("Progress (600%)\n", Win->ProgressLabel->Caption());
    EXPECT_EQ(Win->AllProgressBar->Max(), Win->AllProgressBar->Position());
}

TEST_F(RunProgress, AfterAStoppedSearchShowsTimeSpentAndWhatWasDone) {
    Started(0, 0, 12300);
    // With the search stopped there are no totals: the time label shows the 12.3 s spent,
    // truncated to 12s.
    Win->FStopSearch = true;
    Win->AllProgressBar->SetMax(50);
    Win->AllProgressBar->SetPosition(7);
    Win->FCopiedBytes = 2048;
    Win->FDoneFiles = 3;
    // The scanned counter sums both updates, 500 + 12 = 512 bytes of 2 files, while the done line
    // takes FCopiedBytes and FDoneFiles as set.
    Win->UpdateProgressDisplay(500);
    Win->UpdateProgressDisplay(12);
    EXPECT_EQ("Spending 12s ", Win->TimeLabel->Caption());
    EXPECT_EQ("2048bytes of 3files copied.", Win->AllProgressLabel->Caption());
    EXPECT_EQ("Progress (512bytes of 2files scaned )\n", Win->ProgressLabel->Caption());
    EXPECT_EQ(7, Win->AllProgressBar->Position()) << "the bar does not move without totals";
}

TEST_F(RunProgress, CancelWritesTheReportAndPutsTheWindowBackToIdle) {
    // The window as a run leaves it.
    Win->Show();
    Win->FScannedFiles = 3;
    Win->FDoneFiles = 2;
    Win->FErrorFiles = 1;
    Win->FCopiedBytes = 77;
    Win->LabelSpeed->SetCaption("  Speed 5kbps");
    Win->AllProgressLabel->SetCaption("x");
    Win->TimeLabel->SetCaption("y");
    Win->bbPause->SetVisible(true);
    Win->bbBegin->SetEnabled(false);
    Win->FCurrentAnimation = Win->aniTrash;
    Win->aniTrash->SetVisible(true);
    Win->aniTrash->SetActive(true);
    Win->aniSearch->SetVisible(false);
    Win->aniProgressBar->SetVisible(true);
    Win->aniProgressBarTimer->SetEnabled(true);
    for (int i = 0; i <= 2; ++i) {
        Win->FSectionPanels[i]->SetEnabled(false);
        Win->FSectionLabels[i]->SetEnabled(false);
    }
    Win->pExists->SetVisible(true);
    Win->FPaused = true;
    Win->Memo1->Clear();

    Win->bbCancelClick(Win->bbCancel);

    // The report's speed line is "Everage" followed by the speed label's text as it stood, here "
    // Speed 5kbps".
    EXPECT_EQ(
        "\r\n**Report**\r\nAll Files: 3\r\nCopied Files: 2\r\nErrors: 1\r\nCopied Size: 77B\r\nEverage  Speed "
        "5kbps\r\n",
        Log());
    EXPECT_FALSE(Win->FPaused);
    EXPECT_TRUE(Win->FAbort);
    EXPECT_TRUE(Idle());
    EXPECT_EQ("", Win->AllProgressLabel->Caption());
    EXPECT_EQ("", Win->TimeLabel->Caption());
    EXPECT_EQ("", Win->LabelSpeed->Caption());
    EXPECT_FALSE(Win->aniTrash->Visible());
    EXPECT_FALSE(Win->aniTrash->Active());
    EXPECT_TRUE(Win->aniSearch->Visible());
    EXPECT_FALSE(Win->aniProgressBar->Visible());
    EXPECT_FALSE(Win->aniProgressBarTimer->Enabled());
    for (int i = 0; i <= 2; ++i) {
        EXPECT_TRUE(Win->FSectionPanels[i]->Enabled()) << i;
        EXPECT_TRUE(Win->FSectionLabels[i]->Enabled()) << i;
    }
    EXPECT_FALSE(Win->pExists->Visible());
    // Cancel also hides the window, not only the run's controls.
    EXPECT_FALSE(Win->Visible());
}

TEST_F(RunProgress, CancelWithNoRunStopsTheSearchAndStillReports) {
    Win->StopSearch->SetEnabled(true);  // a search is running
    Win->FStopSearch = false;
    Win->ReclickBeginButton->SetEnabled(true);
    // Without a run, Cancel still sets FStopSearch, disables the Begin re-press timer and writes a
    // report.
    Win->bbCancelClick(Win->bbCancel);
    EXPECT_TRUE(Win->FStopSearch);
    EXPECT_FALSE(Win->ReclickBeginButton->Enabled()) << "a Begin waiting for the search does not follow a Cancel";
    EXPECT_EQ(1, Count(Log(), "\r\n**Report**"));
    // The speed label's first text is "--"; after a report it is empty.
    EXPECT_NE(std::string::npos, Log().find("\r\nEverage--\r\n"));
    // The first report emptied the speed label, so a second Cancel writes "Everage" with nothing
    // after it.
    Win->bbCancelClick(Win->bbCancel);
    EXPECT_NE(std::string::npos, Log().find("\r\nEverage\r\n"));
}

TEST_F(RunProgress, TheBusyBarCyclesOneToNine) {
    Win->aniProgressBar->SetPosition(1);
    std::string seen;
    for (int tick = 0; tick < 18; ++tick) {
        // Starting at 1, each tick moves one step and 9 goes back to 1, so 18 ticks show the cycle
        // twice.
        Win->aniProgressBarTimerTimer(Win->aniProgressBarTimer);
        seen += std::to_string(Win->aniProgressBar->Position());
    }
    EXPECT_EQ("234567891234567891", seen);
}

TEST_F(RunProgress, TheSearchAnimationLandsOnTheStopButton) {
    Win->aniSearchStart(Win->aniSearch);
    EXPECT_EQ(18, Win->aniSearch2->Left());
    EXPECT_EQ(25, Win->aniSearch2->Top());
    // With the button at left 30, top 10, height 51, the animation lands at 30 + 10 = 40 and 10 +
    // (51 - 22) / 2 = 24.
    Win->StopSearch->SetBounds(30, 10, 129, 51);
    Win->aniSearchStart(Win->aniSearch);
    EXPECT_EQ(40, Win->aniSearch2->Left());
    EXPECT_EQ(24, Win->aniSearch2->Top()) << "(51 - 22) / 2 truncates";
}

}  // namespace

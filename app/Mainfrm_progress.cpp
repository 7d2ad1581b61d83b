// What the window shows while a run goes on (the overall bar, its counters, the time and the
// percentage in the progress title, the busy bar) and the report that closes every run's log, with
// the "Cancel" button that writes it and puts the run controls back to idle.
#include "Mainfrm.h"

#include "Walkutil.h"

#include <mmsystem.h>

#include <algorithm>
#include <climits>

namespace {

// How often a running walk writes the progress texts at most. Each text costs a few hundred
// microseconds of window work and its painting as much again, as much as the copy of a small file
// (through the window, texts written every 40 ms made a Copy of small files a third slower than none); five
// times a second is as often as anyone reads a changing figure.
constexpr DWORD kProgressIntervalMs = 200;

}  // namespace

bool TQuorCopyPasteWin::ProgressDue() const {
    return !FDeferProgress || timeGetTime() - FProgressShownAt >= kProgressIntervalMs;
}

void TQuorCopyPasteWin::UpdateProgressDisplay(int64_t bytes) {
    ++FScannedFiles;
    FScannedBytes += bytes;
    FProgressStale = true;
    if (ProgressDue()) FlushProgress();
}

void TQuorCopyPasteWin::FlushProgress() {
    if (FProgressStale) ShowProgress();
    ShowFileLine();
    FProgressShownAt = timeGetTime();
}

void TQuorCopyPasteWin::PumpProgress() {
    if (ProgressDue()) FlushProgress();
}

void TQuorCopyPasteWin::ShowFileCaption(const std::string& text) {
    FFileLine.caption = text;
    FFileLine.captionStale = true;
    if (ProgressDue()) FlushProgress();
}

void TQuorCopyPasteWin::ShowFileBar(int64_t total, int64_t value) {
    FFileLine.barTotal = total;
    FFileLine.barValue = value;
    FFileLine.barStale = true;
    if (ProgressDue()) FlushProgress();
}

void TQuorCopyPasteWin::ShowSpeed(const std::string& text) {
    FFileLine.speed = text;
    FFileLine.speedStale = true;
    if (ProgressDue()) FlushProgress();
}

void TQuorCopyPasteWin::ShowFileLine() {
    if (FFileLine.captionStale) FileProgressLabel->SetCaption(FFileLine.caption);
    if (FFileLine.barStale) {
        // The bar holds signed 32-bit values: totals of 2 GiB and more are shown scaled down by the
        // smallest power of two that brings them into range.
        const int64_t total = std::max<int64_t>(FFileLine.barTotal, 0);
        const int64_t value = std::min(std::max<int64_t>(FFileLine.barValue, 0), total);
        int shift = 0;
        while ((total >> shift) > INT_MAX) ++shift;
        const int max = static_cast<int>(total >> shift);
        const int position = static_cast<int>(value >> shift);
        if (FileProgressBar->Max() != max) FileProgressBar->SetMax(max);
        if (FileProgressBar->Position() != position) FileProgressBar->SetPosition(position);
    }
    if (FFileLine.speedStale) LabelSpeed->SetCaption(FFileLine.speed);
    FFileLine.captionStale = FFileLine.barStale = FFileLine.speedStale = false;
}

void TQuorCopyPasteWin::ShowProgress() {
    FProgressStale = false;
    const int64_t done = FScannedBytes == 0 ? 1 : FScannedBytes;
    // On the 32-bit clock: a wrap of the tick counter between start and now is harmless.
    const uint32_t elapsed = timeGetTime() - static_cast<uint32_t>(FStartTick);

    if (FStopSearch) {
        // No totals: the time spent, and what was copied and met so far.
        TimeLabel->SetCaption(SpendingText(elapsed));
        AllProgressLabel->SetCaption(IntToStr(FCopiedBytes) + "bytes of " + IntToStr(FDoneFiles) + "files copied.");
        ProgressLabel->SetCaption("Progress (" + IntToStr(done) + "bytes of " + IntToStr(FScannedFiles) +
                                  "files scaned )\n");
        return;
    }

    const int64_t unit = FProgressUnit > 0 ? FProgressUnit : 1;
    AllProgressBar->SetPosition(ClampToBar(done / unit));
    TimeLabel->SetCaption(
        RemainingTimeText(RemainingMilliseconds(elapsed, FFoundBytes, done, FFoundFiles, FScannedFiles)));
    AllProgressLabel->SetCaption(IntToStr(done) + "B/" + IntToStr(FFoundBytes) + "B   --     " +
                                 IntToStr(FScannedFiles) + "/" + IntToStr(FFoundFiles));
    if (FFoundBytes > 0) ProgressLabel->SetCaption("Progress (" + IntToStr(PercentOf(done, FFoundBytes)) + "%)\n");
}

void TQuorCopyPasteWin::bbCancelClick(TObject*) {
    pExists->SetVisible(false);
    if (SearchRuns()) StopSearchClick(StopSearch);
    // A "Begin" still waiting for the search to end does not start after "Cancel".
    ReclickBeginButton->SetEnabled(false);

    if (FInsideRun) {
        // Pressed during a run: the walk and the copy stop at their next look at the flags, and the
        // run's end logs its abort and end time and comes back here for the one report. Until then the
        // run is still active, so "Begin" stays disabled and no new run can clear the flag the old
        // walk polls.
        FPaused = false;
        FAbort = true;
        SyncCopyPool();  // the copies in flight are cancelled, those not begun dropped
        return;
    }

    AppendLog("\r\n**Report**");
    AppendLog("All Files: " + IntToStr(FScannedFiles));
    AppendLog("Copied Files: " + IntToStr(FDoneFiles));
    AppendLog("Errors: " + IntToStr(FErrorFiles));
    AppendLog("Copied Size: " + IntToStr(FCopiedBytes) + "B");
    AppendLog("Everage" + LabelSpeed->Caption());

    FPaused = false;
    FAbort = true;

    // The window goes to the notification area as soon as the report is written (its icon brings it
    // back); the controls go back to idle behind it, where changing them draws nothing. A run that
    // could not begin leaves it up, with the reason in the log.
    const bool keepShown = FKeepWindowShown;
    FKeepWindowShown = false;
    if (!keepShown) Hide();

    bbPause->SetVisible(false);
    bbBegin->SetEnabled(true);

    AllProgressLabel->SetCaption("");
    TimeLabel->SetCaption("");
    LabelSpeed->SetCaption("");

    if (FCurrentAnimation) FCurrentAnimation->SetVisible(false);
    aniSearch->SetVisible(true);
    aniProgressBar->SetVisible(false);
    if (FCurrentAnimation) FCurrentAnimation->SetActive(false);
    aniProgressBarTimer->SetEnabled(false);

    for (int i = 0; i <= 2; ++i) {
        if (FSectionPanels[i]) FSectionPanels[i]->SetEnabled(true);
        if (FSectionLabels[i]) FSectionLabels[i]->SetEnabled(true);
    }
}

void TQuorCopyPasteWin::aniProgressBarTimerTimer(TObject*) {
    aniProgressBar->SetPosition(aniProgressBar->Position() + 1);
    if (aniProgressBar->Position() == aniProgressBar->Max()) aniProgressBar->SetPosition(1);
}

void TQuorCopyPasteWin::aniSearchStart(TObject*) {
    aniSearch2->SetLeft(StopSearch->Left() + 10);
    aniSearch2->SetTop(StopSearch->Top() + (StopSearch->Height() - aniSearch2->Height()) / 2);
    aniSearch2->BringToFront();
}

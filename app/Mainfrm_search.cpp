// The search over the sources. Every change of the sources arms SearchTimer; its tick sets every
// filter back to its default and then walks all sources, depth first, listing the extensions and the
// modification times met among their files and counting the files and their bytes for the run.
//
// The search runs inside the tick and keeps the window alive by pumping the message queue once per
// folder, and within a large folder every few tens of milliseconds. The folders themselves are listed
// on a thread of their own (TreeListing), ahead of the walk and in its order, so that the listing
// runs beside what the window does with each entry and draws meanwhile; a hand-over starts the
// listing of its source even before the search it asks for. Every step with an entry stays here,
// and the lister ends with the walk. Whatever runs during a pump reaches the walk only through
// FStopSearch, which the walk tests before each source, on entering each folder and before each
// entry. The search keeps no list of files: only the two totals and the entries of the three lists
// (with a sorted copy of the extension and time entries it added, so that a file costs no look-up in
// a list control).
//
// Folder links are walked like folders, as the Copy walk meets them, except a link that leads back
// into a folder the search is inside: that one would never end and is passed over.
#include "Mainfrm.h"

#include "Filetests.h"
#include "Redrawhold.h"
#include "Scanutil.h"

#include <optional>

namespace {

// The least time between two writes of the label while the walk runs.
constexpr DWORD kLabelPeriodMs = 40;
// A search that ends sooner shows no animation: its frames would cost more than the walk itself.
constexpr DWORD kAnimationDelayMs = 250;

// Holds a timer off while the search runs, if it was on: the trees' set-up steps list folders of
// their own and would run inside the walk's pumps; they go on once the walk is over.
class HeldTimer {
public:
    explicit HeldTimer(TTimer* timer) : timer_(timer), wasOn_(timer->Enabled()) { timer_->SetEnabled(false); }
    ~HeldTimer() {
        if (wasOn_) timer_->SetEnabled(true);
    }
    HeldTimer(const HeldTimer&) = delete;
    HeldTimer& operator=(const HeldTimer&) = delete;

private:
    TTimer* timer_;
    bool wasOn_;
};

}  // namespace

void TQuorCopyPasteWin::SearchTimerTimer(TObject*) {
    if (SearchRuns()) {
        // A search is running and this tick runs inside its pump: it stops, and a later tick, once it
        // has unwound, starts the new one.
        FStopSearch = true;
        Application->ProcessMessages();
        return;
    }

    SearchTimer->SetEnabled(false);
    {
        // A fold animation would lay the window out anew at every pump of the walk: the section it
        // opens is open at once, and the sections are drawn once, as the reset leaves them, at the
        // walk's first pump. Without one, the reset changes only texts and lists, and the pump draws
        // only the controls it changed.
        std::optional<TRedrawHold> hold;
        if (Timer3->Enabled()) hold.emplace(ScrollBox2);
        FinishFoldAnimation();
        ResetScanState();
        RefreshSectionTitles(OpenOrOpeningSection());
    }

    aniSearch->SetVisible(true);
    aniProgressBar->SetVisible(false);
    FSearchStartTick = GetTickCount();
    FSearchAnimating = false;

    FStopSearch = false;
    FSearchBrokeOff = false;
    StopSearch->SetEnabled(true);
    {
        const HeldTimer destinationTree(Timer1), sourceTree(Timer2);
        try {
            ScanSources();
        } catch (...) {
            EndSearch();
            throw;
        }
        EndSearch();
    }
    // A folder whose listing broke off was counted only in part: the totals are incomplete, as after
    // a stopped search (no free-space question and no estimate for the run).
    if (FSearchBrokeOff) FStopSearch = true;
    // The trees go to the sources' folder once the walk is over: they list folders as they open them,
    // which would otherwise run inside the walk's pumps.
    if (!FBrowseStartPath.empty()) SendSelectRequest(DestBrowseDialog, FBrowseStartPath);

    // cbTL1 holds the texts of FListedTimes (only the reset and the bookkeeping write it): copied
    // from there, its entries need not be read back one by one.
    cbTL2->ClearItems();
    for (const int64_t key : FListedTimes) cbTL2->AddItem(TimeKeyText(key));
    // A completed search has listed every time there is; a stopped one leaves the pickers to the user.
    if (!FStopSearch) {
        dtp1->SetEnabled(false);
        dtp2->SetEnabled(false);
    }
}

void TQuorCopyPasteWin::PlaySearchAnimation() {
    if (FSearchAnimating || GetTickCount() - FSearchStartTick < kAnimationDelayMs) return;
    FSearchAnimating = true;
    aniSearch->SetActive(true);  // its start event places aniSearch2 over the button
    aniSearch2->SetActive(true);
    aniSearch2->SetVisible(true);
}

void TQuorCopyPasteWin::EndSearch() {
    // A listing started ahead that this search did not take goes with it, unless a newer request
    // (the hand-over that started it, inside this search's pump) awaits the timer's next search.
    if (!SearchTimer->Enabled()) FSearchAhead.reset();
    FSearchAnimating = false;
    StopSearch->SetEnabled(false);
    aniSearch->SetActive(false);
    aniSearch2->SetActive(false);
    aniSearch2->SetVisible(false);  // aniSearch stays in view, stopped
}

void TQuorCopyPasteWin::ResetScanState() {
    FFoundBytes = 0;
    FFoundFiles = 0;
    FScannedBytes = 0;
    FScannedFiles = 0;
    FListedExts.clear();
    FListedTimes.clear();
    FScanLabelStale = false;
    FScanTimeStep = UINT64_MAX;  // the local offset may have changed since the last search

    ExtList->ClearItems();

    // The lists of times start with their two open ends: the date-time value 0 and far ahead.
    cbTL1->ClearItems();
    cbTL1->SetText("");
    for (const TDateTime end : {TDateTime(0), Now() + kFarFutureDays}) {
        cbTL1->AddItem(TimeEntryText(end));
        InsertOnce(FListedTimes, TimeKey(end));
    }
    cbTL2->SetItems(cbTL1->Items());
    cbTL2->SetText("");

    dtp1->SetDateTime(0);
    dtp2->SetDateTime(Date() + kFarFutureDays);
    dtp1->SetEnabled(true);
    dtp2->SetEnabled(true);

    cbFName->SetText("*.*");
    // Checking the box from code runs its click handler when it was unchecked.
    cbSelAll->SetChecked(true);

    // The change handlers of the size edits run when the texts change, and derive the bounds again.
    FMinSize = 0;
    FMaxSize = kNoSizeLimit;
    EditFSMax->SetText(IntToStr(kNoSizeLimit));
    EditFSMin->SetText("0");

    // Where the trees go once the search is over (before they exist, their request reaches nobody).
    if (sourceList->ItemCount() > 0) FBrowseStartPath = ExtractFilePath(sourceList->Item(0));
}

void TQuorCopyPasteWin::ScanSources() {
    // The length is read afresh before each source: the list may shrink while the walk pumps.
    for (int i = 0; !FStopSearch && i < sourceList->ItemCount(); ++i) {
        const std::string source = sourceList->Item(i);
        if (FileExists(source)) {
            CountFile(ExtractFileName(source), ::GetFileModTime(source), ::GetFileSize64(source));
            FScanLabelStale = true;
        } else {
            ScanFolder(source);  // a path that no longer exists yields nothing
        }
    }
    WriteScanLabel(true);
}

void TQuorCopyPasteWin::ScanFolder(const std::string& folder) {
    const std::unique_ptr<TreeListing> tree = TakeListing(folder);
    TreeItem root;
    if (tree->Next(root)) ScanListedFolder(*tree);
    if (tree->BrokeOff()) FSearchBrokeOff = true;
    WriteScanLabel(true);
    // The lister ends here, wherever it is, with the walk: done, stopped or cut short.
}

void TQuorCopyPasteWin::ListAheadForSearch(const std::string& source) {
    FSearchAhead.reset();  // one listing ahead at most: a later hand-over's replaces it
    if (DirectoryExists(source)) FSearchAhead.reset(new TreeListing(source));
}

std::unique_ptr<TreeListing> TQuorCopyPasteWin::TakeListing(const std::string& folder) {
    if (FSearchAhead && FSearchAhead->Root() == folder) return std::move(FSearchAhead);
    return std::unique_ptr<TreeListing>(new TreeListing(folder));
}

void TQuorCopyPasteWin::ScanListedFolder(TreeListing& tree) {
    if (FStopSearch) return;
    // The one pump of the walk. Nothing but a pump shows the label, so it is brought up to date here
    // rather than after every entry.
    WriteScanLabel(false);
    PlaySearchAnimation();
    Application->ProcessMessages();
    FPumpTick = GetTickCount();

    TreeItem item;
    while (!FStopSearch && tree.Next(item) && item.kind != TreeItem::Leave) {
        if (PumpDue()) {
            WriteScanLabel(false);
            Application->ProcessMessages();
            if (FStopSearch) break;
        }
        if (item.kind == TreeItem::File)
            CountFile(item.name, ModTimeOf(item.lastWrite), item.size);
        else if (item.kind == TreeItem::Enter)
            ScanListedFolder(tree);
        FScanLabelStale = true;
    }
}

TDateTime TQuorCopyPasteWin::ModTimeOf(const FILETIME& lastWrite) {
    // Files of one folder often share their time: one conversion serves a whole 2-second step.
    const uint64_t step = TwoSecondStep(lastWrite);
    if (step != FScanTimeStep) {
        FScanTime = FileTimeToModTime(lastWrite);
        FScanTimeStep = step;
    }
    return FScanTime;
}

void TQuorCopyPasteWin::CountFile(const std::string& name, TDateTime time, int64_t size) {
    // The two sorted sets hold exactly what the lists hold, since only the reset empties the lists.
    const std::string ext = ExtensionEntry(name);
    // An extension the code page cannot spell is listed as no look-alike (no file has that one).
    if (ext.find('|') == std::string::npos && InsertOnce(FListedExts, ext)) {
        const int index = ExtList->AddItem(ext);
        ExtList->SetChecked(index, cbSelAll->Checked());
    }

    FFoundBytes += size;
    FFoundFiles += 1;

    if (InsertOnce(FListedTimes, TimeKey(time))) cbTL1->AddItem(TimeEntryText(time));
}

void TQuorCopyPasteWin::WriteScanLabel(bool now) {
    if (!FScanLabelStale) return;
    // Writing the label costs more than listing a folder of files: during the walk it is written at
    // most every kLabelPeriodMs, as often as the eye can follow a count.
    const DWORD tick = GetTickCount();
    if (!now && tick - FScanLabelTick < kLabelPeriodMs) return;
    FScanLabelTick = tick;
    FScanLabelStale = false;
    ProgressLabel->SetCaption("Searching... ( " + IntToStr(FFoundFiles) + " files are found )\n");
}

void TQuorCopyPasteWin::StopSearchClick(TObject*) {
    pExists->SetVisible(false);
    FStopSearch = true;
    aniSearch->SetActive(false);
    // The button stays enabled until the walk has unwound and the search's end disables it.
}

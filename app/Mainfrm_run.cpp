// "Begin" and what hangs on it: the checks that refuse a run, the wait for a search still counting,
// the history of mask and destination texts, the window's state for the run, the plan in the log,
// the progress unit, the free-space question, the walk and the removal of emptied source folders;
// with "Pause"/"Go On", the timer that presses "Begin" again after a search, and the one-shot timer
// that starts the search for a path from the command line.
#include "Mainfrm.h"

#include "Existsform.h"
#include "Folderexists.h"
#include "Walkutil.h"

#include <mmsystem.h>

namespace {

constexpr int kSourcesSection = 1;

// The longest the walk and the search go without handling the window's messages.
constexpr DWORD kPumpPaceMs = 50;

// Marks bbBeginClick as inside its run for the life of the guard, whichever way the run ends.
class RunScope {
public:
    explicit RunScope(bool& active) : active_(active) { active_ = true; }
    ~RunScope() { active_ = false; }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    bool& active_;
};

// The bytes free to the user on the disk of `path`, asked of the nearest folder that exists (the
// destination itself is created only when the walk starts); false when no folder on the way answers.
bool FreeBytesFor(const std::string& path, uint64_t& freeBytes) {
    std::string folder = path;
    for (int guard = 0; guard < 512 && !folder.empty(); ++guard) {
        ULARGE_INTEGER available, total, totalFree;
        if (DirectoryExists(folder) &&
            GetDiskFreeSpaceExA(IncludeTrailingBackslash(folder).c_str(), &available, &total, &totalFree)) {
            freeBytes = available.QuadPart;
            return true;
        }
        const std::string parent = ExtractFileDir(ExcludeTrailingBackslash(folder));
        if (parent == folder || parent.empty()) break;
        folder = parent;
    }
    return false;
}

}  // namespace

bool IsSameOrSubPath(const std::string& source, const std::string& destination) {
    return DestinationWithinSource(source, destination);
}

void TQuorCopyPasteWin::TurnOffRememberedAnswers() {
    if (FileExistsForm) FileExistsForm->cbSameSelection->SetChecked(false);
    if (FolderExistsForm) FolderExistsForm->cbSameSelection->SetChecked(false);
}

void TQuorCopyPasteWin::AddToHistory(TComboBox* box, const std::string& file) {
    const std::string text = box->Text();
    if (Trim(text).empty() || box->IndexOfItem(text) >= 0) return;
    box->InsertItem(0, text);
    TStringList lines;
    for (const std::string& item : box->Items()) lines.Add(item);
    lines.SaveToFile(file);
}

TOperation TQuorCopyPasteWin::ChosenOperation() const {
    for (TOperation op : kOperations)
        if (OperationButton(op)->Checked()) return op;
    return TOperation::Copy;
}

void TQuorCopyPasteWin::ShowRunControls(TOperation op) {
    for (int i = 0; i <= 2; ++i) {
        if (FSectionPanels[i]) FSectionPanels[i]->SetEnabled(false);
        if (FSectionLabels[i]) FSectionLabels[i]->SetEnabled(false);
    }
    bbPause->SetCaption("Pause");
    bbPause->SetTop(bbBegin->Top());
    bbPause->SetVisible(true);
    bbBegin->SetEnabled(false);

    if (FCurrentAnimation) FCurrentAnimation->SetVisible(false);
    FCurrentAnimation = Copies(op) ? aniCopy : op == TOperation::Trash ? aniTrash : aniDelete;
    FCurrentAnimation->SetVisible(true);
    aniSearch->SetVisible(false);
    aniProgressBar->SetVisible(true);
    FCurrentAnimation->SetActive(true);
    aniProgressBarTimer->SetEnabled(true);
}

void TQuorCopyPasteWin::WritePlan() {
    Memo1->Clear();
    AppendLog("\r\n**Prepare**");
    AppendLog(CopyCutLabel->Caption());
    AppendLog("Following folders and files:");
    for (const std::string& source : sourceList->Items()) AppendLog(source);
    AppendLog("\n\nOnly meet the following conditions:");
    AppendLog("1> File name match: " + cbFName->Text());

    std::string excluded;
    bool anyOff = false;
    for (int i = 0; i < ExtList->ItemCount(); ++i) {
        if (ExtList->Checked(i)) continue;
        anyOff = true;
        excluded += ExtList->Item(i) + ";";
    }
    AppendLog(anyOff ? "2> File extension name can not be one of \"" + excluded + "\""
                     : std::string("2> File extension name can be any string."));
    AppendLog("3> File modification time must be between " + DateTimeToStr(dtp1->DateTime()) + " and " +
              DateTimeToStr(dtp2->DateTime()));
    AppendLog("4> File size must be between " + EditFSMin->Text() + "B and " + EditFSMax->Text() + "B");
    AppendLog("\n\nAll these files will be copied to " + cbPath->Text());
    AppendLog("\r\n**Execute**");
}

bool TQuorCopyPasteWin::AskFreeSpace() {
    const std::string destination = cbPath->Text();
    uint64_t freeBytes = 0;
    // Without a known free space there is nothing to compare: the run goes on unasked.
    if (!FreeBytesFor(destination, freeBytes)) return true;
    FFreeBytes = static_cast<int64_t>(freeBytes);
    if (freeBytes >= static_cast<uint64_t>(FFoundBytes)) return true;
    const std::string text = "No enough free space on the destination disk " + ExtractFileDrive(destination) +
                             " to paste current files and folders. Do you want to continue?\n'Yes' to ignore any "
                             "bigger file.";
    return ShowMessageBox(Handle(), text, "Question", MB_YESNO) == IDYES;
}

bool TQuorCopyPasteWin::RunIsActive() const { return bbPause->Visible() || !bbBegin->Enabled(); }

bool TQuorCopyPasteWin::SearchRuns() const { return StopSearch->Enabled(); }

void TQuorCopyPasteWin::bbBeginClick(TObject*) {
    // One run at a time: neither the re-press timer nor a stray call starts a run inside a run.
    if (RunIsActive()) return;

    pExists->SetVisible(false);

    if (sourceList->ItemCount() == 0) {
        if (ScrollBox2->Tag == kSourcesSection) ShowMessage("Please add source files and folders firstly.");
        CopyCutLabelClick(SourceLabel);
        return;
    }

    const std::string destination = cbPath->Text();
    // No folder of the system's has a longer path: a run could only fail at every file.
    if (destination.size() >= MAX_PATH) {
        ShowMessage("Destination folder \n" + destination.substr(0, 80) + "...\nis longer than " +
                    std::to_string(MAX_PATH - 1) +
                    " characters, which the system does not accept.\n\n"
                    "Please select another destination folder.");
        return;
    }
    for (const std::string& source : sourceList->Items()) {
        if (IsSameOrSubPath(source, destination)) {
            ShowMessage("Destination folder \n" + destination + "\nis the child of source folder or same as it\n" +
                        source +
                        "\n\nPlease select another destination folder or remove the source folder from copy list.");
            return;
        }
    }

    CopyCutLabelClick(ProgressLabel);
    // The progress section is open at once: a fold animation would lay the window out anew at every
    // pump of the run.
    FinishFoldAnimation();
    TurnOffRememberedAnswers();

    if (SearchRuns()) {
        // The search stops at its next look at the flag; the timer starts the run once it has.
        StopSearchClick(StopSearch);
        ReclickBeginButton->SetEnabled(true);
        return;
    }
    if (SearchTimer->Enabled()) {
        // The sources have changed and their search has not begun: until it has, the filters hold
        // the stored form's values (a largest size of 0), and a run would treat nothing and say so
        // as if it had succeeded. The timer starts the run once the search is over.
        ReclickBeginButton->SetEnabled(true);
        return;
    }

    AddToHistory(cbFName, FNameFilterFile);
    AddToHistory(cbPath, FHistoryFile);

    const TOperation op = ChosenOperation();
    if (NeedsDestination(op) && Trim(cbPath->Text()).empty()) {
        ShowMessage("Destination folder is invaild. Please select another one.");
        return;
    }

    try {
        RunScope run(FInsideRun);
        ReclickBeginButton->SetEnabled(false);
        ShowRunControls(op);
        WritePlan();

        FScannedFiles = FScannedBytes = FCopiedBytes = FDoneFiles = FErrorFiles = 0;
        FPaused = false;
        FAbort = false;
        if (FileExistsForm) FileExistsForm->cbSameSelection->SetChecked(false);

        FProgressUnit = ProgressUnitFor(FFoundBytes);

        bool refused = false;
        if (!FStopSearch) {
            AllProgressBar->SetMax(ClampToBar(FFoundBytes / FProgressUnit));
            if (Copies(op)) refused = !AskFreeSpace();
        }

        if (refused) {
            AppendLog("\r\nUser abort!");
        } else {
            FStartTick = timeGetTime();
            AppendLog("\r\nStarting Time " + DateTimeToStr(Now()));
            RunOperation(op);
            // A window that is closing leaves the source folders as they are.
            if (RemovesSources(op) && !FClosing) RemoveSourceFolders();
            if (FAbort) AppendLog("\r\nUser abort!");
            AppendLog("\r\nEnding Time " + DateTimeToStr(Now()));
        }
    } catch (...) {
        bbCancelClick(bbCancel);  // the window goes back to idle before the error is shown
        throw;
    }

    bbCancelClick(bbCancel);
}

bool TQuorCopyPasteWin::PumpDue() {
    const DWORD now = GetTickCount();
    if (now - FPumpTick < kPumpPaceMs) return false;
    FPumpTick = now;
    return true;
}

void TQuorCopyPasteWin::bbPauseClick(TObject*) {
    FPaused = !FPaused;
    SyncCopyPool();  // the copies in flight wait between two chunks, or go on
    if (FPaused) {
        bbPause->SetCaption("Go On");
        if (FCurrentAnimation) FCurrentAnimation->SetActive(false);
        TurnOffRememberedAnswers();
    } else {
        bbPause->SetCaption("Pause");
        if (FCurrentAnimation) FCurrentAnimation->SetActive(true);
    }
}

void TQuorCopyPasteWin::ReclickBeginButtonTimer(TObject*) {
    // The stopped search is still unwinding, or the sources' search has yet to run.
    if (SearchRuns() || SearchTimer->Enabled()) return;
    ReclickBeginButton->SetEnabled(false);
    if (RunIsActive()) return;
    bbBeginClick(bbBegin);
}

void TQuorCopyPasteWin::ParamTimer4Timer(TObject*) {
    ParamTimer4->SetEnabled(false);
    BitBtn1Click(BitBtn1);
}

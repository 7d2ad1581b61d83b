// Construction of the main window: the history files, the drop target, the command-line words, and
// the creation handler that brings the window up before the message loop runs.
#include "Mainfrm.h"

#include "Copypool.h"
#include "Existsform.h"
#include "Folderexists.h"
#include "WindowProcs.h"

#include <shellapi.h>

#include <string>
#include <vector>

TQuorCopyPasteWin* QuorCopyPasteWin = nullptr;
std::function<std::string()> StartArgumentHook;

namespace {

// A history list keeps its newest entries up to this many when the program starts.
constexpr size_t kHistoryLimit = 128;

std::string ProgramFolder() { return ExtractFilePath(ParamStr(0)); }

std::string StartArgument() { return StartArgumentHook ? StartArgumentHook() : ParamStr(1); }

// The lines of a history file into a drop-down list; a missing file leaves the list as it is.
void LoadHistory(TComboBox* box, const std::string& file) {
    if (!FileExists(file)) return;
    TStringList lines;
    lines.LoadFromFile(file);
    box->SetItems(std::vector<std::string>(lines.begin(), lines.end()));
}

// Cuts a list that has grown past the limit and writes what is kept; a shorter list is not written.
void CutHistory(TComboBox* box, const std::string& file) {
    std::vector<std::string> items = box->Items();
    if (items.size() <= kHistoryLimit) return;
    items.resize(kHistoryLimit);
    box->SetItems(items);
    TStringList lines;
    for (const std::string& item : items) lines.Add(item);
    lines.SaveToFile(file);
}

// A file of our own beside the program plays instead of the system's animation.
void ChooseAnimation(TAnimate* control, const std::string& file, TCommonAVI fallback) {
    if (FileExists(file))
        control->SetFileName(file);
    else
        control->SetCommonAVI(fallback);
}

}  // namespace

TQuorCopyPasteWin::TQuorCopyPasteWin(TComponent* AOwner) : TForm(AOwner, "TQuorCopyPasteWin") {
    CreateControls();

    FMasks = new TStringList;
    FClipFiles = new TStringList;
    try {
        const std::string folder = ProgramFolder();
        FNameFilterFile = folder + "NameFilter.dat";
        FHistoryFile = folder + "HistoryPath.dat";
        LoadHistory(cbFName, FNameFilterFile);
        LoadHistory(cbPath, FHistoryFile);
        CutHistory(cbFName, FNameFilterFile);
        CutHistory(cbPath, FHistoryFile);

        // The sections are stacked as the creation handler stacks them before their windows are
        // made, so that each window is made where it stays: stacked after, a hundred windows move.
        StackSections();
        // Creates the window (and so joins the clipboard viewer chain) if it does not exist yet.
        DragAcceptFiles(Handle(), TRUE);

        const std::string argument = StartArgument();
        if (!argument.empty() && argument != "new_window") {
            // The trees start at the folder of what the argument names, relative or not.
            std::string full;
            const bool names = FullPathOf(argument, full) && (FileExists(full) || DirectoryExists(full));
            FBrowseStartPath = ExtractFilePath(names ? full : argument);
            OfferIncomingPath(argument);  // a text the list refuses is dropped without a word
            ParamTimer4->SetEnabled(true);
        }
        if (argument == "startup") {
            if (Application) Application->ShowMainForm = false;
            try {
                TrayIcon1->SetVisible(true);
            } catch (const std::exception&) {
                // Without the icon the program still runs; it shows itself on the next start.
            }
        }
    } catch (...) {
        if (HandleAllocated()) DestroyWnd();
        delete FMasks;
        delete FClipFiles;
        FMasks = FClipFiles = nullptr;
        throw;
    }

    // The creation handler runs now; an error in it is shown and ends it at that step, and the
    // window lives on.
    CallGuarded([this] { DoCreate(); });
}

void TQuorCopyPasteWin::StackSections() {
    // The progress section stays open and takes the room the folded sections leave. The sections
    // are stacked once, when all of them have their titles and heights.
    TAlignLock stackOnce(*ScrollBox2);
    ProgressPanel->SetAlign(alClient);
    RefreshSectionTitles(-1);
    for (int i = 0; i < FSectionCount; ++i) FSectionPanels[i]->SetHeight(FSectionLabels[i]->Height());
}

TQuorCopyPasteWin::~TQuorCopyPasteWin() {
    // Workers still copying (a walk that never unwound) are stopped and joined before anything goes.
    FPool.reset();
    // The window goes first, while the object is whole: its procedure leaves the clipboard chain.
    if (HandleAllocated()) DestroyWnd();
    if (FileExistsForm && FileExistsForm->Owner() == this) FileExistsForm = nullptr;
    if (FolderExistsForm && FolderExistsForm->Owner() == this) FolderExistsForm = nullptr;
    if (QuorCopyPasteWin == this) QuorCopyPasteWin = nullptr;
    delete FMasks;
    delete FClipFiles;
}

void TQuorCopyPasteWin::FormCreate(TObject*) {
    const std::string folder = ProgramFolder();
    ChooseAnimation(aniSearch, folder + "a1.avi", aviFindFile);
    ChooseAnimation(aniSearch2, folder + "a1.avi", aviFindFile);
    ChooseAnimation(aniDelete, folder + "a2.avi", aviDeleteFile);
    ChooseAnimation(aniTrash, folder + "a3.avi", aviRecycleFile);
    ChooseAnimation(aniCopy, folder + "a0.avi", aviCopyFile);

    if (Application) {
        Application->HintPause = 100;
        Application->HintHidePause = 10000;
        Application->HintColor = clSkyBlue;
        Application->HintWindow();  // the tooltip takes them now, before any hint is set again
    }

    FCurrentAnimation = aniCopy;
    ScrollBox2->SetDoubleBuffered(true);

    FileExistsForm = new TFileExistsForm(this);
    FolderExistsForm = new TFolderExistsForm(this);

    // Stacked again as the window stands now: a source from the start argument changes a title, and
    // the windows may have changed heights that the stack was made with (nothing moves otherwise).
    StackSections();

    ReadSettings();

    Timer1->SetEnabled(true);
    Timer2->SetEnabled(true);
}

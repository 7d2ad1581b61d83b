// The notification-area icon and its menu, the closing of the main window (which ends the program),
// and the links of the "About" page with the help lookup.
#include "Mainfrm.h"

#include "Existsform.h"
#include "Folderexists.h"
#include "Newfolder.h"

#include <shellapi.h>

#include <string>

std::function<void(const std::string& target)> ShellOpenHook;

namespace {

// Help files beside the program, in the order they are looked for.
const char* const kHelpFiles[] = {"help.chm", "help.hlp", "help.htm", "help.html", "help.txt"};
const char kMailSubject[] = "?subject=Question About Tessel [software]";

// Opens a file or an address with the shell's "open", shown normally; the result is not looked at.
void ShellOpen(const std::string& target) {
    if (ShellOpenHook) {
        ShellOpenHook(target);
        return;
    }
    ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace

void TQuorCopyPasteWin::FormShow(TObject*) {
    try {
        TrayIcon1->SetVisible(true);
    } catch (const std::exception&) {
        // The icon is there already, or the notification area refuses it: nothing to do.
    }
}

void TQuorCopyPasteWin::TrayIcon1MouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    Show();
    if (!Application) return;
    Application->Restore();
    Application->RestoreTopMosts();
    Application->RestoreTopMosts();
    Application->BringToFront();
}

void TQuorCopyPasteWin::Exit1Click(TObject*) {
    Hide();
    Close();
}

void TQuorCopyPasteWin::FormClose(TObject*, TCloseAction&) {
    StopForClose();
    // The destination's and then the source's browse dialog end, and their pending browse calls
    // return; the program then ends as the main window closes.
    CloseBrowseDialogs();
}

void TQuorCopyPasteWin::StopForClose() {
    // Whatever is under way ends with the window. The run and the search stop at their next look at
    // their flags: a copy in flight is cancelled (which removes its partial file), a paused run lets
    // go, a question that is up is answered "Skip", and nothing more is written once the walk has
    // unwound. No timer starts anything new.
    FClosing = true;
    if (SearchRuns()) FStopSearch = true;
    FPaused = false;
    FAbort = true;
    SyncCopyPool();
    for (TTimer* timer : {SearchTimer, ReclickBeginButton, ParamTimer4, SysClipTimer, Timer1, Timer2})
        timer->SetEnabled(false);
    FSearchAhead.reset();  // no search comes for it now
    TCustomForm* const questions[] = {FileExistsForm, FolderExistsForm, NewDir};
    for (TCustomForm* question : questions)
        if (question && question->Visible()) question->Close();
}

void TQuorCopyPasteWin::Label8Click(TObject*) { ShellOpen(Label8->Caption()); }

void TQuorCopyPasteWin::Label9Click(TObject*) { ShellOpen("mailto:" + Label9->Caption() + kMailSubject); }

void TQuorCopyPasteWin::Label11Click(TObject*) {
    const std::string folder = ExtractFilePath(ParamStr(0));
    std::string target = Label8->Caption();  // the product's web page, when there is no help file
    for (const char* name : kHelpFiles) {
        if (FileExists(folder + name)) {
            target = folder + name;
            break;
        }
    }
    ShellOpen(target);
}

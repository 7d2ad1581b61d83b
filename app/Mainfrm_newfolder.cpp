// "New Folder" and "Rename" of the destination section: both act on the destination text of cbPath
// and ask for the name in the TNewDir dialog, which lives only while its button is handled.
#include "Mainfrm.h"

#include "Newfolder.h"

#include <string>

namespace {

// Creates the dialog as the global NewDir and frees it when the handler is done, whatever happens.
class NewDirDialog {
public:
    explicit NewDirDialog(TComponent* owner) { NewDir = new TNewDir(owner); }
    ~NewDirDialog() {
        delete NewDir;
        NewDir = nullptr;
    }
    NewDirDialog(const NewDirDialog&) = delete;
    NewDirDialog& operator=(const NewDirDialog&) = delete;
    TNewDir* operator->() const { return NewDir; }
};

// Fills the dialog, brings its path line and "Ok" up to date and shows it; true for "Ok".
bool AskFolderName(const NewDirDialog& dialog, const std::string& base, const std::string& name) {
    dialog->FBasePath = base;
    dialog->edFolderName->SetText(name);
    dialog->edFolderNameChange(dialog->edFolderName);
    return dialog->ShowModal() == mrOk;
}

// Made only when a folder stands there afterwards: a device name (nul, con, ...) is "created"
// without one.
bool MakeFolder(const std::string& path) {
    try {
        return ForceDirectories(path) && DirectoryExists(path);
    } catch (...) {
        return false;
    }
}

}  // namespace

void TQuorCopyPasteWin::BitBtn2Click(TObject*) {
    std::string base = cbPath->Text();
    if (base.empty() || base.back() != '\\') {
        base += '\\';
        SetDestText(base);
    }

    // The first of "New Folder", "New Folder (1)", ... under which no folder exists.
    std::string name = "New Folder";
    for (int n = 1; DirectoryExists(base + name); ++n) name = "New Folder (" + IntToStr(n) + ")";

    NewDirDialog dialog(this);
    if (!AskFolderName(dialog, base, name)) return;

    const std::string path = base + dialog->edFolderName->Text();
    if (!MakeFolder(path)) {
        ShowMessage("Failed to create new folder:\n" + path);
        return;
    }
    SetDestText(path);
    // Through the shell to another name and back, so that the shell's views learn of the folder.
    ShellRenamePath(Handle(), path, path + "1");
    ShellRenamePath(Handle(), path + "1", path);
    SelectNewDestFolder(path);
}

void TQuorCopyPasteWin::BitBtn4Click(TObject*) {
    std::string old = cbPath->Text();
    if (!old.empty() && old.back() == '\\') old.pop_back();
    const std::string name = ExtractFileName(old);
    const std::string base = ExtractFilePath(old);
    // A drive root, a bare name or an empty text has no folder above it to rename in.
    if (base.empty() || base.back() != '\\') return;
    // Only a folder is renamed: a file of that name (or nothing there) is refused before anything is.
    const std::string refused = "Failed to rename the folder\n" + old;
    if (!DirectoryExists(old)) {
        ShowMessage(refused);
        return;
    }

    NewDirDialog dialog(this);
    if (!AskFolderName(dialog, base, name)) return;
    if (!DirectoryExists(old)) {  // it may have changed while the dialog was up
        ShowMessage(refused);
        return;
    }

    const std::string renamed = base + dialog->edFolderName->Text();
    ShellRenamePath(Handle(), old, renamed);
    if (DirectoryExists(renamed))
        SetDestText(renamed);
    else
        ShowMessage(refused);
}

/*
 * Builds the folder-name dialog in code and keeps its Ok button in step with the typed name. The
 * form holds a client-filling panel with a prompt, the name edit, a word-wrapped path label and
 * the two buttons. Every change of the name joins it to FBasePath and shows either the result or a
 * red warning, enabling Ok only when no folder stands there. Refused characters are dropped as
 * they are typed, and Enter and Escape, seen form-wide on key up, act as the two buttons;
 * ShellRenamePath, apart from the dialog, renames a path through the shell.
 */
#include "Newfolder.h"

#include <shellapi.h>

#include <cstring>

TNewDir* NewDir = nullptr;

namespace {

// Characters a folder name cannot hold; typing one of them is ignored.
constexpr char kRefusedChars[] = "\\/:*?|><\"";

// The shell reads each path up to two zero bytes, in a buffer of this size.
constexpr size_t kShellPathBuffer = 1024;

template <class T>
T* Place(TNewDir* form, TWinControl* parent, const char* name, int left, int top, int width, int height) {
    auto* control = new T(form);
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

}  // namespace

TNewDir::TNewDir(TComponent* AOwner) : TForm(AOwner, "TNewDir") {
    SetName("NewDir");
    SetCaption("Input New Folder Name");
    SetBorderStyle(bsDialog);
    SetBorderIcons(0);
    SetPosition(poScreenCenter);
    SetColor(clBtnFace);
    Font().SetName("MS Sans Serif");
    Font().SetSize(8);
    SetBounds(0, 0, 512, 190);
    KeyPreview = true;

    Panel1 = Place<TPanel>(this, this, "Panel1", 0, 0, ClientWidth(), ClientHeight());
    Panel1->SetBevelOuter(bvNone);
    Panel1->SetCaption("");
    Panel1->SetAlign(alClient);

    Label1 = Place<TLabel>(this, Panel1, "Label1", 16, 24, 169, 13);
    Label1->SetCaption("Please input the new fodlder name:");

    edFolderName = Place<TEdit>(this, Panel1, "edFolderName", 16, 40, 473, 21);
    edFolderName->SetText("New Folder");
    edFolderName->SetTabStop(true);
    edFolderName->SetTabOrder(0);

    Panel2 = Place<TPanel>(this, Panel1, "Panel2", 16, 64, 473, 57);
    Panel2->SetBevelOuter(bvNone);
    Panel2->SetCaption("");

    pathlabel = Place<TLabel>(this, Panel2, "pathlabel", 0, 0, 473, 57);
    pathlabel->SetAutoSize(false);
    pathlabel->SetWordWrap(true);
    pathlabel->SetAlign(alClient);
    pathlabel->SetCaption("Path");

    BitBtn1 = Place<TButton>(this, Panel1, "BitBtn1", 328, 120, 75, 25);
    BitBtn1->SetCaption("Ok");
    BitBtn1->SetTabStop(true);
    BitBtn1->SetTabOrder(1);
    BitBtn2 = Place<TButton>(this, Panel1, "BitBtn2", 408, 120, 75, 25);
    BitBtn2->SetCaption("Cancel");
    BitBtn2->SetTabStop(true);
    BitBtn2->SetTabOrder(2);

    // The events are bound once the stored texts are in, as the stored form is loaded before them.
    edFolderName->OnChange = [this](TObject* s) { edFolderNameChange(s); };
    edFolderName->OnKeyPress = [this](TObject* s, char& k) { edFolderNameKeyPress(s, k); };
    BitBtn1->OnClick = [this](TObject* s) { BitBtn1Click(s); };
    BitBtn2->OnClick = [this](TObject* s) { BitBtn2Click(s); };
    OnKeyUp = [this](TObject* s, WORD& k, TShiftState sh) { FormKeyUp(s, k, sh); };
    SetActiveControl(edFolderName);

    // Empty until the caller sets it; pathlabel shows "Path" until the name first changes, as only
    // the change handler fills it.
    FBasePath.clear();
    DoCreate();
}

void TNewDir::edFolderNameChange(TObject*) {
    // With FBasePath "C:\Data\" and the name "New Folder" this checks "C:\Data\New Folder"; an
    // empty name checks the base folder itself, so Ok goes off whenever that folder exists.
    const std::string full = FBasePath + edFolderName->Text();
    if (DirectoryExists(full)) {
        pathlabel->SetCaption("Folder already exists\n" + full + "\nPlease input another name.");
        pathlabel->Font().SetColor(clRed);
        BitBtn1->SetEnabled(false);
    } else {
        pathlabel->SetCaption("New Folder Path\n" + full);
        pathlabel->Font().SetColor(clBlack);
        BitBtn1->SetEnabled(true);
    }
}

void TNewDir::edFolderNameKeyPress(TObject*, char& Key) {
    // Setting Key to zero swallows the keystroke; the zero test comes first because strchr also
    // matches the string's terminating zero.
    if (Key != '\0' && std::strchr(kRefusedChars, Key)) Key = '\0';
}

void TNewDir::FormKeyUp(TObject*, WORD& Key, TShiftState) {
    if (Key == VK_RETURN) {
        // Enter confirms only while Ok is enabled, so a taken name cannot be accepted from the
        // keyboard either.
        if (BitBtn1->Enabled()) BitBtn1Click(BitBtn1);
    } else if (Key == VK_ESCAPE) {
        BitBtn2Click(BitBtn2);
    }
}

void TNewDir::BitBtn1Click(TObject*) { SetModalResult(mrOk); }

void TNewDir::BitBtn2Click(TObject*) { SetModalResult(mrCancel); }

bool ShellRenamePath(HWND window, const std::string& from, const std::string& to) {
    try {
        // Each path must leave room for the two zero bytes that end it.
        if (from.size() > kShellPathBuffer - 2 || to.size() > kShellPathBuffer - 2) return false;
        // Zero-filled, so the bytes after each copied path already form the double zero the shell
        // reads up to.
        char source[kShellPathBuffer] = {};
        char target[kShellPathBuffer] = {};
        std::memcpy(source, from.data(), from.size());
        std::memcpy(target, to.data(), to.size());

        SHFILEOPSTRUCTA request{};
        request.hwnd = window;
        request.wFunc = FO_RENAME;
        request.pFrom = source;
        request.pTo = target;
        request.fFlags = FOF_SILENT | FOF_NOCONFIRMATION;
        return SHFileOperationA(&request) == 0;
    } catch (...) {
        return false;
    }
}

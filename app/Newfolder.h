// The small dialog that asks for a folder name, for "New Folder" and "Rename" of the destination
// section: it shows the full path the name gives and refuses a name under which a folder exists.
#pragma once

#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

#include <string>

class TNewDir : public TForm {
public:
    explicit TNewDir(TComponent* AOwner);

    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* edFolderName = nullptr;
    TPanel* Panel2 = nullptr;
    TLabel* pathlabel = nullptr;  // the path the name gives, or the warning that it is taken
    TButton* BitBtn1 = nullptr;   // "Ok"
    TButton* BitBtn2 = nullptr;   // "Cancel"

    // The folder, ending with a backslash, to which the typed name is appended; set by the caller.
    std::string FBasePath;

    void edFolderNameChange(TObject* Sender);
    void edFolderNameKeyPress(TObject* Sender, char& Key);
    void FormKeyUp(TObject* Sender, WORD& Key, TShiftState Shift);
    void BitBtn1Click(TObject* Sender);
    void BitBtn2Click(TObject* Sender);
};

// The dialog while one of the two buttons uses it; none otherwise.
extern TNewDir* NewDir;

// Renames a file or folder through the shell (no progress window, no question; the shell's own error
// message shows). True when the shell reports success. A path longer than 1022 characters is refused.
bool ShellRenamePath(HWND window, const std::string& from, const std::string& to);

// The question asked when a file that a Copy or Cut run is about to create already exists: four
// answers, a box that lets the answer stand for the following files, and the side Auto Rename renames.
#pragma once

#include "Buttons.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"

// The answers of both conflict dialogs: their modal results, and what the Tag of cbSameSelection keeps.
// Any other value (a Tag no button has set yet is 0; a dialog closed by the window manager gives 2)
// is taken as Skip by the code that asks.
constexpr int AnswerOverwrite = 1;  // "Replace" in the folder dialog
constexpr int AnswerSkip = 2;
constexpr int AnswerUpdate = 3;
constexpr int AnswerAutoRename = 4;

class TFileExistsForm : public TForm {
public:
    explicit TFileExistsForm(TComponent* AOwner);

    TLabel* Label1 = nullptr;         // the fixed prompt
    TLabel* FileLabel = nullptr;      // the path of the existing file
    TLabel* CompInfoLabel = nullptr;  // sizes and modification times of the two files
    TPanel* Panel1 = nullptr;         // the button strip
    TBitBtn* BitBtn1 = nullptr;       // "Overwrite"
    TBitBtn* BitBtn2 = nullptr;       // "Skip"
    TBitBtn* BitBtn3 = nullptr;       // "Update"
    TBitBtn* Rename = nullptr;        // "Auto Rename"; a right click opens PopupMenu1
    TCheckBox* cbSameSelection = nullptr;  // on: its Tag answers every further file without asking
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* RenameNewFile1 = nullptr;  // ticked: Auto Rename names the incoming file
    TMenuItem* RenameOldFile1 = nullptr;  // the other radio item; only RenameNewFile1 is read

    void BitBtn1Click(TObject* Sender);
    void BitBtn2Click(TObject* Sender);
    void BitBtn3Click(TObject* Sender);
    void RenameClick(TObject* Sender);
    void RenameNewFile1Click(TObject* Sender);
    void RenameOldFile1Click(TObject* Sender);
    void RenameMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormShow(TObject* Sender);

private:
    void Answer(int code);
};

extern TFileExistsForm* FileExistsForm;

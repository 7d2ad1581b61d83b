// The question asked when a subfolder that a Copy or Cut run is about to create already exists: four
// answers, a box that lets the answer stand for the following folders, and the side Auto Rename renames.
#pragma once

#include "Buttons.h"
#include "Existsform.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"

// The folder dialog answers with the codes of Existsform.h; its first one is called Replace.
constexpr int AnswerReplace = AnswerOverwrite;

class TFolderExistsForm : public TForm {
public:
    explicit TFolderExistsForm(TComponent* AOwner);

    TLabel* Label1 = nullptr;         // the fixed prompt
    TLabel* FileLabel = nullptr;      // the path of the existing folder
    TLabel* CompInfoLabel = nullptr;  // the comparison text (the folder walk writes an empty one)
    TPanel* Panel1 = nullptr;         // the button strip
    TBitBtn* BitBtn1 = nullptr;       // "Replace"
    TBitBtn* BitBtn2 = nullptr;       // "Skip"
    TBitBtn* BitBtn3 = nullptr;       // "Update": walk into the existing folder
    TBitBtn* Rename = nullptr;        // "Auto Rename"; a right click opens PopupMenu1
    TCheckBox* cbSameSelection = nullptr;  // on: its Tag answers every further folder without asking
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* RenameNewFile1 = nullptr;  // ticked: Auto Rename names the incoming folder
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

extern TFolderExistsForm* FolderExistsForm;

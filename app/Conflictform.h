// What the two conflict dialogs share (the question asked when a file or a subfolder that a Copy or Cut
// run is about to create already exists): a prompt, the path, a comparison text, four answers on a strip,
// a box that lets the answer stand for the following items, and the side Auto Rename renames.
// Existsform.h and Folderexists.h give each its own class, texts, sizes and colours.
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

// What one conflict dialog has of its own.
struct TConflictFormLayout {
    // One answer button: BitBtn1, BitBtn2, BitBtn3 or Rename, told by the answer it gives.
    struct Button {
        int code;  // AnswerOverwrite ... AnswerAutoRename
        const char* caption;
        int left;
        const char* picture;  // the 24 by 24 picture above the caption (a resource name)
    };

    const char* className;  // the window class
    const char* name;
    const char* caption;
    TFormStyle formStyle;
    int borderWidth;  // free space inside the frame round the controls
    TColor color;     // of the form and of the button strip
    int clientWidth;
    int clientHeight;
    const char* prompt;  // the caption of Label1
    bool wrapCompInfo;   // whether CompInfoLabel breaks its lines
    int compInfoHeight;
    int stripHeight;         // Panel1, along the bottom
    int buttonTop;           // in the strip
    Button buttons[4];       // in tab order; the first has the focus the first time the dialog shows
    const char* boxCaption;  // cbSameSelection, in the strip below the buttons
    int boxTop;
    int boxWidth;
};

class TConflictForm : public TForm {
public:
    TLabel* Label1 = nullptr;              // the fixed prompt
    TLabel* FileLabel = nullptr;           // the path of the existing file or folder
    TLabel* CompInfoLabel = nullptr;       // the comparison text: sizes and times of two files, empty for folders
    TPanel* Panel1 = nullptr;              // the button strip
    TBitBtn* BitBtn1 = nullptr;            // "Overwrite" ("Replace" for a folder)
    TBitBtn* BitBtn2 = nullptr;            // "Skip"
    TBitBtn* BitBtn3 = nullptr;            // "Update"; for a folder: walk into the existing one
    TBitBtn* Rename = nullptr;             // "Auto Rename"; a right click opens PopupMenu1
    TCheckBox* cbSameSelection = nullptr;  // on: its Tag answers every further item without asking
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* RenameNewFile1 = nullptr;  // ticked: Auto Rename names the incoming item
    TMenuItem* RenameOldFile1 = nullptr;  // the other radio item; only RenameNewFile1 is read

    void BitBtn1Click(TObject* Sender);
    void BitBtn2Click(TObject* Sender);
    void BitBtn3Click(TObject* Sender);
    void RenameClick(TObject* Sender);
    void RenameNewFile1Click(TObject* Sender);
    void RenameOldFile1Click(TObject* Sender);
    void RenameMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormShow(TObject* Sender);

protected:
    TConflictForm(TComponent* AOwner, const TConflictFormLayout& layout);

private:
    TBitBtn* AddAnswerButton(const TConflictFormLayout::Button& button, int top);
    void Answer(int code);

    TBitBtn* firstAnswer_ = nullptr;  // the first button in the tab order
};

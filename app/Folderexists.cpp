#include "Folderexists.h"

TFolderExistsForm* FolderExistsForm = nullptr;

namespace {

constexpr TColor kPaleBlue = 0xFFDDDD;  // red DD, green DD, blue FF

TBitBtn* AddAnswerButton(TFolderExistsForm* form, TPanel* strip, const char* name, const char* caption, int left)
{
    auto* button = new TBitBtn(form);
    button->SetName(name);
    button->SetParent(strip);
    button->SetCaption(caption);
    button->SetBounds(left, 14, 75, 60);
    button->Layout = blGlyphTop;
    return button;
}

}  // namespace

TFolderExistsForm::TFolderExistsForm(TComponent* AOwner) : TForm(AOwner, "TFolderExistsForm")
{
    SetName("FolderExistsForm");
    SetCaption("Folder already exists ");
    SetBorderStyle(bsSingle);
    SetBorderIcons(0);
    SetPosition(poScreenCenter);
    SetColor(kPaleBlue);
    Font().SetName("MS Sans Serif");
    Font().SetSize(8);
    SetClientWidth(560);
    SetClientHeight(177);

    Label1 = new TLabel(this);
    Label1->SetName("Label1");
    Label1->SetParent(this);
    Label1->SetAutoSize(false);
    Label1->SetBounds(0, 0, ClientWidth(), 13);
    Label1->SetAlign(alTop);
    Label1->SetTransparent(true);
    Label1->SetCaption("The same named folder already exists. Select the operation for it.");

    FileLabel = new TLabel(this);
    FileLabel->SetName("FileLabel");
    FileLabel->SetParent(this);
    FileLabel->SetAutoSize(false);
    FileLabel->SetBounds(0, 13, ClientWidth(), 13);
    FileLabel->SetAlign(alTop);
    FileLabel->SetTransparent(true);

    CompInfoLabel = new TLabel(this);
    CompInfoLabel->SetName("CompInfoLabel");
    CompInfoLabel->SetParent(this);
    CompInfoLabel->SetAutoSize(false);
    CompInfoLabel->SetTransparent(true);
    CompInfoLabel->SetBounds(0, 26, 560, 46);
    CompInfoLabel->SetAlign(alClient);

    Panel1 = new TPanel(this);
    Panel1->SetName("Panel1");
    Panel1->SetParent(this);
    Panel1->SetBevelOuter(bvNone);
    Panel1->SetCaption("");
    Panel1->SetColor(kPaleBlue);
    Panel1->SetBounds(0, 72, 560, 105);
    Panel1->SetAlign(alBottom);

    // Tab order: Update, Replace, Skip, Auto Rename, then the box.
    BitBtn3 = AddAnswerButton(this, Panel1, "BitBtn3", "Update", 13);
    BitBtn1 = AddAnswerButton(this, Panel1, "BitBtn1", "Replace", 104);
    BitBtn2 = AddAnswerButton(this, Panel1, "BitBtn2", "Skip", 200);
    Rename = AddAnswerButton(this, Panel1, "Rename", "Auto Rename", 301);
    BitBtn1->OnClick = [this](TObject* s) { BitBtn1Click(s); };
    BitBtn2->OnClick = [this](TObject* s) { BitBtn2Click(s); };
    BitBtn3->OnClick = [this](TObject* s) { BitBtn3Click(s); };
    Rename->OnClick = [this](TObject* s) { RenameClick(s); };
    Rename->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        RenameMouseUp(s, b, sh, x, y);
    };

    cbSameSelection = new TCheckBox(this);
    cbSameSelection->SetName("cbSameSelection");
    cbSameSelection->SetParent(Panel1);
    cbSameSelection->SetCaption("Use same selection  for other folder");
    cbSameSelection->SetBounds(16, 80, 273, 17);

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName("PopupMenu1");
    RenameNewFile1 = PopupMenu1->AddItem("RenameNewFile1", "Rename New File");
    RenameNewFile1->RadioItem = true;
    RenameNewFile1->GroupIndex = 1;
    RenameNewFile1->SetChecked(true);
    RenameNewFile1->OnClick = [this](TObject* s) { RenameNewFile1Click(s); };
    RenameOldFile1 = PopupMenu1->AddItem("RenameOldFile1", "Rename Old File");
    RenameOldFile1->RadioItem = true;
    RenameOldFile1->GroupIndex = 1;
    RenameOldFile1->OnClick = [this](TObject* s) { RenameOldFile1Click(s); };

    OnShow = [this](TObject* s) { FormShow(s); };
    DoCreate();
}

void TFolderExistsForm::Answer(int code)
{
    cbSameSelection->Tag = code;
    SetModalResult(code);
}

void TFolderExistsForm::BitBtn1Click(TObject*) { Answer(AnswerReplace); }
void TFolderExistsForm::BitBtn2Click(TObject*) { Answer(AnswerSkip); }
void TFolderExistsForm::BitBtn3Click(TObject*) { Answer(AnswerUpdate); }
void TFolderExistsForm::RenameClick(TObject*) { Answer(AnswerAutoRename); }

// Each item flips its own mark; ticking one unticks the other, unticking the ticked one leaves both
// unticked, which means "Rename Old File".
void TFolderExistsForm::RenameNewFile1Click(TObject*) { RenameNewFile1->SetChecked(!RenameNewFile1->Checked); }
void TFolderExistsForm::RenameOldFile1Click(TObject*) { RenameOldFile1->SetChecked(!RenameOldFile1->Checked); }

void TFolderExistsForm::RenameMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y)
{
    if (Button != mbRight) return;
    const TPoint at = Rename->ClientToScreen(TPoint{X, Y});
    PopupMenu1->Popup(at.X, at.Y);
}

// The first time, the first answer in the tab order ("Update") has the focus; later the control that
// had it when the dialog was answered, the button pressed last.
void TFolderExistsForm::FormShow(TObject*)
{
    TControl* target = ActiveControl();
    if (target == nullptr || !target->CanFocus()) target = BitBtn3;
    target->SetFocus();
}

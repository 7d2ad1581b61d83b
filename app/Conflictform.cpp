/*
 * Builds the dialog that both conflict forms share from a TConflictFormLayout: a prompt, a path
 * line and a comparison text across the top, then a bottom strip holding four answer buttons and a
 * checkbox. Each button is tied to its member and its click handler through kAnswerSlots, looked
 * up by its answer code. A click stores the code in the checkbox's Tag and uses it as the modal
 * result. A right click on Rename opens a two-item radio menu, and FormShow chooses which control
 * gets the focus.
 */
#include "Conflictform.h"

namespace {

// Each answer's button: its component name, its member and the handler its click runs.
struct AnswerSlot {
    const char* name;
    TBitBtn* TConflictForm::*button;
    void (TConflictForm::*click)(TObject*);
};

// In the order of their codes, from AnswerOverwrite.
const AnswerSlot kAnswerSlots[] = {
    {"BitBtn1", &TConflictForm::BitBtn1, &TConflictForm::BitBtn1Click},
    {"BitBtn2", &TConflictForm::BitBtn2, &TConflictForm::BitBtn2Click},
    {"BitBtn3", &TConflictForm::BitBtn3, &TConflictForm::BitBtn3Click},
    {"Rename", &TConflictForm::Rename, &TConflictForm::RenameClick},
};

// Codes 1 to 4 map to indexes 0 to 3. For example, AnswerUpdate (3) gives index 2, which is
// BitBtn3.
const AnswerSlot& SlotOf(int code) { return kAnswerSlots[code - AnswerOverwrite]; }

// One prompt line across the top of the form.
TLabel* AddTopLabel(TCustomForm* form, const char* name, int top) {
    auto* label = new TLabel(form);
    label->SetName(name);
    label->SetParent(form);
    label->SetAutoSize(false);
    // The height of 13 stacks the two labels at tops 0 and 13, with alTop keeping them in that
    // order.
    label->SetBounds(0, top, form->ClientWidth(), 13);
    label->SetAlign(alTop);
    label->SetTransparent(true);
    return label;
}

}  // namespace

TConflictForm::TConflictForm(TComponent* AOwner, const TConflictFormLayout& layout) : TForm(AOwner, layout.className) {
    SetName(layout.name);
    SetCaption(layout.caption);
    SetBorderStyle(bsSingle);
    SetBorderIcons(0);
    SetPosition(poScreenCenter);
    SetFormStyle(layout.formStyle);
    SetBorderWidth(layout.borderWidth);
    SetColor(layout.color);
    Font().SetName("MS Sans Serif");
    Font().SetSize(8);
    // The client size must be set before AddTopLabel runs, because AddTopLabel reads ClientWidth
    // for the label widths.
    SetClientWidth(layout.clientWidth);
    SetClientHeight(layout.clientHeight);

    Label1 = AddTopLabel(this, "Label1", 0);
    Label1->SetCaption(layout.prompt);
    FileLabel = AddTopLabel(this, "FileLabel", 13);

    CompInfoLabel = new TLabel(this);
    CompInfoLabel->SetName("CompInfoLabel");
    CompInfoLabel->SetParent(this);
    CompInfoLabel->SetAutoSize(false);
    CompInfoLabel->SetWordWrap(layout.wrapCompInfo);
    CompInfoLabel->SetTransparent(true);
    // Top 26 is just below the two 13-pixel labels, and alClient fills the space between them and
    // the strip.
    CompInfoLabel->SetBounds(0, 26, layout.clientWidth, layout.compInfoHeight);
    CompInfoLabel->SetAlign(alClient);

    Panel1 = new TPanel(this);
    Panel1->SetName("Panel1");
    Panel1->SetParent(this);
    Panel1->SetBevelOuter(bvNone);
    Panel1->SetCaption("");
    Panel1->SetColor(layout.color);
    // The strip's top is the client height minus the strip height. For the file dialog that is 172
    // - 92 = 80.
    Panel1->SetBounds(0, layout.clientHeight - layout.stripHeight, layout.clientWidth, layout.stripHeight);
    Panel1->SetAlign(alBottom);

    // Made in tab order, the box last.
    for (const TConflictFormLayout::Button& button : layout.buttons) {
        TBitBtn* made = AddAnswerButton(button, layout.buttonTop);
        // The first button in the layout's order becomes the fallback focus for FormShow.
        if (firstAnswer_ == nullptr) firstAnswer_ = made;
    }
    // Rename is only set once a layout button with AnswerAutoRename has gone through
    // AddAnswerButton.
    Rename->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        RenameMouseUp(s, b, sh, x, y);
    };

    cbSameSelection = new TCheckBox(this);
    cbSameSelection->SetName("cbSameSelection");
    cbSameSelection->SetParent(Panel1);
    cbSameSelection->SetCaption(layout.boxCaption);
    cbSameSelection->SetBounds(16, layout.boxTop, layout.boxWidth, 17);

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName("PopupMenu1");
    RenameNewFile1 = PopupMenu1->AddItem("RenameNewFile1", "Rename New File");
    RenameNewFile1->RadioItem = true;
    RenameNewFile1->GroupIndex = 1;
    // The menu starts on "Rename New File", which is the state that Auto Rename reads.
    RenameNewFile1->SetChecked(true);
    RenameNewFile1->OnClick = [this](TObject* s) { RenameNewFile1Click(s); };
    RenameOldFile1 = PopupMenu1->AddItem("RenameOldFile1", "Rename Old File");
    RenameOldFile1->RadioItem = true;
    RenameOldFile1->GroupIndex = 1;
    RenameOldFile1->OnClick = [this](TObject* s) { RenameOldFile1Click(s); };

    OnShow = [this](TObject* s) { FormShow(s); };
    DoCreate();
}

TBitBtn* TConflictForm::AddAnswerButton(const TConflictFormLayout::Button& button, int top) {
    const AnswerSlot& slot = SlotOf(button.code);
    auto* b = new TBitBtn(this);
    b->SetName(slot.name);
    b->SetParent(Panel1);
    b->SetCaption(button.caption);
    b->SetBounds(button.left, top, 75, 60);
    b->Layout = blGlyphTop;
    b->Glyph().LoadFromResourceName(GetModuleHandleA(nullptr), button.picture);
    // The handler is called through the slot's member pointer on this form.
    const auto click = slot.click;
    b->OnClick = [this, click](TObject* s) { (this->*click)(s); };
    // This fills whichever member the slot names (BitBtn1, BitBtn2, BitBtn3 or Rename), so later
    // code can reach the button by name.
    this->*slot.button = b;
    return b;
}

void TConflictForm::Answer(int code) {
    // The Tag keeps the answer, so that with the box ticked the caller can reuse it for the
    // following items. The modal result ends the dialog with the same code.
    cbSameSelection->Tag = code;
    SetModalResult(code);
}

void TConflictForm::BitBtn1Click(TObject*) { Answer(AnswerOverwrite); }
void TConflictForm::BitBtn2Click(TObject*) { Answer(AnswerSkip); }
void TConflictForm::BitBtn3Click(TObject*) { Answer(AnswerUpdate); }
void TConflictForm::RenameClick(TObject*) { Answer(AnswerAutoRename); }

// Each item flips its own mark; ticking one unticks the other, unticking the ticked one leaves both
// unticked, which means "Rename Old File".
void TConflictForm::RenameNewFile1Click(TObject*) { RenameNewFile1->SetChecked(!RenameNewFile1->Checked); }
void TConflictForm::RenameOldFile1Click(TObject*) { RenameOldFile1->SetChecked(!RenameOldFile1->Checked); }

void TConflictForm::RenameMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button != mbRight) return;
    // X and Y are in Rename's client coordinates, but Popup takes screen coordinates.
    const TPoint at = Rename->ClientToScreen(TPoint{X, Y});
    PopupMenu1->Popup(at.X, at.Y);
}

// The first time, the first answer in the tab order has the focus; later the control that had it
// when the dialog was answered, the button pressed last.
void TConflictForm::FormShow(TObject*) {
    TControl* target = ActiveControl();
    // There is no active control the first time the dialog shows. If the remembered control cannot
    // take the focus, the first answer is used instead.
    if (target == nullptr || !target->CanFocus()) target = firstAnswer_;
    target->SetFocus();
}

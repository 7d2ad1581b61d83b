// The label and the buttons: push button, check box, radio button.
#include "StdCtrls.h"
#include "StdCtrls_support.h"

#include <algorithm>

using namespace stdctrls;

// ---- TLabel ----

TLabel::TLabel(TComponent* AOwner) : TWinControl(AOwner) {
    // A label takes its parent's colour and starts at 65 by 13 pixels.
    SetParentColor(true);
    SetBounds(0, 0, 65, 13);
}

void TLabel::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.WinClassName = "TLabel";
    // Clearing the tab stop keeps keyboard focus from landing on a label.
    p.Style &= ~static_cast<DWORD>(WS_TABSTOP);
}

void TLabel::SetCaption(const std::string& v) {
    // An unchanged caption returns early, so the text is not measured and repainted again.
    if (v == caption_) return;
    TWinControl::SetCaption(v);
    AdjustSize();
    Invalidate();
}

void TLabel::SetAutoSize(bool v) {
    // The size is recomputed only when the flag actually changes.
    if (Assign(autoSize_, v)) AdjustSize();
}

// The text's breaks and accelerator marks change its size as well as its look.
void TLabel::SetWordWrap(bool v) {
    if (!Assign(wordWrap_, v)) return;
    AdjustSize();
    Invalidate();
}

void TLabel::SetShowAccelChar(bool v) {
    if (!Assign(showAccelChar_, v)) return;
    AdjustSize();
    Invalidate();
}

void TLabel::SetAlignment(TAlignment v) {
    if (Assign(alignment_, v)) Invalidate();
}

void TLabel::SetLayout(TTextLayout v) {
    if (Assign(layout_, v)) Invalidate();
}

void TLabel::SetTransparent(bool v) {
    if (Assign(transparent_, v)) Invalidate();
}

// Only horizontal alignment goes into the flags. Paint places the text vertically itself, because
// DrawText's vertical centring works only for single-line text.
UINT TLabel::DrawFlags() const {
    UINT f = DT_EXPANDTABS;
    if (wordWrap_) f |= DT_WORDBREAK;
    if (!showAccelChar_) f |= DT_NOPREFIX;
    switch (alignment_) {
        case taLeftJustify:
            f |= DT_LEFT;
            break;
        case taRightJustify:
            f |= DT_RIGHT;
            break;
        case taCenter:
            f |= DT_CENTER;
            break;
    }
    return f;
}

TPoint TLabel::TextExtent(int width) const {
    // The system does not count a final empty line, nor give the empty text a height; a blank in
    // that line makes both take one line.
    std::string text = caption_;
    if (text.empty() || text.back() == '\n' || text.back() == '\r') text += ' ';
    HDC dc = MeasuringDC();
    // Without wrapping, width 0 lets DT_CALCRECT widen the rectangle to the longest line. With
    // wrapping, the width is at least 1, so a label of width 0 still measures one character per
    // line.
    RECT r{0, 0, wordWrap_ ? std::max(width, 1) : 0, 0};
    {
        TSelectGuard font(dc, Font().Handle());
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DrawFlags() | DT_CALCRECT);
    }
    return TPoint{r.right - r.left, r.bottom - r.top};
}

void TLabel::AdjustSize() {
    // adjusting_ blocks re-entry, because SetBounds can resize the label and Resize calls
    // AdjustSize again for a wrapped label.
    if (!autoSize_ || adjusting_) return;
    FlagScope guard(adjusting_);
    TPoint ext = TextExtent(Width());
    int left = Left(), width = Width(), height = Height();
    switch (Align()) {
        case alTop:
        case alBottom:
            height = ext.Y;  // the width is the parent's
            break;
        case alLeft:
        case alRight:
            width = ext.X;  // the height is the parent's
            break;
        case alClient:
            // A client-aligned label gets both sizes from its parent, so nothing is measured.
            return;
        case alNone:
            // A wrapped label keeps its width and is measured at it, so only its height follows
            // the text.
            if (!wordWrap_) {
                // A right-justified label keeps its right edge.
                if (alignment_ == taRightJustify) left += width - ext.X;
                width = ext.X;
            }
            height = ext.Y;
            break;
    }
    SetBounds(left, Top(), width, height);
}

void TLabel::FontChanged() {
    AdjustSize();
    TWinControl::FontChanged();
}

void TLabel::Resize() {
    // A wrapped text needs another height at another width.
    if (wordWrap_) AdjustSize();
    TWinControl::Resize();
}

bool TLabel::EraseBackground(HDC dc) {
    RECT rc;
    GetClientRect(HandleOrNull(), &rc);
    // A transparent label fills its background with the parent's colour instead of its own.
    TColor c = (transparent_ && Parent()) ? Parent()->Color() : Color();
    FillRect(dc, &rc, ColorBrush(c));
    return true;
}

void TLabel::Paint(HDC dc) {
    RECT rc;
    GetClientRect(HandleOrNull(), &rc);
    const std::string& text = caption_;
    if (text.empty()) return;
    TSelectGuard font(dc, Font().Handle());
    SetBkMode(dc, TRANSPARENT);
    const UINT flags = DrawFlags();
    if (layout_ != tlTop) {
        // A rectangle of zero height at the client width makes DT_CALCRECT return just the height
        // that the wrapped text needs.
        RECT calc{rc.left, rc.top, rc.right, rc.top};
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &calc, flags | DT_CALCRECT);
        const int free = (rc.bottom - rc.top) - (calc.bottom - calc.top);
        // With a client 40 high and text 13 high, 27 pixels are free: the centre layout moves the
        // text down 13 and the bottom layout 27. Text taller than the client stays at the top.
        if (free > 0) rc.top += layout_ == tlCenter ? free / 2 : free;
    }
    if (Enabled()) {
        SetTextColor(dc, ColorToRGB(Font().Color()));
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rc, flags);
    } else {
        // Greyed: a light copy one pixel down and right under a shadow-coloured one.
        RECT shifted = rc;
        OffsetRect(&shifted, 1, 1);
        SetTextColor(dc, ColorToRGB(clBtnHighlight));
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &shifted, flags);
        SetTextColor(dc, ColorToRGB(clBtnShadow));
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rc, flags);
    }
}

// ---- TButtonControl, TButton ----

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) { SetTabStop(true); }

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) { SetBounds(0, 0, 75, 25); }

void TButton::CreateParams(TCreateParams& p) {
    TButtonControl::CreateParams(p);
    p.WinClassName = "BUTTON";
    p.SystemClass = true;
    // The default style is chosen when the window is created; SetDefault changes it on a live
    // window.
    p.Style |= default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::SetDefault(bool v) {
    if (v == default_) return;
    default_ = v;
    HWND h = HandleOrNull();
    if (!h) return;
    // BM_SETSTYLE is sent only when the button is a push button type; any other button is just
    // repainted.
    const LONG_PTR type = GetWindowLongPtrA(h, GWL_STYLE) & BS_TYPEMASK;
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
        SendMessageA(h, BM_SETSTYLE, v ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    else
        Invalidate();
}

void TButton::Click() {
    if (ModalResult != mrNone) {
        // The modal result goes to the parent form before the base click runs.
        if (TCustomForm* form = GetParentForm()) form->SetModalResult(ModalResult);
    }
    TButtonControl::Click();
}

bool TButton::HandleDialogKey(WORD key) {
    if (key == VK_RETURN) {
        // The focused button takes Enter; the default button only when no button has the focus.
        auto* focused = dynamic_cast<TButton*>(TControl::FromHandle(GetFocus()));
        // If another button has the focus, Enter is left to it. If no button is focused, only the
        // default button reacts.
        if (focused ? focused != this : !default_) return false;
        Click();
        return true;
    }
    // Escape goes to a button with Cancel set, whichever control has the focus.
    if (key == VK_ESCAPE && Cancel) {
        Click();
        return true;
    }
    return false;
}

bool TButton::CNCommand(WORD code) {
    if (code != BN_CLICKED) return false;
    Click();
    return true;
}

// ---- TCheckBox ----

TCheckBox::TCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
    SetParentColor(true);
    SetBounds(0, 0, 97, 17);
}

void TCheckBox::CreateParams(TCreateParams& p) {
    TButtonControl::CreateParams(p);
    p.WinClassName = "BUTTON";
    p.SystemClass = true;
    // The program toggles the state itself (a click makes a greyed box checked).
    p.Style |= BS_3STATE;
    if (Alignment == taLeftJustify) p.Style |= BS_LEFTTEXT;
}

void TCheckBox::InitWnd() {
    TButtonControl::InitWnd();
    // The stored state is pushed into each new window, since the state can be set before the
    // window exists.
    SendMessageA(HandleOrNull(), BM_SETCHECK,
                 state_ == cbChecked  ? BST_CHECKED
                 : state_ == cbGrayed ? BST_INDETERMINATE
                                      : BST_UNCHECKED,
                 0);
}

void TCheckBox::SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }

void TCheckBox::SetState(TCheckBoxState v) {
    if (v == state_) return;
    state_ = v;
    if (HWND h = HandleOrNull())
        SendMessageA(h, BM_SETCHECK,
                     v == cbChecked  ? BST_CHECKED
                     : v == cbGrayed ? BST_INDETERMINATE
                                     : BST_UNCHECKED,
                     0);
    // Every change of state runs Click, including changes made by the program rather than by the
    // user.
    Click();
}

bool TCheckBox::CNCommand(WORD code) {
    if (code != BN_CLICKED) return false;
    // A click on an unchecked or greyed box checks it, and a click on a checked box unchecks it,
    // so the user never reaches the greyed state.
    SetState(state_ == cbChecked ? cbUnchecked : cbChecked);
    return true;
}

// ---- TRadioButton ----

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
    SetParentColor(true);
    SetBounds(0, 0, 113, 17);
}

void TRadioButton::CreateParams(TCreateParams& p) {
    TButtonControl::CreateParams(p);
    p.WinClassName = "BUTTON";
    p.SystemClass = true;
    p.Style |= BS_RADIOBUTTON;  // the program checks and unchecks it itself
}

void TRadioButton::InitWnd() {
    TButtonControl::InitWnd();
    // The stored check is pushed into each new window, since it can be set before the window
    // exists.
    SendMessageA(HandleOrNull(), BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TRadioButton::SetChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    if (HWND h = HandleOrNull()) SendMessageA(h, BM_SETCHECK, v ? BST_CHECKED : BST_UNCHECKED, 0);
    // Only checking a button touches the group, which is every radio button with the same parent.
    if (!v) return;
    if (TWinControl* p = Parent()) {
        for (int i = 0; i < p->ControlCount(); ++i) {
            auto* sibling = dynamic_cast<TRadioButton*>(p->Controls(i));
            // Unchecking a sibling returns before its own group loop and Click, so the walk goes
            // one level deep.
            if (sibling && sibling != this) sibling->SetChecked(false);
        }
    }
    Click();
}

bool TRadioButton::CNCommand(WORD code) {
    if (code != BN_CLICKED) return false;
    // Clicking a button that is already checked returns at the equality test, so Click does not
    // run again.
    SetChecked(true);
    return true;
}

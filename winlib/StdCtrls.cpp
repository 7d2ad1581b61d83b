#include "StdCtrls.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

namespace {

// Sets a flag for the length of a scope.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~FlagGuard() { flag_ = old_; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& flag_;
    bool old_;
};

// Selects a GDI object into a device context for the length of a scope.
class SelectGuard {
public:
    SelectGuard(HDC dc, HGDIOBJ obj) : dc_(dc), old_(SelectObject(dc, obj)) {}
    ~SelectGuard() { SelectObject(dc_, old_); }
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

std::string WindowText(HWND h) {
    int n = GetWindowTextLengthA(h);
    if (n <= 0) return std::string();
    std::string s(static_cast<size_t>(n) + 1, '\0');
    n = GetWindowTextA(h, &s[0], n + 1);
    s.resize(static_cast<size_t>(std::max(n, 0)));
    return s;
}

// The text of an item of a list box or combo box window.
std::string ItemText(HWND h, UINT lenMsg, UINT textMsg, int index) {
    LRESULT n = SendMessageA(h, lenMsg, static_cast<WPARAM>(index), 0);
    if (n <= 0) return std::string();
    std::string s(static_cast<size_t>(n) + 1, '\0');
    n = SendMessageA(h, textMsg, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&s[0]));
    s.resize(static_cast<size_t>(std::max<LRESULT>(n, 0)));
    return s;
}

// The order of a sorted list box or combo box: the user's locale, letter case ignored.
int CompareItems(const std::string& a, const std::string& b) {
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) - CSTR_EQUAL;
}

bool SameItemText(const std::string& a, const std::string& b) { return CompareItems(a, b) == 0; }

// Where a sorted list puts a new item: before the first item that does not sort below it.
int SortedPlace(const std::vector<std::string>& items, const std::string& s) {
    auto it = std::lower_bound(items.begin(), items.end(), s,
                               [](const std::string& a, const std::string& b) { return CompareItems(a, b) < 0; });
    return static_cast<int>(it - items.begin());
}

int FindItem(const std::vector<std::string>& items, const std::string& s) {
    for (size_t i = 0; i < items.size(); ++i)
        if (SameItemText(items[i], s)) return static_cast<int>(i);
    return -1;
}

bool ValidIndex(int index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

// The window property of a combo box's edit that points to the combo box object.
constexpr const char* kComboOfEditProp = "QcComboOfEdit";

void HandleStrayException() {
    if (Application) Application->HandleException(Exception("Unexpected error in a window procedure"));
}

}  // namespace

// ---- TLabel ----

TLabel::TLabel(TComponent* AOwner) : TWinControl(AOwner) {
    SetParentColor(true);
    SetBounds(0, 0, 65, 13);
}

void TLabel::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.WinClassName = "TLabel";
    p.Style &= ~static_cast<DWORD>(WS_TABSTOP);
}

void TLabel::SetCaption(const std::string& v) {
    if (v == caption_) return;
    TWinControl::SetCaption(v);
    AdjustSize();
    Invalidate();
}

void TLabel::SetAutoSize(bool v) {
    if (v == autoSize_) return;
    autoSize_ = v;
    AdjustSize();
}

void TLabel::SetWordWrap(bool v) {
    if (v == wordWrap_) return;
    wordWrap_ = v;
    AdjustSize();
    Invalidate();
}

void TLabel::SetAlignment(TAlignment v) {
    if (v == alignment_) return;
    alignment_ = v;
    Invalidate();
}

void TLabel::SetLayout(TTextLayout v) {
    if (v == layout_) return;
    layout_ = v;
    Invalidate();
}

void TLabel::SetTransparent(bool v) {
    if (v == transparent_) return;
    transparent_ = v;
    Invalidate();
}

void TLabel::SetShowAccelChar(bool v) {
    if (v == showAccelChar_) return;
    showAccelChar_ = v;
    AdjustSize();
    Invalidate();
}

UINT TLabel::DrawFlags() const {
    UINT f = DT_EXPANDTABS;
    if (wordWrap_) f |= DT_WORDBREAK;
    if (!showAccelChar_) f |= DT_NOPREFIX;
    switch (alignment_) {
        case taLeftJustify: f |= DT_LEFT; break;
        case taRightJustify: f |= DT_RIGHT; break;
        case taCenter: f |= DT_CENTER; break;
    }
    return f;
}

TPoint TLabel::TextExtent(int width) const {
    // The system does not count a final empty line, nor give the empty text a height; a blank in
    // that line makes both take one line.
    std::string text = caption_;
    if (text.empty() || text.back() == '\n' || text.back() == '\r') text += ' ';
    HDC dc = GetDC(nullptr);
    RECT r{0, 0, wordWrap_ ? std::max(width, 1) : 0, 0};
    {
        SelectGuard font(dc, Font().Handle());
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DrawFlags() | DT_CALCRECT);
    }
    ReleaseDC(nullptr, dc);
    return TPoint{r.right - r.left, r.bottom - r.top};
}

void TLabel::AdjustSize() {
    if (!autoSize_ || adjusting_) return;
    FlagGuard guard(adjusting_);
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
            return;
        case alNone:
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

void TLabel::EnabledChanged() { TWinControl::EnabledChanged(); }

void TLabel::Resize() {
    // A wrapped text needs another height at another width.
    if (wordWrap_) AdjustSize();
    TWinControl::Resize();
}

bool TLabel::EraseBackground(HDC dc) {
    RECT rc;
    GetClientRect(HandleOrNull(), &rc);
    TColor c = (transparent_ && Parent()) ? Parent()->Color() : Color();
    FillRect(dc, &rc, ColorBrush(c));
    return true;
}

void TLabel::Paint(HDC dc) {
    RECT rc;
    GetClientRect(HandleOrNull(), &rc);
    const std::string& text = caption_;
    if (text.empty()) return;
    SelectGuard font(dc, Font().Handle());
    SetBkMode(dc, TRANSPARENT);
    const UINT flags = DrawFlags();
    if (layout_ != tlTop) {
        RECT calc{rc.left, rc.top, rc.right, rc.top};
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &calc, flags | DT_CALCRECT);
        const int free = (rc.bottom - rc.top) - (calc.bottom - calc.top);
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
    p.Style |= default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::SetDefault(bool v) {
    if (v == default_) return;
    default_ = v;
    HWND h = HandleOrNull();
    if (!h) return;
    const LONG_PTR type = GetWindowLongPtrA(h, GWL_STYLE) & BS_TYPEMASK;
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
        SendMessageA(h, BM_SETSTYLE, v ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    else
        Invalidate();
}

void TButton::Click() {
    if (ModalResult != mrNone) {
        if (TCustomForm* form = GetParentForm()) form->SetModalResult(ModalResult);
    }
    TButtonControl::Click();
}

bool TButton::HandleDialogKey(WORD key) {
    if (key == VK_RETURN) {
        // The focused button takes Enter; the default button only when no button has the focus.
        auto* focused = dynamic_cast<TButton*>(TControl::FromHandle(GetFocus()));
        if (focused ? focused != this : !default_) return false;
        Click();
        return true;
    }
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

// ---- TEdit ----

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) {
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 121, 21);
}

void TEdit::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.WinClassName = "EDIT";
    p.SystemClass = true;
    p.Style |= ES_AUTOHSCROLL;
    if (readOnly_) p.Style |= ES_READONLY;
    if (!BorderNone) p.ExStyle |= WS_EX_CLIENTEDGE;
}

void TEdit::InitWnd() {
    TWinControl::InitWnd();
    SendMessageA(HandleOrNull(), EM_SETLIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
}

std::string TEdit::Caption() const { return TWinControl::Caption(); }

void TEdit::SetCaption(const std::string& v) {
    if (v == Caption()) return;  // the caret and the selection stay
    {
        FlagGuard guard(settingText_);
        TWinControl::SetCaption(v);
    }
    if (OnChange) OnChange(this);
}

void TEdit::SetReadOnly(bool v) {
    readOnly_ = v;
    if (HWND h = HandleOrNull()) SendMessageA(h, EM_SETREADONLY, v ? TRUE : FALSE, 0);
}

void TEdit::SetMaxLength(int v) {
    maxLength_ = std::max(v, 0);
    if (HWND h = HandleOrNull()) SendMessageA(h, EM_SETLIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
}

int TEdit::SelStart() const {
    HWND h = HandleOrNull();
    if (!h) return 0;
    DWORD start = 0, end = 0;
    SendMessageA(h, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<int>(start);
}

void TEdit::SetSelStart(int v) { Perform(EM_SETSEL, static_cast<WPARAM>(v), v); }

int TEdit::SelLength() const {
    HWND h = HandleOrNull();
    if (!h) return 0;
    DWORD start = 0, end = 0;
    SendMessageA(h, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<int>(end - start);
}

void TEdit::SetSelLength(int v) {
    const int start = SelStart();
    Perform(EM_SETSEL, static_cast<WPARAM>(start), start + v);
}

void TEdit::SelectAll() { Perform(EM_SETSEL, 0, -1); }

bool TEdit::CNCommand(WORD code) {
    if (code != EN_CHANGE) return false;
    if (!settingText_ && OnChange) OnChange(this);
    return true;
}

HBRUSH TEdit::CNCtlColor(HDC dc) { return TWinControl::CNCtlColor(dc); }

// ---- TMemo ----

TMemo::TMemo(TComponent* AOwner) : TWinControl(AOwner) {
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 185, 89);
}

void TMemo::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.WinClassName = "EDIT";
    p.SystemClass = true;
    p.Style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
    if (!WordWrap) p.Style |= ES_AUTOHSCROLL;
    if (ReadOnly) p.Style |= ES_READONLY;
    if (ScrollBars == ssVertical || ScrollBars == ssBoth) p.Style |= WS_VSCROLL;
    if (ScrollBars == ssHorizontal || ScrollBars == ssBoth) p.Style |= WS_HSCROLL;
    p.ExStyle |= WS_EX_CLIENTEDGE;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Where a wrapped line may break: at blanks, as the classic edit control does. The system's own rule
// reads the whole text again at every change that wraps a line, which makes a long log slow to grow.
int CALLBACK BreakAtBlanks(LPSTR text, int index, int count, int action) {
    switch (action) {
        case WB_LEFT:
            if (count <= 0) return 0;
            index = std::min(std::max(index, 0), count);
            if (index > 0) --index;
            if (IsBlank(text[index])) {
                while (index > 0 && IsBlank(text[index])) --index;
                if (index == 0) return 0;
            }
            while (index > 0 && !IsBlank(text[index])) --index;
            if (IsBlank(text[index])) ++index;
            return index;
        case WB_RIGHT:
            index = std::max(index, 0);
            while (index < count && !IsBlank(text[index])) ++index;
            while (index < count && IsBlank(text[index])) ++index;
            return index;
        case WB_ISDELIMITER:
            return index >= 0 && index < count && IsBlank(text[index]);
        default:
            return 0;
    }
}

}  // namespace

void TMemo::InitWnd() {
    HWND h = HandleOrNull();
    // No limit but memory (the default stops at 32K characters).
    SendMessageA(h, EM_SETLIMITTEXT, 0, 0);
    if (WordWrap) SendMessageA(h, EM_SETWORDBREAKPROC, 0, reinterpret_cast<LPARAM>(&BreakAtBlanks));
    TWinControl::InitWnd();
}

std::string TMemo::Caption() const {
    FlushAppends();
    return TWinControl::Caption();
}

void TMemo::SetCaption(const std::string& v) {
    if (v == Caption()) return;
    {
        FlagGuard guard(settingText_);
        TWinControl::SetCaption(v);
    }
    if (OnChange) OnChange(this);
}

int TMemo::LineCount() const {
    const std::string text = Caption();
    if (text.empty()) return 0;
    int n = 1;
    for (size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2)) ++n;
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) --n;
    return n;
}

std::string TMemo::Line(int index) const {
    if (index < 0) return std::string();
    const std::string text = Caption();
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        size_t p = text.find("\r\n", start);
        if (p == std::string::npos) return std::string();
        start = p + 2;
    }
    if (start >= text.size()) return std::string();
    size_t end = text.find("\r\n", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

namespace {
// The memo's own timer (the edit's timers have small numbers).
constexpr UINT_PTR kMemoFlushTimer = 0x5143;
constexpr UINT kMemoFlushDelay = 100;  // milliseconds
}  // namespace

void TMemo::EndOfText(int& length, int& lastLineLength) const {
    // Found from the lines: asking for the text's length would convert the whole text every time.
    HWND h = HandleOrNull();
    const int lines = static_cast<int>(SendMessageA(h, EM_GETLINECOUNT, 0, 0));
    const int lastStart = std::max(
        static_cast<int>(SendMessageA(h, EM_LINEINDEX, static_cast<WPARAM>(std::max(lines - 1, 0)), 0)), 0);
    lastLineLength = static_cast<int>(SendMessageA(h, EM_LINELENGTH, static_cast<WPARAM>(lastStart), 0));
    length = lastStart + lastLineLength;
}

void TMemo::FlushAppends() const {
    HWND h = HandleOrNull();
    if (!h || pendingAppend_.empty()) return;
    KillTimer(h, kMemoFlushTimer);
    const std::string text = std::move(pendingAppend_);
    pendingAppend_.clear();
    int length = 0, lastLine = 0;
    EndOfText(length, lastLine);
    // Replacing the empty selection at the end copies nothing of the text (a WM_SETTEXT would copy
    // all of it); the caret then stands at the end, in view. OnChange ran when the text was added.
    FlagGuard guard(settingText_);
    SendMessageA(h, EM_SETSEL, static_cast<WPARAM>(length), length);
    SendMessageA(h, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageA(h, EM_SCROLLCARET, 0, 0);
}

void TMemo::Append(const std::string& text) {
    if (HWND h = HandleOrNull()) {
        // Each replacement costs the edit time in proportion to all its text: texts added in a row
        // go in together, a moment later or as soon as the text is read.
        if (pendingAppend_.empty()) SetTimer(h, kMemoFlushTimer, kMemoFlushDelay, nullptr);
        pendingAppend_ += text;
    } else {
        caption_ += text;
    }
    if (OnChange) OnChange(this);
}

void TMemo::AddLine(const std::string& line) {
    bool endsWithBreak;
    if (!pendingAppend_.empty()) {
        endsWithBreak = pendingAppend_.back() == '\n';
    } else if (HandleOrNull()) {
        int length = 0, lastLine = 0;
        EndOfText(length, lastLine);
        endsWithBreak = lastLine == 0;  // the empty text, or one that ends with a line break
    } else {
        endsWithBreak = caption_.empty() || caption_.back() == '\n';
    }
    Append(endsWithBreak ? line + "\r\n" : "\r\n" + line);
}

void TMemo::AppendText(const std::string& text) {
    if (!text.empty()) Append(text);
}

void TMemo::Dispatch(TMessage& m) {
    if (m.Msg == WM_TIMER && m.WParam == kMemoFlushTimer) {
        FlushAppends();
        m.Result = 0;
        return;
    }
    TWinControl::Dispatch(m);
}

void TMemo::Clear() { SetCaption(std::string()); }

bool TMemo::CNCommand(WORD code) {
    if (code != EN_CHANGE) return false;
    if (!settingText_ && OnChange) OnChange(this);
    return true;
}

HBRUSH TMemo::CNCtlColor(HDC dc) { return TWinControl::CNCtlColor(dc); }

// ---- TComboBox ----

LRESULT CALLBACK ComboEditWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* combo = static_cast<TComboBox*>(GetPropA(hwnd, kComboOfEditProp));
    if (!combo || !combo->editProc_) return DefWindowProcA(hwnd, msg, wp, lp);
    WNDPROC own = combo->editProc_;
    switch (msg) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_CHAR:
            try {
                return combo->EditMessage(msg, wp, lp);
            } catch (const std::exception& e) {
                if (Application) Application->HandleException(e);
                return 0;
            } catch (...) {
                HandleStrayException();
                return 0;
            }
        case WM_NCDESTROY:
            SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
            RemovePropA(hwnd, kComboOfEditProp);
            combo->editWnd_ = nullptr;
            combo->editProc_ = nullptr;
            return CallWindowProcA(own, hwnd, msg, wp, lp);
        default:
            return CallWindowProcA(own, hwnd, msg, wp, lp);
    }
}

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner) {
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 145, 21);
}

TComboBox::~TComboBox() {
    // The edit outlives this object by a little (its window goes with the combo box's): let it go now.
    if (editWnd_ && editProc_) {
        SetWindowLongPtrA(editWnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editProc_));
        RemovePropA(editWnd_, kComboOfEditProp);
    }
    editWnd_ = nullptr;
    editProc_ = nullptr;
}

void TComboBox::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.WinClassName = "COMBOBOX";
    p.SystemClass = true;
    p.Style |= WS_VSCROLL | CBS_HASSTRINGS | CBS_AUTOHSCROLL;
    switch (style_) {
        case csDropDown: p.Style |= CBS_DROPDOWN; break;
        case csSimple: p.Style |= CBS_SIMPLE; break;
        case csDropDownList: p.Style |= CBS_DROPDOWNLIST; break;
        case csOwnerDrawFixed: p.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED; break;
        case csOwnerDrawVariable: p.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE; break;
    }
    if (sorted_) p.Style |= CBS_SORT;
}

void TComboBox::InitWnd() {
    HWND h = HandleOrNull();
    {
        FlagGuard guard(settingText_);
        for (const std::string& s : pending_) SendMessageA(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
        if (pendingIndex_ >= 0) SendMessageA(h, CB_SETCURSEL, static_cast<WPARAM>(pendingIndex_), 0);
        if (Editable() && WindowText(h) != caption_) SetWindowTextA(h, caption_.c_str());
    }
    pending_.clear();
    pendingIndex_ = -1;
    SendMessageA(h, CB_SETMINVISIBLE, static_cast<WPARAM>(std::max(DropDownCount, 1)), 0);
    if (style_ == csOwnerDrawFixed) {
        SendMessageA(h, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), ItemHeight);
        SendMessageA(h, CB_SETITEMHEIGHT, 0, ItemHeight);
    }
    if (Editable()) {
        // Keys typed into the edit reach the combo box's key events.
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        if (GetComboBoxInfo(h, &info) && info.hwndItem && info.hwndItem != h) {
            editWnd_ = info.hwndItem;
            SetPropA(editWnd_, kComboOfEditProp, this);
            editProc_ = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrA(editWnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ComboEditWindowProc)));
        }
    }
    TWinControl::InitWnd();
    ApplyDropDownHeight();  // after the font, which sets the closed height
    lastText_ = Caption();
}

void TComboBox::SetBounds(int left, int top, int width, int height) {
    TWinControl::SetBounds(left, top, width, height);
    ApplyDropDownHeight();
}

void TComboBox::ApplyDropDownHeight() {
    HWND h = HandleOrNull();
    if (!h || style_ == csSimple || applyingDropDown_) return;
    FlagGuard guard(applyingDropDown_);
    // The height a combo box window is given is that of the closed box and its open list together;
    // the window keeps the closed height and opens its list to the rest.
    RECT r;
    GetWindowRect(h, &r);
    int item = static_cast<int>(SendMessageA(h, CB_GETITEMHEIGHT, 0, 0));
    if (item <= 0) item = ItemHeight;
    const int open = (r.bottom - r.top) + std::max(DropDownCount, 1) * item + 2;
    SetWindowPos(h, nullptr, 0, 0, r.right - r.left, open, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TComboBox::SaveItems() {
    HWND h = HandleOrNull();
    if (!h) return;
    pending_ = Items();
    pendingIndex_ = static_cast<int>(SendMessageA(h, CB_GETCURSEL, 0, 0));
    if (Editable()) caption_ = WindowText(h);
}

void TComboBox::Recreate() {
    HWND h = HandleOrNull();
    if (!h) return;
    HWND prev = GetWindow(h, GW_HWNDPREV);
    const bool focused = Focused() || (editWnd_ && GetFocus() == editWnd_);
    DestroyWnd();
    CreateWnd();
    if (HWND n = HandleOrNull()) {
        SetWindowPos(n, prev ? prev : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (focused) SetFocus();
    }
}

void TComboBox::SetStyle(TComboBoxStyle v) {
    if (v == style_) return;
    style_ = v;
    Recreate();
}

void TComboBox::SetSorted(bool v) {
    if (v == sorted_) return;
    sorted_ = v;
    if (HandleOrNull()) {
        Recreate();  // the window sorts its items again when they are added anew
    } else if (v) {
        const std::string selected = ValidIndex(pendingIndex_, pending_.size()) ? pending_[pendingIndex_] : "";
        std::stable_sort(pending_.begin(), pending_.end(),
                         [](const std::string& a, const std::string& b) { return CompareItems(a, b) < 0; });
        if (pendingIndex_ >= 0) pendingIndex_ = FindItem(pending_, selected);
    }
}

int TComboBox::ItemCount() const {
    if (HWND h = HandleOrNull()) return static_cast<int>(SendMessageA(h, CB_GETCOUNT, 0, 0));
    return static_cast<int>(pending_.size());
}

std::string TComboBox::Item(int index) const {
    if (HWND h = HandleOrNull()) return ItemText(h, CB_GETLBTEXTLEN, CB_GETLBTEXT, index);
    return ValidIndex(index, pending_.size()) ? pending_[index] : std::string();
}

std::vector<std::string> TComboBox::Items() const {
    if (!HandleOrNull()) return pending_;
    std::vector<std::string> all;
    const int n = ItemCount();
    all.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) all.push_back(Item(i));
    return all;
}

int TComboBox::AddItem(const std::string& s) {
    if (HWND h = HandleOrNull())
        return static_cast<int>(SendMessageA(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str())));
    const int at = sorted_ ? SortedPlace(pending_, s) : static_cast<int>(pending_.size());
    pending_.insert(pending_.begin() + at, s);
    if (pendingIndex_ >= at) ++pendingIndex_;
    return at;
}

void TComboBox::InsertItem(int index, const std::string& s) {
    if (HWND h = HandleOrNull()) {
        SendMessageA(h, CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.c_str()));
        return;
    }
    if (index < 0 || static_cast<size_t>(index) > pending_.size()) index = static_cast<int>(pending_.size());
    pending_.insert(pending_.begin() + index, s);
    if (pendingIndex_ >= index) ++pendingIndex_;
}

void TComboBox::DeleteItem(int index) {
    if (HWND h = HandleOrNull()) {
        SendMessageA(h, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
        return;
    }
    if (!ValidIndex(index, pending_.size())) return;
    pending_.erase(pending_.begin() + index);
    if (pendingIndex_ == index)
        pendingIndex_ = -1;
    else if (pendingIndex_ > index)
        --pendingIndex_;
}

void TComboBox::ClearItems() {
    HWND h = HandleOrNull();
    if (!h) {
        pending_.clear();
        pendingIndex_ = -1;
        return;
    }
    const std::string text = Caption();
    SendMessageA(h, CB_RESETCONTENT, 0, 0);
    if (Editable()) SetEditText(text);  // the system clears the edit too
}

int TComboBox::IndexOfItem(const std::string& s) const {
    if (HWND h = HandleOrNull())
        return static_cast<int>(
            SendMessageA(h, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(s.c_str())));
    return FindItem(pending_, s);
}

void TComboBox::SetItems(const std::vector<std::string>& items) {
    ClearItems();
    for (const std::string& s : items) AddItem(s);
}

int TComboBox::ItemIndex() const {
    if (HWND h = HandleOrNull()) return static_cast<int>(SendMessageA(h, CB_GETCURSEL, 0, 0));
    return pendingIndex_;
}

void TComboBox::SetItemIndex(int v) {
    if (HWND h = HandleOrNull()) {
        FlagGuard guard(settingText_);
        SendMessageA(h, CB_SETCURSEL, static_cast<WPARAM>(v), 0);
        lastText_ = Caption();
        return;
    }
    pendingIndex_ = ValidIndex(v, pending_.size()) ? v : -1;
    if (Editable() && pendingIndex_ >= 0) caption_ = pending_[pendingIndex_];
    lastText_ = Caption();
}

std::string TComboBox::Caption() const {
    if (Editable()) return TWinControl::Caption();
    const int i = ItemIndex();
    return i >= 0 ? Item(i) : std::string();
}

void TComboBox::SetEditText(const std::string& v) {
    FlagGuard guard(settingText_);
    caption_ = v;
    if (HWND h = HandleOrNull()) SetWindowTextA(h, v.c_str());
}

void TComboBox::SetCaption(const std::string& v) {
    const std::string before = Caption();
    if (v == before) return;
    if (Editable()) {
        SetEditText(v);
    } else {
        const int i = v.empty() ? -1 : IndexOfItem(v);
        if (i < 0 && !v.empty()) return;
        SetItemIndex(i);
    }
    lastText_ = Caption();
    if (lastText_ != before) Change();
}

void TComboBox::Change() {
    if (OnChange) OnChange(this);
}

bool TComboBox::CNCommand(WORD code) {
    switch (code) {
        case CBN_SELCHANGE: {
            // The edit shows the old text until the notice is over; the handlers see the new one.
            const int i = ItemIndex();
            if (Editable() && i >= 0) SetEditText(Item(i));
            lastText_ = Caption();
            Click();
            if (OnSelect)
                OnSelect(this);
            else
                Change();
            return true;
        }
        case CBN_EDITCHANGE: {
            if (settingText_) return true;
            const std::string text = Caption();
            if (text != lastText_) {
                lastText_ = text;
                Change();
            }
            return true;
        }
        case CBN_DROPDOWN:
            if (OnDropDown) OnDropDown(this);
            return true;
        case CBN_SETFOCUS:
            // The edit of an editable combo box holds the focus: its coming and going are the combo
            // box's.
            if (!Editable()) return false;
            if (TCustomForm* f = GetParentForm()) f->SetActiveControl(this);
            if (OnEnter) OnEnter(this);
            return true;
        case CBN_KILLFOCUS:
            if (!Editable()) return false;
            if (OnExit) OnExit(this);
            return true;
        default:
            return false;
    }
}

bool TComboBox::CNMeasureItem(MEASUREITEMSTRUCT* mis) {
    if (!OwnerDraw()) return false;
    mis->itemHeight = static_cast<UINT>(std::max(ItemHeight, 1));
    return true;
}

bool TComboBox::CNDrawItem(DRAWITEMSTRUCT* dis) {
    HDC dc = dis->hDC;
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    const bool disabled = (dis->itemState & ODS_DISABLED) != 0;
    SelectGuard font(dc, Font().Handle());
    SelectGuard brush(dc, ColorBrush(selected ? clHighlight : Color()));
    SetBkColor(dc, ColorToRGB(selected ? clHighlight : Color()));
    SetTextColor(dc, ColorToRGB(disabled ? clGrayText : selected ? clHighlightText : Font().Color()));
    const int index = static_cast<int>(dis->itemID);
    const TRect r{dis->rcItem.left, dis->rcItem.top, dis->rcItem.right, dis->rcItem.bottom};
    if (OnDrawItem && index >= 0) {
        OnDrawItem(this, index, r, dis->itemState, dc);
    } else {
        FillRect(dc, &dis->rcItem, ColorBrush(selected ? clHighlight : Color()));
        if (index >= 0) {
            const std::string text = Item(index);
            RECT tr = dis->rcItem;
            tr.left += 2;
            SetBkMode(dc, TRANSPARENT);
            DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &tr,
                      DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
        }
    }
    if ((dis->itemState & ODS_FOCUS) && !(dis->itemState & ODS_NOFOCUSRECT)) DrawFocusRect(dc, &dis->rcItem);
    return true;
}

HBRUSH TComboBox::CNCtlColor(HDC dc) { return TWinControl::CNCtlColor(dc); }

LRESULT TComboBox::EditMessage(UINT msg, WPARAM wp, LPARAM lp) {
    TMessage m{msg, wp, lp, 0};
    TMessage* outer = routed_;
    routed_ = &m;
    // The common key handling (the form's preview, the key events) runs as for the combo box itself;
    // what it leaves goes on to the edit (see DefaultHandler).
    try {
        TWinControl::Dispatch(m);
    } catch (...) {
        routed_ = outer;
        throw;
    }
    routed_ = outer;
    return m.Result;
}

void TComboBox::DefaultHandler(TMessage& m) {
    if (&m == routed_ && editWnd_ && editProc_) {
        m.Result = CallWindowProcA(editProc_, editWnd_, m.Msg, m.WParam, m.LParam);
        return;
    }
    TWinControl::DefaultHandler(m);
}

void TComboBox::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORSTATIC:
            // From the combo box's own edit and list: they take the combo box's colours.
            if (HBRUSH b = CNCtlColor(reinterpret_cast<HDC>(m.WParam))) {
                m.Result = reinterpret_cast<LRESULT>(b);
                return;
            }
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            if (Editable()) {
                // Passed straight on to the edit; CBN_SETFOCUS and CBN_KILLFOCUS report the focus.
                DefaultHandler(m);
                return;
            }
            break;
        case WM_DESTROY:
            SaveItems();
            break;
        default:
            break;
    }
    TWinControl::Dispatch(m);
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
    SendMessageA(HandleOrNull(), BM_SETCHECK,
                 state_ == cbChecked ? BST_CHECKED : state_ == cbGrayed ? BST_INDETERMINATE : BST_UNCHECKED, 0);
}

void TCheckBox::SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }

void TCheckBox::SetState(TCheckBoxState v) {
    if (v == state_) return;
    state_ = v;
    if (HWND h = HandleOrNull())
        SendMessageA(h, BM_SETCHECK, v == cbChecked ? BST_CHECKED : v == cbGrayed ? BST_INDETERMINATE : BST_UNCHECKED,
                     0);
    Click();
}

bool TCheckBox::CNCommand(WORD code) {
    if (code != BN_CLICKED) return false;
    SetState(state_ == cbChecked ? cbUnchecked : cbChecked);
    return true;
}

HBRUSH TCheckBox::CNCtlColor(HDC dc) { return TButtonControl::CNCtlColor(dc); }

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
    SendMessageA(HandleOrNull(), BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TRadioButton::SetChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    if (HWND h = HandleOrNull()) SendMessageA(h, BM_SETCHECK, v ? BST_CHECKED : BST_UNCHECKED, 0);
    if (!v) return;
    if (TWinControl* p = Parent()) {
        for (int i = 0; i < p->ControlCount(); ++i) {
            auto* sibling = dynamic_cast<TRadioButton*>(p->Controls(i));
            if (sibling && sibling != this) sibling->SetChecked(false);
        }
    }
    Click();
}

bool TRadioButton::CNCommand(WORD code) {
    if (code != BN_CLICKED) return false;
    SetChecked(true);
    return true;
}

HBRUSH TRadioButton::CNCtlColor(HDC dc) { return TButtonControl::CNCtlColor(dc); }

// ---- TListBox ----

TListBox::TListBox(TComponent* AOwner) : TWinControl(AOwner) {
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 121, 97);
}

void TListBox::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.WinClassName = "LISTBOX";
    p.SystemClass = true;
    p.Style |= WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT;
    if (sorted_) p.Style |= LBS_SORT;
    if (multiSelect_) p.Style |= ExtendedSelect ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
    if (columns_ > 0) p.Style |= LBS_MULTICOLUMN | WS_HSCROLL;
    if (!BorderNone) p.ExStyle |= WS_EX_CLIENTEDGE;
}

void TListBox::InitWnd() {
    HWND h = HandleOrNull();
    for (size_t i = 0; i < pending_.size(); ++i) {
        LRESULT at = SendMessageA(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pending_[i].c_str()));
        if (at < 0) continue;
        SendMessageA(h, LB_SETITEMDATA, static_cast<WPARAM>(at), pendingData_[i]);
        if (pendingSel_[i] && multiSelect_) SendMessageA(h, LB_SETSEL, TRUE, at);
    }
    if (pendingIndex_ >= 0) {
        // The sorted window may have placed the focused item elsewhere.
        const std::string focused = pending_[static_cast<size_t>(pendingIndex_)];
        int at = static_cast<int>(
            SendMessageA(h, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(focused.c_str())));
        if (!sorted_) at = pendingIndex_;
        if (multiSelect_)
            SendMessageA(h, LB_SETCARETINDEX, static_cast<WPARAM>(at), FALSE);
        else
            SendMessageA(h, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
    pending_.clear();
    pendingData_.clear();
    pendingSel_.clear();
    pendingIndex_ = -1;
    TWinControl::InitWnd();
    ApplyItemHeight();  // after the font, which sets a height of its own
    UpdateColumnWidth();
}

void TListBox::ApplyItemHeight() {
    HWND h = HandleOrNull();
    // An owner-drawn list asks for its item height itself (CNMeasureItem).
    if (!h || (GetWindowLongPtrA(h, GWL_STYLE) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))) return;
    // Never less than a line of the font.
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, Font().Handle());
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    SendMessageA(h, LB_SETITEMHEIGHT, 0, std::max<int>(itemHeight_, tm.tmHeight));
    Invalidate();
}

void TListBox::FontChanged() {
    ApplyItemHeight();
    TWinControl::FontChanged();
}

void TListBox::SaveItems() {
    HWND h = HandleOrNull();
    if (!h) return;
    const int n = static_cast<int>(SendMessageA(h, LB_GETCOUNT, 0, 0));
    pending_.clear();
    pendingData_.clear();
    pendingSel_.clear();
    for (int i = 0; i < n; ++i) {
        pending_.push_back(ItemText(h, LB_GETTEXTLEN, LB_GETTEXT, i));
        pendingData_.push_back(static_cast<LPARAM>(SendMessageA(h, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
        pendingSel_.push_back(SendMessageA(h, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0 ? 1 : 0);
    }
    pendingIndex_ = n > 0 ? ItemIndex() : -1;
}

void TListBox::Recreate() {
    HWND h = HandleOrNull();
    if (!h) return;
    const int top = TopIndex();
    HWND prev = GetWindow(h, GW_HWNDPREV);
    const bool focused = Focused();
    DestroyWnd();
    CreateWnd();
    if (HWND n = HandleOrNull()) {
        SetWindowPos(n, prev ? prev : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SetTopIndex(top);
        if (focused) SetFocus();
    }
}

void TListBox::SetMultiSelect(bool v) {
    if (v == multiSelect_) return;
    multiSelect_ = v;
    Recreate();
}

void TListBox::SetSorted(bool v) {
    if (v == sorted_) return;
    sorted_ = v;
    if (HandleOrNull()) {
        Recreate();
        return;
    }
    if (!v) return;
    std::vector<size_t> order(pending_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return CompareItems(pending_[a], pending_[b]) < 0; });
    std::vector<std::string> items;
    std::vector<LPARAM> data;
    std::vector<char> sel;
    int index = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        items.push_back(pending_[order[i]]);
        data.push_back(pendingData_[order[i]]);
        sel.push_back(pendingSel_[order[i]]);
        if (static_cast<int>(order[i]) == pendingIndex_) index = static_cast<int>(i);
    }
    pending_.swap(items);
    pendingData_.swap(data);
    pendingSel_.swap(sel);
    pendingIndex_ = index;
}

void TListBox::SetItemHeight(int v) {
    if (v <= 0 || v == itemHeight_) return;
    itemHeight_ = v;
    HWND h = HandleOrNull();
    if (!h) return;
    if (GetWindowLongPtrA(h, GWL_STYLE) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) {
        MEASUREITEMSTRUCT mis{};
        mis.CtlType = ODT_LISTBOX;
        mis.itemHeight = static_cast<UINT>(v);
        CNMeasureItem(&mis);
        SendMessageA(h, LB_SETITEMHEIGHT, 0, static_cast<LPARAM>(mis.itemHeight));
        Invalidate();
    } else {
        ApplyItemHeight();
    }
}

void TListBox::SetColumns(int v) {
    v = std::max(v, 0);
    if (v == columns_) return;
    const bool styleChanges = (v > 0) != (columns_ > 0);
    columns_ = v;
    if (styleChanges)
        Recreate();
    else
        UpdateColumnWidth();
}

void TListBox::UpdateColumnWidth() {
    HWND h = HandleOrNull();
    if (!h || columns_ <= 0) return;
    const int width = std::max(ClientWidth() / columns_, 1);
    SendMessageA(h, LB_SETCOLUMNWIDTH, static_cast<WPARAM>(width), 0);
    Invalidate();
}

void TListBox::Resize() {
    UpdateColumnWidth();
    TWinControl::Resize();
}

int TListBox::ItemCount() const {
    if (HWND h = HandleOrNull()) return static_cast<int>(SendMessageA(h, LB_GETCOUNT, 0, 0));
    return static_cast<int>(pending_.size());
}

std::string TListBox::Item(int index) const {
    if (HWND h = HandleOrNull()) return ItemText(h, LB_GETTEXTLEN, LB_GETTEXT, index);
    return ValidIndex(index, pending_.size()) ? pending_[index] : std::string();
}

std::vector<std::string> TListBox::Items() const {
    if (!HandleOrNull()) return pending_;
    std::vector<std::string> all;
    const int n = ItemCount();
    all.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) all.push_back(Item(i));
    return all;
}

int TListBox::PendingInsert(int index, const std::string& s) {
    if (index < 0 || static_cast<size_t>(index) > pending_.size()) index = static_cast<int>(pending_.size());
    pending_.insert(pending_.begin() + index, s);
    pendingData_.insert(pendingData_.begin() + index, 0);
    pendingSel_.insert(pendingSel_.begin() + index, 0);
    if (pendingIndex_ >= index) ++pendingIndex_;
    return index;
}

void TListBox::PendingErase(int index) {
    pending_.erase(pending_.begin() + index);
    pendingData_.erase(pendingData_.begin() + index);
    pendingSel_.erase(pendingSel_.begin() + index);
    if (pendingIndex_ == index)
        pendingIndex_ = -1;
    else if (pendingIndex_ > index)
        --pendingIndex_;
}

int TListBox::AddItem(const std::string& s) {
    if (HWND h = HandleOrNull())
        return static_cast<int>(SendMessageA(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str())));
    return PendingInsert(sorted_ ? SortedPlace(pending_, s) : static_cast<int>(pending_.size()), s);
}

void TListBox::InsertItem(int index, const std::string& s) {
    if (HWND h = HandleOrNull()) {
        SendMessageA(h, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.c_str()));
        return;
    }
    PendingInsert(index, s);
}

void TListBox::SetItem(int index, const std::string& s) {
    if (index < 0 || index >= ItemCount()) return;
    const LPARAM data = ItemData(index);
    const bool selected = Selected(index);
    const int focus = ItemIndex();
    DeleteItem(index);
    InsertItem(index, s);
    SetItemData(index, data);
    if (selected) SetSelected(index, true);
    if (focus >= 0) SetItemIndex(focus);
}

void TListBox::DeleteItem(int index) {
    if (HWND h = HandleOrNull()) {
        SendMessageA(h, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
        return;
    }
    if (ValidIndex(index, pending_.size())) PendingErase(index);
}

void TListBox::ClearItems() {
    if (HWND h = HandleOrNull()) {
        SendMessageA(h, LB_RESETCONTENT, 0, 0);
        return;
    }
    pending_.clear();
    pendingData_.clear();
    pendingSel_.clear();
    pendingIndex_ = -1;
}

int TListBox::IndexOfItem(const std::string& s) const {
    if (HWND h = HandleOrNull())
        return static_cast<int>(
            SendMessageA(h, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(s.c_str())));
    return FindItem(pending_, s);
}

LPARAM TListBox::ItemData(int index) const {
    if (HWND h = HandleOrNull()) {
        LRESULT v = SendMessageA(h, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
        return v == LB_ERR ? 0 : static_cast<LPARAM>(v);
    }
    return ValidIndex(index, pendingData_.size()) ? pendingData_[index] : 0;
}

void TListBox::SetItemData(int index, LPARAM v) {
    if (HWND h = HandleOrNull()) {
        SendMessageA(h, LB_SETITEMDATA, static_cast<WPARAM>(index), v);
        return;
    }
    if (ValidIndex(index, pendingData_.size())) pendingData_[index] = v;
}

void TListBox::InvalidateItem(int index) {
    HWND h = HandleOrNull();
    if (!h) return;
    RECT r;
    if (SendMessageA(h, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)) != LB_ERR)
        InvalidateRect(h, &r, TRUE);
}

int TListBox::ItemIndex() const {
    HWND h = HandleOrNull();
    if (!h) return pendingIndex_;
    if (!multiSelect_) return static_cast<int>(SendMessageA(h, LB_GETCURSEL, 0, 0));
    if (SendMessageA(h, LB_GETCOUNT, 0, 0) <= 0) return -1;
    return static_cast<int>(SendMessageA(h, LB_GETCARETINDEX, 0, 0));
}

void TListBox::SetItemIndex(int v) {
    if (HWND h = HandleOrNull()) {
        if (multiSelect_)
            SendMessageA(h, LB_SETCARETINDEX, static_cast<WPARAM>(v), FALSE);
        else
            SendMessageA(h, LB_SETCURSEL, static_cast<WPARAM>(v), 0);
        return;
    }
    pendingIndex_ = ValidIndex(v, pending_.size()) ? v : -1;
    if (!multiSelect_) {
        std::fill(pendingSel_.begin(), pendingSel_.end(), 0);
        if (pendingIndex_ >= 0) pendingSel_[pendingIndex_] = 1;
    }
}

bool TListBox::Selected(int index) const {
    if (HWND h = HandleOrNull()) {
        if (multiSelect_) return SendMessageA(h, LB_GETSEL, static_cast<WPARAM>(index), 0) > 0;
        return index >= 0 && SendMessageA(h, LB_GETCURSEL, 0, 0) == index;
    }
    return ValidIndex(index, pendingSel_.size()) && pendingSel_[index] != 0;
}

void TListBox::SetSelected(int index, bool v) {
    if (HWND h = HandleOrNull()) {
        if (multiSelect_)
            SendMessageA(h, LB_SETSEL, v ? TRUE : FALSE, index);
        else if (v)
            SendMessageA(h, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        else if (Selected(index))
            SendMessageA(h, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        return;
    }
    if (!ValidIndex(index, pendingSel_.size())) return;
    if (multiSelect_) {
        pendingSel_[index] = v ? 1 : 0;
    } else if (v) {
        SetItemIndex(index);
    } else if (pendingSel_[index]) {
        SetItemIndex(-1);
    }
}

int TListBox::SelCount() const {
    if (HWND h = HandleOrNull()) {
        if (multiSelect_) return static_cast<int>(SendMessageA(h, LB_GETSELCOUNT, 0, 0));
        return SendMessageA(h, LB_GETCURSEL, 0, 0) >= 0 ? 1 : 0;
    }
    return static_cast<int>(std::count(pendingSel_.begin(), pendingSel_.end(), 1));
}

void TListBox::ClearSelection() {
    if (HWND h = HandleOrNull()) {
        if (multiSelect_)
            SendMessageA(h, LB_SETSEL, FALSE, -1);
        else
            SendMessageA(h, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        return;
    }
    std::fill(pendingSel_.begin(), pendingSel_.end(), 0);
    if (!multiSelect_) pendingIndex_ = -1;
}

int TListBox::TopIndex() const {
    if (HWND h = HandleOrNull()) return static_cast<int>(SendMessageA(h, LB_GETTOPINDEX, 0, 0));
    return 0;
}

void TListBox::SetTopIndex(int v) {
    if (HWND h = HandleOrNull()) SendMessageA(h, LB_SETTOPINDEX, static_cast<WPARAM>(std::max(v, 0)), 0);
}

bool TListBox::CNCommand(WORD code) {
    if (code != LBN_SELCHANGE) return false;
    Click();
    return true;
}

HBRUSH TListBox::CNCtlColor(HDC dc) { return TWinControl::CNCtlColor(dc); }

void TListBox::Dispatch(TMessage& m) {
    if (m.Msg == WM_DESTROY) SaveItems();  // the items outlive the window
    TWinControl::Dispatch(m);
}

// ---- TCheckListBox ----

namespace {
constexpr int kCheckSize = 13;                  // the box, square
constexpr int kCheckMargin = 2;                 // left of the box and between box and text
constexpr int kCheckArea = kCheckSize + 2 * kCheckMargin;  // the part of an entry that toggles its check
}  // namespace

TCheckListBox::TCheckListBox(TComponent* AOwner) : TListBox(AOwner) {}

void TCheckListBox::CreateParams(TCreateParams& p) {
    TListBox::CreateParams(p);
    p.Style |= LBS_OWNERDRAWFIXED;
}

bool TCheckListBox::Checked(int index) const { return (ItemData(index) & 1) != 0; }

void TCheckListBox::SetChecked(int index, bool v) {
    if (index < 0 || index >= ItemCount() || Checked(index) == v) return;
    SetItemData(index, v ? 1 : 0);
    InvalidateItem(index);
}

void TCheckListBox::ToggleAt(int index) {
    if (index < 0 || index >= ItemCount()) return;
    SetItemData(index, Checked(index) ? 0 : 1);
    InvalidateItem(index);
    if (OnClickCheck) OnClickCheck(this);
}

bool TCheckListBox::CNMeasureItem(MEASUREITEMSTRUCT* mis) {
    mis->itemHeight = static_cast<UINT>(std::max(itemHeight_, kCheckSize));
    return true;
}

bool TCheckListBox::CNDrawItem(DRAWITEMSTRUCT* dis) {
    HDC dc = dis->hDC;
    if (static_cast<int>(dis->itemID) < 0) {
        if (dis->itemState & ODS_FOCUS) DrawFocusRect(dc, &dis->rcItem);
        return true;
    }
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    const bool disabled = !Enabled() || (dis->itemState & ODS_DISABLED) != 0;
    const int index = static_cast<int>(dis->itemID);
    RECT r = dis->rcItem;

    // The box, on the entry's own background.
    RECT boxArea{r.left, r.top, std::min<LONG>(r.left + kCheckArea, r.right), r.bottom};
    FillRect(dc, &boxArea, ColorBrush(Color()));
    const int top = r.top + ((r.bottom - r.top) - kCheckSize) / 2;
    RECT box{r.left + kCheckMargin, top, r.left + kCheckMargin + kCheckSize, top + kCheckSize};
    UINT state = DFCS_BUTTONCHECK | DFCS_FLAT;
    if ((dis->itemData & 1) != 0) state |= DFCS_CHECKED;
    if (disabled) state |= DFCS_INACTIVE;
    DrawFrameControl(dc, &box, DFC_BUTTON, state);

    // The text, highlighted when selected.
    RECT text{boxArea.right, r.top, r.right, r.bottom};
    FillRect(dc, &text, ColorBrush(selected ? clHighlight : Color()));
    SelectGuard font(dc, Font().Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(disabled ? clGrayText : selected ? clHighlightText : Font().Color()));
    const std::string s = Item(index);
    RECT tr = text;
    tr.left += 1;
    DrawTextA(dc, s.c_str(), static_cast<int>(s.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    if ((dis->itemState & ODS_FOCUS) && !(dis->itemState & ODS_NOFOCUSRECT)) DrawFocusRect(dc, &text);
    return true;
}

void TCheckListBox::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            // A click on an entry's box toggles its check; the list box still selects the entry.
            const int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
            TListBox::Dispatch(m);
            HWND h = HandleOrNull();
            if (!h || !Enabled()) return;
            LRESULT hit = SendMessageA(h, LB_ITEMFROMPOINT, 0, MAKELPARAM(x, y));
            if (HIWORD(hit) != 0) return;  // outside every entry
            const int index = LOWORD(hit);
            RECT r;
            if (SendMessageA(h, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)) == LB_ERR)
                return;
            POINT pt{x, y};
            if (PtInRect(&r, pt) && x - r.left < kCheckArea) ToggleAt(index);
            return;
        }
        case WM_KEYDOWN:
            // Space toggles the focused entry (not again while the key repeats).
            if (m.WParam == VK_SPACE && !(m.LParam & (1 << 30)) && Enabled()) {
                const int index = ItemIndex();
                TListBox::Dispatch(m);
                ToggleAt(index);
                return;
            }
            break;
        default:
            break;
    }
    TListBox::Dispatch(m);
}

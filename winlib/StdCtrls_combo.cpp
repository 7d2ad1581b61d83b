// The combo box.
#include "StdCtrls.h"
#include "StdCtrls_support.h"
#include "WindowProcs.h"

#include <commctrl.h>

#include <algorithm>

using namespace stdctrls;

namespace {

const TItemMessages kComboBoxItems{CB_GETCOUNT,     CB_GETLBTEXTLEN, CB_GETLBTEXT,    CB_ADDSTRING,
                                   CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT, CB_FINDSTRINGEXACT};

// The edit text, read and written in UTF-16 as the items are (see ItemText): no conversion of the
// system's stands between a long text and a buffer.
std::string WindowText(HWND h) {
    int n = GetWindowTextLengthW(h);
    if (n <= 0) return std::string();
    std::wstring w(static_cast<size_t>(n) + 1, L'\0');
    n = GetWindowTextW(h, &w[0], n + 1);
    if (n <= 0) return std::string();
    const int size = WideCharToMultiByte(CP_ACP, 0, w.data(), n, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::string();
    std::string s(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, w.data(), n, &s[0], size, nullptr, nullptr);
    return s;
}

void SetWindowTextOf(HWND h, const std::string& text) {
    const int n = static_cast<int>(text.size());
    const int size = n > 0 ? MultiByteToWideChar(CP_ACP, 0, text.data(), n, nullptr, 0) : 0;
    std::wstring w(static_cast<size_t>(std::max(size, 0)), L'\0');
    if (size > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), n, &w[0], size);
    SetWindowTextW(h, w.c_str());
}

// The window property of a combo box's edit that points to the combo box object.
constexpr const char* kComboOfEditProp = "QcComboOfEdit";

}  // namespace

LRESULT CALLBACK ComboEditWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* combo = static_cast<TComboBox*>(GetPropA(hwnd, kComboOfEditProp));
    if (!combo || !combo->editProc_) return DefWindowProcA(hwnd, msg, wp, lp);
    WNDPROC own = combo->editProc_;
    switch (msg) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_CHAR: {
            LRESULT result = 0;  // what a handler that threw leaves
            CallGuarded([&] { result = combo->EditMessage(msg, wp, lp); });
            return result;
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

TComboBox::TComboBox(TComponent* AOwner) : TItemsControl(AOwner, kComboBoxItems) {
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
        case csDropDown:
            p.Style |= CBS_DROPDOWN;
            break;
        case csSimple:
            p.Style |= CBS_SIMPLE;
            break;
        case csDropDownList:
            p.Style |= CBS_DROPDOWNLIST;
            break;
        case csOwnerDrawFixed:
            p.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED;
            break;
        case csOwnerDrawVariable:
            p.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE;
            break;
    }
    if (sorted_) p.Style |= CBS_SORT;
}

void TComboBox::InitWnd() {
    HWND h = HandleOrNull();
    {
        FlagScope guard(settingText_);
        for (const std::string& s : pending_) SendMessageA(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
        if (pendingIndex_ >= 0) SendMessageA(h, CB_SETCURSEL, static_cast<WPARAM>(pendingIndex_), 0);
        if (Editable() && WindowText(h) != caption_) SetWindowTextOf(h, caption_);
    }
    ForgetKeptItems();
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
    // The place it has already: nothing reaches the window, and its list keeps the height it opens to
    // (a layout pass that moves nothing would otherwise resize the box twice).
    if (HandleOrNull() && left == Left() && top == Top() && width == Width() && height == Height()) return;
    TWinControl::SetBounds(left, top, width, height);
    ApplyDropDownHeight();
}

void TComboBox::ApplyDropDownHeight() {
    HWND h = HandleOrNull();
    if (!h || style_ == csSimple || applyingDropDown_) return;
    FlagScope guard(applyingDropDown_);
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
    KeepWindowItems();
    pendingIndex_ = static_cast<int>(SendMessageA(h, CB_GETCURSEL, 0, 0));
    if (Editable()) caption_ = WindowText(h);
}

void TComboBox::Recreate() {
    if (HandleOrNull()) RecreateWindow(Focused() || (editWnd_ && GetFocus() == editWnd_), nullptr);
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
        // The selection goes to the first item of the selected text.
        const bool selection = pendingIndex_ >= 0;
        const std::string selected = ValidIndex(pendingIndex_, pending_.size()) ? pending_[pendingIndex_] : "";
        SortKeptItems();
        if (selection) pendingIndex_ = FindKeptItem(selected);
    }
}

void TComboBox::ClearItems() {
    if (!HandleOrNull() || !Editable()) {
        TItemsControl::ClearItems();
        return;
    }
    const std::string text = Caption();
    TItemsControl::ClearItems();
    SetEditText(text);  // the system clears the edit too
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
        FlagScope guard(settingText_);
        SendMessageA(h, CB_SETCURSEL, static_cast<WPARAM>(v), 0);
        lastText_ = Caption();
        return;
    }
    pendingIndex_ = ValidIndex(v, pending_.size()) ? v : -1;
    if (Editable() && pendingIndex_ >= 0) caption_ = pending_[pendingIndex_];
    lastText_ = Caption();
}

std::string TComboBox::Caption() const {
    if (Editable()) {
        HWND h = HandleOrNull();
        return h ? WindowText(h) : TWinControl::Caption();
    }
    const int i = ItemIndex();
    return i >= 0 ? Item(i) : std::string();
}

void TComboBox::SetEditText(const std::string& v) {
    FlagScope guard(settingText_);
    caption_ = v;
    if (HWND h = HandleOrNull()) SetWindowTextOf(h, v);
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
    TSelectGuard font(dc, Font().Handle());
    TSelectGuard brush(dc, ColorBrush(selected ? clHighlight : Color()));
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

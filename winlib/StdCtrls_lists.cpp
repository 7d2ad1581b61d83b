// The items that the list box and the combo box share, the list box and the check list.
#include "StdCtrls.h"
#include "StdCtrls_support.h"

#include <windowsx.h>

#include <algorithm>

using namespace stdctrls;

// ---- TItemsControl ----

namespace {

// The text of an item of a list box or combo box window, asked of the system class's own procedure
// into a buffer of the length the window gives. A message that reaches it through our 8-bit subclass
// procedure (a sent one, narrow or wide) is converted by the system through a fixed-size buffer of its
// own, which a long item overruns.
std::string ItemText(HWND h, WNDPROC systemProc, UINT lenMsg, UINT textMsg, int index) {
    // Asks the system class's procedure directly when there is one, so the request skips our
    // subclass procedure and its conversion; without one the message goes through the window as
    // usual.
    auto ask = [&](UINT msg, LPARAM lp) {
        return systemProc ? CallWindowProcA(systemProc, h, msg, static_cast<WPARAM>(index), lp)
                          : SendMessageA(h, msg, static_cast<WPARAM>(index), lp);
    };
    // The length comes first and sizes the buffer; a zero length or a negative error result gives
    // an empty string without asking for the text.
    LRESULT n = ask(lenMsg, 0);
    if (n <= 0) return std::string();
    // One byte more than the length for the terminator the text message writes: a length of 5
    // gives a buffer of 6.
    std::string s(static_cast<size_t>(n) + 1, '\0');
    n = ask(textMsg, reinterpret_cast<LPARAM>(&s[0]));
    // Trims to the count the text message reports, kept between 0 and the buffer less its
    // terminator: 5 copied keeps 5, an error of -1 gives an empty string, and no count can reach
    // past the buffer.
    s.resize(static_cast<size_t>(std::min<LRESULT>(std::max<LRESULT>(n, 0), static_cast<LRESULT>(s.size() - 1))));
    return s;
}

// The order of a sorted list box or combo box: the user's locale, letter case ignored.
int CompareItems(const std::string& a, const std::string& b) {
    // CompareStringA returns 1, 2 or 3 for less, equal and greater, so taking CSTR_EQUAL away
    // gives -1, 0 or 1; a failed call returns 0 and so reads as -2, which sorts as less.
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) - CSTR_EQUAL;
}

// Where a sorted list puts a new item: before the first item that does not sort below it.
int SortedPlace(const std::vector<std::string>& items, const std::string& s) {
    // The binary search needs pending_ to be in CompareItems order, which SetSorted and this
    // insertion keep; among equal items the new one goes before them.
    auto it = std::lower_bound(items.begin(), items.end(), s,
                               [](const std::string& a, const std::string& b) { return CompareItems(a, b) < 0; });
    return static_cast<int>(it - items.begin());
}

}  // namespace

// messages_ names the item messages of the concrete window class, so one set of methods serves
// every items control that passes its own set.
TItemsControl::TItemsControl(TComponent* AOwner, const TItemMessages& messages)
    : TWinControl(AOwner), messages_(messages) {}

// With a window the window counts; before it exists or after it is destroyed, the items kept in
// pending_ are counted.
int TItemsControl::ItemCount() const {
    if (HWND h = HandleOrNull()) return static_cast<int>(SendMessageA(h, messages_.Count, 0, 0));
    return static_cast<int>(pending_.size());
}

std::string TItemsControl::Item(int index) const {
    // Reads through the system procedure, as ItemText explains; an index out of range gives an
    // empty string with or without a window.
    if (HWND h = HandleOrNull()) return ItemText(h, SystemWindowProc(), messages_.TextLength, messages_.Text, index);
    return ValidIndex(index, pending_.size()) ? pending_[index] : std::string();
}

std::vector<std::string> TItemsControl::Items() const {
    // Without a window the kept copy is returned as it is.
    if (!HandleOrNull()) return pending_;
    std::vector<std::string> all;
    const int n = ItemCount();
    all.reserve(static_cast<size_t>(std::max(n, 0)));
    // One length and one text request per item, each through Item.
    for (int i = 0; i < n; ++i) all.push_back(Item(i));
    return all;
}

// Keeps pending_, pendingData_ and pendingSel_ the same length and aligned; an index below zero or
// past the end appends, so inserting at 7 into 3 items lands at 3.
int TItemsControl::PendingInsert(int index, const std::string& s) {
    if (index < 0 || static_cast<size_t>(index) > pending_.size()) index = static_cast<int>(pending_.size());
    pending_.insert(pending_.begin() + index, s);
    pendingData_.insert(pendingData_.begin() + index, 0);
    pendingSel_.insert(pendingSel_.begin() + index, 0);
    // The focused index follows its item: focus 2 with an insert at 2 becomes focus 3; -1 is never
    // moved.
    if (pendingIndex_ >= index) ++pendingIndex_;
    return index;
}

int TItemsControl::AddItem(const std::string& s) {
    // The window places the item itself by its sort style and returns where it went, or a negative
    // error.
    if (HWND h = HandleOrNull())
        return static_cast<int>(SendMessageA(h, messages_.Add, 0, reinterpret_cast<LPARAM>(s.c_str())));
    // Without a window this mirrors the window: a sorted list finds the place by CompareItems, an
    // unsorted one puts the item last.
    return PendingInsert(sorted_ ? SortedPlace(pending_, s) : static_cast<int>(pending_.size()), s);
}

void TItemsControl::InsertItem(int index, const std::string& s) {
    if (HWND h = HandleOrNull()) {
        // The item goes at index as given, even in a sorted list; -1 appends.
        SendMessageA(h, messages_.Insert, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.c_str()));
        return;
    }
    PendingInsert(index, s);
}

void TItemsControl::DeleteItem(int index) {
    if (HWND h = HandleOrNull()) {
        SendMessageA(h, messages_.Delete, static_cast<WPARAM>(index), 0);
        return;
    }
    // Without a window an index out of range does nothing.
    if (!ValidIndex(index, pending_.size())) return;
    pending_.erase(pending_.begin() + index);
    pendingData_.erase(pendingData_.begin() + index);
    pendingSel_.erase(pendingSel_.begin() + index);
    // Deleting the focused item clears the focus; deleting one above it moves the focus up by one.
    if (pendingIndex_ == index)
        pendingIndex_ = -1;
    else if (pendingIndex_ > index)
        --pendingIndex_;
}

void TItemsControl::ClearItems() {
    if (HWND h = HandleOrNull()) {
        SendMessageA(h, messages_.Reset, 0, 0);
        return;
    }
    // Without a window the kept items, their data, selection and focus all go.
    ForgetKeptItems();
}

int TItemsControl::IndexOfItem(const std::string& s) const {
    // Searches every item from the start (-1 as the start) for a whole, case-insensitive match; -1
    // when none.
    if (HWND h = HandleOrNull())
        return static_cast<int>(
            SendMessageA(h, messages_.FindExact, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(s.c_str())));
    return FindKeptItem(s);
}

// Linear search with CompareItems, so it matches case-insensitively in the user's locale; the
// first match wins, -1 when none.
int TItemsControl::FindKeptItem(const std::string& s) const {
    for (size_t i = 0; i < pending_.size(); ++i)
        if (CompareItems(pending_[i], s) == 0) return static_cast<int>(i);
    return -1;
}

// Copies the window's texts while it still exists; data and selection start at zero for the caller
// to fill, as TListBox::SaveItems does.
void TItemsControl::KeepWindowItems() {
    pending_ = Items();
    pendingData_.assign(pending_.size(), 0);
    pendingSel_.assign(pending_.size(), 0);
}

void TItemsControl::ForgetKeptItems() {
    pending_.clear();
    pendingData_.clear();
    pendingSel_.clear();
    pendingIndex_ = -1;
}

void TItemsControl::RecreateWindow(bool focused, const std::function<void()>& restore) {
    HWND h = HandleOrNull();
    if (!h) return;
    // The sibling before the window is noted first so the new window can take the same place in
    // the z-order; with no window nothing happens.
    HWND prev = GetWindow(h, GW_HWNDPREV);
    DestroyWnd();
    CreateWnd();
    if (HWND n = HandleOrNull()) {
        // Placed after the noted sibling, or on top when it had none, without moving, sizing or
        // activating it.
        SetWindowPos(n, prev ? prev : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // restore and the focus are applied only once the new window exists.
        if (restore) restore();
        if (focused) SetFocus();
    }
}

void TItemsControl::SortKeptItems() {
    // Sorts an index rather than the items so the three aligned vectors move together; stable_sort
    // keeps equal items in their old order.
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
        // Tracks where the focused item went: focus 0 on "b" in {"b", "a"} becomes 1; a focus of
        // -1 matches no entry and stays -1.
        if (static_cast<int>(order[i]) == pendingIndex_) index = static_cast<int>(i);
    }
    pending_.swap(items);
    pendingData_.swap(data);
    pendingSel_.swap(sel);
    pendingIndex_ = index;
}

// ---- TListBox ----

namespace {
const TItemMessages kListBoxItems{LB_GETCOUNT,     LB_GETTEXTLEN,   LB_GETTEXT,      LB_ADDSTRING,
                                  LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT, LB_FINDSTRINGEXACT};
}  // namespace

TListBox::TListBox(TComponent* AOwner) : TItemsControl(AOwner, kListBoxItems) {
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 121, 97);
}

void TListBox::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.WinClassName = "LISTBOX";
    p.SystemClass = true;
    // LBS_HASSTRINGS keeps the texts in the window even when the list is owner-drawn, as
    // TCheckListBox makes it; LBS_NOINTEGRALHEIGHT keeps the height as set rather than rounding it
    // to whole items.
    p.Style |= WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT;
    if (sorted_) p.Style |= LBS_SORT;
    // ExtendedSelect picks shift and control extension of the selection over a click toggling each
    // item.
    if (multiSelect_) p.Style |= ExtendedSelect ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
    // A multi-column list scrolls sideways, hence the horizontal scroll bar.
    if (columns_ > 0) p.Style |= LBS_MULTICOLUMN | WS_HSCROLL;
    if (!BorderNone) p.ExStyle |= WS_EX_CLIENTEDGE;
}

void TListBox::InitWnd() {
    HWND h = HandleOrNull();
    // Refills the new window from the kept items; LB_ADDSTRING honours LBS_SORT, so at may differ
    // from i, and data and selection go where the item landed.
    for (size_t i = 0; i < pending_.size(); ++i) {
        LRESULT at = SendMessageA(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pending_[i].c_str()));
        if (at < 0) continue;
        SendMessageA(h, LB_SETITEMDATA, static_cast<WPARAM>(at), pendingData_[i]);
        // Kept selections are applied only with multiple selection; a single selection comes from
        // pendingIndex_ below.
        if (pendingSel_[i] && multiSelect_) SendMessageA(h, LB_SETSEL, TRUE, at);
    }
    if (pendingIndex_ >= 0) {
        // The sorted window may have placed the focused item elsewhere.
        const std::string focused = pending_[static_cast<size_t>(pendingIndex_)];
        int at = static_cast<int>(
            SendMessageA(h, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(focused.c_str())));
        // In an unsorted window the items land in kept order, so the kept index is exact even
        // where an equal text came earlier; the search result is used only when sorted.
        if (!sorted_) at = pendingIndex_;
        if (multiSelect_)
            SendMessageA(h, LB_SETCARETINDEX, static_cast<WPARAM>(at), FALSE);
        else
            SendMessageA(h, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
    // The window now holds the items, so the kept copy is dropped and the other methods read the
    // window from here on.
    ForgetKeptItems();
    TWinControl::InitWnd();
    ApplyItemHeight();  // after the font, which sets a height of its own
    // Column width is derived from the client width, which the window now has.
    UpdateColumnWidth();
}

void TListBox::ApplyItemHeight() {
    HWND h = HandleOrNull();
    // An owner-drawn list asks for its item height itself (CNMeasureItem).
    if (!h || (GetWindowLongPtrA(h, GWL_STYLE) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))) return;
    // Never less than a line of the font.
    TEXTMETRICA tm{};
    {
        HDC dc = MeasuringDC();
        TSelectGuard font(dc, Font().Handle());
        GetTextMetricsA(dc, &tm);
    }
    // Never below the font's line height: an itemHeight_ of 10 with a 16-pixel font sets 16.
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
    // Runs on WM_DESTROY while the window still answers: the texts first, then each item's data
    // and selection by index, then the focus.
    KeepWindowItems();
    for (size_t i = 0; i < pending_.size(); ++i) {
        pendingData_[i] = static_cast<LPARAM>(SendMessageA(h, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
        // LB_GETSEL is negative on error, so only a positive result counts as selected.
        pendingSel_[i] = SendMessageA(h, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0 ? 1 : 0;
    }
    // ItemIndex still reads the window here, as it is not yet destroyed.
    pendingIndex_ = pending_.empty() ? -1 : ItemIndex();
}

void TListBox::Recreate() {
    if (!HandleOrNull()) return;
    // The scroll position is read before the window goes and set on the new one by
    // RecreateWindow's restore step.
    const int top = TopIndex();
    RecreateWindow(Focused(), [this, top] { SetTopIndex(top); });
}

void TListBox::SetMultiSelect(bool v) {
    if (v == multiSelect_) return;
    multiSelect_ = v;
    Recreate();
}

void TListBox::SetSorted(bool v) {
    if (v == sorted_) return;
    sorted_ = v;
    if (HandleOrNull())
        Recreate();  // the window sorts its items again when they are added anew
    else if (v)
        SortKeptItems();
}

void TListBox::SetItemHeight(int v) {
    // Zero or negative heights are ignored.
    if (v <= 0 || v == itemHeight_) return;
    itemHeight_ = v;
    HWND h = HandleOrNull();
    if (!h) return;
    // An owner-drawn list takes its height from CNMeasureItem, given the wanted height first;
    // TCheckListBox raises it to at least kCheckSize.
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
    // Only crossing between no columns and some columns changes LBS_MULTICOLUMN and needs a new
    // window; going from 2 to 3 columns only resizes them.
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
    // The client width split evenly, at least 1: 300 pixels over 4 columns gives 75 each.
    const int width = std::max(ClientWidth() / columns_, 1);
    SendMessageA(h, LB_SETCOLUMNWIDTH, static_cast<WPARAM>(width), 0);
    Invalidate();
}

void TListBox::Resize() {
    UpdateColumnWidth();
    TWinControl::Resize();
}

// Replaces the text by deleting and re-inserting at the same index, with the data, selection and
// focus read first and put back after.
void TListBox::SetItem(int index, const std::string& s) {
    if (index < 0 || index >= ItemCount()) return;
    const LPARAM data = ItemData(index);
    const bool selected = Selected(index);
    const int focus = ItemIndex();
    DeleteItem(index);
    InsertItem(index, s);
    SetItemData(index, data);
    if (selected) SetSelected(index, true);
    // The focus is set last, as deleting the item can move or clear it.
    if (focus >= 0) SetItemIndex(focus);
}

LPARAM TListBox::ItemData(int index) const {
    if (HWND h = HandleOrNull()) {
        LRESULT v = SendMessageA(h, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
        // LB_ERR for a bad index reads as 0, the same as data 0.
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
    // Only a valid item's rectangle is repainted, its background erased.
    if (SendMessageA(h, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)) != LB_ERR)
        InvalidateRect(h, &r, TRUE);
}

int TListBox::ItemIndex() const {
    HWND h = HandleOrNull();
    if (!h) return pendingIndex_;
    // Single selection: the selected item, or -1 when none.
    if (!multiSelect_) return static_cast<int>(SendMessageA(h, LB_GETCURSEL, 0, 0));
    // Multiple selection: the caret item; an empty list gives -1.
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
    // Without a window an out-of-range value clears the focus; in single selection the focused
    // item is also the only one selected.
    pendingIndex_ = ValidIndex(v, pending_.size()) ? v : -1;
    if (!multiSelect_) {
        std::fill(pendingSel_.begin(), pendingSel_.end(), 0);
        if (pendingIndex_ >= 0) pendingSel_[pendingIndex_] = 1;
    }
}

bool TListBox::Selected(int index) const {
    if (HWND h = HandleOrNull()) {
        if (multiSelect_) return SendMessageA(h, LB_GETSEL, static_cast<WPARAM>(index), 0) > 0;
        // Single selection has one selected item, the current one; a negative index never matches,
        // even when nothing is selected.
        return index >= 0 && SendMessageA(h, LB_GETCURSEL, 0, 0) == index;
    }
    return ValidIndex(index, pendingSel_.size()) && pendingSel_[index] != 0;
}

void TListBox::SetSelected(int index, bool v) {
    if (HWND h = HandleOrNull()) {
        // LB_SETSEL takes the index in lParam.
        if (multiSelect_)
            SendMessageA(h, LB_SETSEL, v ? TRUE : FALSE, index);
        else if (v)
            SendMessageA(h, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        else if (Selected(index))
            SendMessageA(h, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        return;
    }
    if (!ValidIndex(index, pendingSel_.size())) return;
    // Without a window the same rules apply to the kept flags, single selection going through
    // SetItemIndex.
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
        // A single-selection list has one selected item or none.
        return SendMessageA(h, LB_GETCURSEL, 0, 0) >= 0 ? 1 : 0;
    }
    // Counts kept flags equal to 1, the only non-zero value stored.
    return static_cast<int>(std::count(pendingSel_.begin(), pendingSel_.end(), 1));
}

void TListBox::ClearSelection() {
    if (HWND h = HandleOrNull()) {
        // An index of -1 deselects every item.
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
    // Without a window there is no scroll position; 0 is reported.
    return 0;
}

void TListBox::SetTopIndex(int v) {
    // Negative values are raised to 0; without a window nothing is done.
    if (HWND h = HandleOrNull()) SendMessageA(h, LB_SETTOPINDEX, static_cast<WPARAM>(std::max(v, 0)), 0);
}

bool TListBox::CNCommand(WORD code) {
    // Only a changed selection raises Click; other notifications return false, unhandled.
    if (code != LBN_SELCHANGE) return false;
    Click();
    return true;
}

void TListBox::Dispatch(TMessage& m) {
    if (m.Msg == WM_DESTROY) SaveItems();  // the items outlive the window
    TWinControl::Dispatch(m);
}

// ---- TCheckListBox ----

namespace {
constexpr int kCheckSize = 13;                             // the box, square
constexpr int kCheckMargin = 2;                            // left of the box and between box and text
// 2 + 13 + 2 = 17 pixels from the entry's left edge.
constexpr int kCheckArea = kCheckSize + 2 * kCheckMargin;  // the part of an entry that toggles its check
}  // namespace

TCheckListBox::TCheckListBox(TComponent* AOwner) : TListBox(AOwner) {}

void TCheckListBox::CreateParams(TCreateParams& p) {
    TListBox::CreateParams(p);
    // Owner-drawn with a fixed height, so CNMeasureItem and CNDrawItem size and draw each entry,
    // while the texts stay readable through Item.
    p.Style |= LBS_OWNERDRAWFIXED;
}

// The check lives in bit 0 of the item data, so SaveItems and InitWnd carry it across a recreated
// window with the data.
bool TCheckListBox::Checked(int index) const { return (ItemData(index) & 1) != 0; }

void TCheckListBox::SetChecked(int index, bool v) {
    // A bad index or an unchanged check does nothing, not even a repaint.
    if (index < 0 || index >= ItemCount() || Checked(index) == v) return;
    // Writes 1 or 0 as the whole data value.
    SetItemData(index, v ? 1 : 0);
    InvalidateItem(index);
}

void TCheckListBox::ToggleAt(int index) {
    if (index < 0 || index >= ItemCount()) return;
    SetItemData(index, Checked(index) ? 0 : 1);
    InvalidateItem(index);
    // Raised only for toggles by click or space, not for SetChecked.
    if (OnClickCheck) OnClickCheck(this);
}

bool TCheckListBox::CNMeasureItem(MEASUREITEMSTRUCT* mis) {
    // Never shorter than the box: an itemHeight_ of 8 gives 13.
    mis->itemHeight = static_cast<UINT>(std::max(itemHeight_, kCheckSize));
    return true;
}

bool TCheckListBox::CNDrawItem(DRAWITEMSTRUCT* dis) {
    HDC dc = dis->hDC;
    // An empty list draws with an itemID of -1: only the focus rectangle, when focused.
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
    // The box centred vertically: a 17-pixel entry puts it (17 - 13) / 2 = 2 pixels below the top.
    const int top = r.top + ((r.bottom - r.top) - kCheckSize) / 2;
    RECT box{r.left + kCheckMargin, top, r.left + kCheckMargin + kCheckSize, top + kCheckSize};
    UINT state = DFCS_BUTTONCHECK | DFCS_FLAT;
    // The check is read from the data the window hands over, the same bit as Checked.
    if ((dis->itemData & 1) != 0) state |= DFCS_CHECKED;
    if (disabled) state |= DFCS_INACTIVE;
    DrawFrameControl(dc, &box, DFC_BUTTON, state);

    // The text, highlighted when selected.
    RECT text{boxArea.right, r.top, r.right, r.bottom};
    FillRect(dc, &text, ColorBrush(selected ? clHighlight : Color()));
    TSelectGuard font(dc, Font().Handle());
    SetBkMode(dc, TRANSPARENT);
    // Disabled wins over selected, which wins over the font's own color.
    SetTextColor(dc, ColorToRGB(disabled ? clGrayText : selected ? clHighlightText : Font().Color()));
    const std::string s = Item(index);
    RECT tr = text;
    // One pixel of space between the box area and the text.
    tr.left += 1;
    DrawTextA(dc, s.c_str(), static_cast<int>(s.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    // ODS_NOFOCUSRECT is set while the system hides focus cues.
    if ((dis->itemState & ODS_FOCUS) && !(dis->itemState & ODS_NOFOCUSRECT)) DrawFocusRect(dc, &text);
    return true;
}

void TCheckListBox::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            // A click on an entry's box toggles its check; the list box still selects the entry.
            const int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
            // The list box's own handling runs first, so the entry is selected and focused before
            // its check changes; a double click arrives as a press and a WM_LBUTTONDBLCLK, each
            // toggling once.
            TListBox::Dispatch(m);
            HWND h = HandleOrNull();
            if (!h || !Enabled()) return;
            LRESULT hit = SendMessageA(h, LB_ITEMFROMPOINT, 0, MAKELPARAM(x, y));
            // LB_ITEMFROMPOINT sets the high word when the point lies outside the client area; the
            // low word is then only the nearest item.
            if (HIWORD(hit) != 0) return;  // outside every entry
            const int index = LOWORD(hit);
            RECT r;
            if (SendMessageA(h, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)) == LB_ERR)
                return;
            POINT pt{x, y};
            // Only the first kCheckArea pixels of the entry toggle: 10 pixels in toggles, 20 does
            // not.
            if (PtInRect(&r, pt) && x - r.left < kCheckArea) ToggleAt(index);
            return;
        }
        case WM_KEYDOWN:
            // Space toggles the focused entry (not again while the key repeats).
            if (m.WParam == VK_SPACE && !(m.LParam & (1 << 30)) && Enabled()) {
                // The focused index is read before the list box handles the key; ToggleAt ignores
                // -1 when nothing has the focus.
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

/*
 * Keeps a pop-up menu as an ordered list of item objects and builds a temporary system menu from
 * it each time it is shown. PopupFor builds the menu from the visible items, tracks it until it
 * closes, destroys it, and maps the returned command back to an item as index plus one. When the
 * static PopupHook is set, it takes the place of the tracking step. The chosen item is checked
 * once more and then clicked. Click drives AutoCheck through SetChecked, which clears the other
 * radio items of the same group in the same menu.
 */
#include "Menus.h"

#include "Forms.h"
#include "WindowProcs.h"

#include <algorithm>

std::function<TMenuItem*(TPopupMenu*)> TPopupMenu::PopupHook;

// ---- TMenuItem ----

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

void TMenuItem::SetChecked(bool v) {
    Checked = v;
    // Only checking a radio item that belongs to a menu touches other items. Those items have
    // Checked written directly, so no clicks or nested group walks follow.
    if (!v || !RadioItem || !Menu) return;
    for (int i = 0; i < Menu->ItemCount(); ++i) {
        TMenuItem* other = Menu->Items(i);
        if (other != this && other->RadioItem && other->GroupIndex == GroupIndex) other->Checked = false;
    }
}

void TMenuItem::Click() {
    // A radio item stays checked when clicked again; any other auto-check item toggles.
    if (AutoCheck) SetChecked(RadioItem ? true : !Checked);
    if (OnClick) OnClick(this);
}

// ---- TPopupMenu ----

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem* TPopupMenu::AddItem(const std::string& name, const std::string& caption) {
    // The new item is owned by the menu's owner when the menu has one, else by the menu itself.
    auto* item = new TMenuItem(Owner() ? Owner() : this);
    item->SetName(name);
    item->SetCaption(caption);
    Add(item);
    return item;
}

void TPopupMenu::Add(TMenuItem* item) {
    // Null and repeated items are ignored, so each item sits in the list once and its command
    // number is unique.
    if (!item || std::find(items_.begin(), items_.end(), item) != items_.end()) return;
    item->Menu = this;
    items_.push_back(item);
}

HMENU TPopupMenu::CreateMenuHandle() const {
    HMENU menu = CreatePopupMenu();
    if (!menu) return nullptr;
    UINT pos = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        const TMenuItem* item = items_[i];
        if (!item->Visible) continue;
        MENUITEMINFOA mi{};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID;
        // The command comes from the list index, not the insert position: if item 0 is hidden,
        // item 1 goes in at position 0 with command 2.
        mi.wID = static_cast<UINT>(i + 1);
        if (item->Caption() == "-") {
            mi.fType = MFT_SEPARATOR;
        } else {
            mi.fMask |= MIIM_STRING;
            mi.fType = item->RadioItem ? MFT_RADIOCHECK : MFT_STRING;
            mi.dwTypeData = const_cast<char*>(item->Caption().c_str());
            mi.cch = static_cast<UINT>(item->Caption().size());
            if (item->Checked) mi.fState |= MFS_CHECKED;
            if (!item->Enabled) mi.fState |= MFS_GRAYED;
            if (item->Default) mi.fState |= MFS_DEFAULT;
        }
        InsertMenuItemA(menu, pos++, TRUE, &mi);
    }
    return menu;
}

namespace {
// The thread's active window, else the main form's, else a hidden window of our own.
HWND MenuOwner() {
    if (HWND active = GetActiveWindow()) return active;
    if (Application && Application->MainForm() && Application->MainForm()->HandleOrNull())
        return Application->MainForm()->HandleOrNull();
    // A single hidden owner is kept for the process and created again if its window was destroyed.
    static HWND hidden = nullptr;
    if (!hidden || !IsWindow(hidden))
        hidden = CreateHiddenWindow("TPopupMenuOwner", DefWindowProcA, nullptr, false, nullptr);
    return hidden;
}
}  // namespace

TMenuItem* TPopupMenu::Popup(int x, int y) { return PopupFor(MenuOwner(), x, y); }

TMenuItem* TPopupMenu::PopupFor(HWND owner, int x, int y) {
    if (OnPopup) OnPopup(this);
    TMenuItem* chosen = nullptr;
    if (PopupHook) {
        chosen = PopupHook(this);
    } else {
        HMENU menu = CreateMenuHandle();
        if (!menu) return nullptr;
        const UINT cmd = static_cast<UINT>(TrackPopupMenu(
            menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_NONOTIFY, x, y, 0, owner, nullptr));
        DestroyMenu(menu);
        // Zero and any number outside the list give no item.
        if (cmd >= 1 && cmd <= items_.size()) chosen = items_[cmd - 1];
    }
    // The hook's result faces the same tests as a tracked choice, so a foreign, disabled, hidden
    // or separator item is never clicked.
    if (!chosen || std::find(items_.begin(), items_.end(), chosen) == items_.end() || !chosen->Enabled ||
        !chosen->Visible || chosen->Caption() == "-")
        return nullptr;
    chosen->Click();
    return chosen;
}

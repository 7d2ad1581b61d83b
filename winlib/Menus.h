// Pop-up menus.
#pragma once

#include "Classes.h"

#include <string>
#include <vector>

class TPopupMenu;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& v) { caption_ = v; }  // "-" makes a separator
    bool Checked = false;
    bool RadioItem = false;  // checked items show a dot
    bool AutoCheck = false;  // a click toggles Checked (a radio item: checks it and unchecks its group)
    int GroupIndex = 0;
    bool Enabled = true;
    bool Visible = true;
    bool Default = false;
    TNotifyEvent OnClick;
    void Click();
    TPopupMenu* Menu = nullptr;
    // Sets Checked; checking a radio item unchecks the other radio items of its group in its menu.
    void SetChecked(bool v);

private:
    std::string caption_;
};

class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* AOwner);
    int ItemCount() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const { return items_[index]; }
    // Creates an item owned by the menu's owner and appends it.
    TMenuItem* AddItem(const std::string& name, const std::string& caption);
    void Add(TMenuItem* item);
    // Shows the menu at a screen point and runs the chosen item's click; returns the item or nullptr.
    // The menu belongs to the thread's active window (or the main form's).
    TMenuItem* Popup(int x, int y);
    // The same with the window that owns the menu while it shows (it should be the foreground window).
    TMenuItem* PopupFor(HWND owner, int x, int y);
    bool AutoPopup = true;
    TNotifyEvent OnPopup;

    // The system menu of the visible items as Popup shows it, the command of item i being i + 1. The
    // caller destroys it.
    HMENU CreateMenuHandle() const;

    // Test seam: when set, Popup calls it instead of tracking the menu and runs the item it returns
    // (as a real menu does, only an enabled and visible item of this menu is run and returned).
    static std::function<TMenuItem*(TPopupMenu*)> PopupHook;

private:
    std::vector<TMenuItem*> items_;
};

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
    void SetCaption(const std::string& v) { caption_ = v; }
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
    TMenuItem* Popup(int x, int y);
    bool AutoPopup = true;
    TNotifyEvent OnPopup;

    // Test seam: when set, Popup calls it instead of tracking the menu and runs the item it returns.
    static std::function<TMenuItem*(TPopupMenu*)> PopupHook;

private:
    std::vector<TMenuItem*> items_;
};

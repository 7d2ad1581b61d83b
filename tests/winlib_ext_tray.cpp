// Pop-up menus and the notification-area icon: radio items, the menu as the system gets it, the
// icon's calls to the shell, its callback messages, and the taskbar button while minimised.
#include "ImgList.h"
#include "Menus.h"
#include "TrayIcon.h"

#include "winlib_ext_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ext_test::NewShownForm;
using test_support::EnsureApplication;
using test_support::PumpPending;
using test_support::PumpUntil;

namespace {

// PopupHook is a static member that outlives each test, so TearDown resets it before deleting the
// owner that the menu and its items were made with.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        owner_ = new TComponent(nullptr);
        menu_ = new TPopupMenu(owner_);
    }
    void TearDown() override {
        TPopupMenu::PopupHook = nullptr;
        delete owner_;
    }
    // AddItem's first argument is the component name and the second the caption
    // (FindComponent("B") finds the item). Here both are the same. Checked is set after the group,
    // so it applies within that group.
    TMenuItem* Radio(const char* name, int group, bool checked) {
        TMenuItem* item = menu_->AddItem(name, name);
        item->RadioItem = true;
        item->AutoCheck = true;
        item->GroupIndex = group;
        item->Checked = checked;
        return item;
    }
    TComponent* owner_ = nullptr;
    TPopupMenu* menu_ = nullptr;
};

}  // namespace

TEST_F(MenuTest, ChoosingARadioItemChecksItAndUnchecksItsGroupOnly) {
    TMenuItem* a = Radio("A", 1, true);
    TMenuItem* b = Radio("B", 1, false);
    TMenuItem* c = Radio("C", 1, false);
    TMenuItem* other = Radio("D", 2, true);
    EXPECT_EQ(a->Owner(), owner_) << "items belong to the menu's owner";
    EXPECT_EQ(owner_->FindComponent("B"), b);
    std::vector<std::string> clicks;
    // Each handler records its sender's Name, so clicks lists the items in the order they ran.
    for (TMenuItem* item : {a, b, c, other})
        item->OnClick = [&clicks](TObject* sender) { clicks.push_back(static_cast<TMenuItem*>(sender)->Name()); };
    int popups = 0;
    menu_->OnPopup = [&](TObject* sender) {
        EXPECT_EQ(sender, menu_);
        ++popups;
    };

    TMenuItem* pick = b;
    // The hook replaces the system's menu choice: Popup takes the item it returns as chosen.
    // Because it runs after OnPopup, it sees popups equal to 1.
    TPopupMenu::PopupHook = [&](TPopupMenu* m) {
        EXPECT_EQ(m, menu_);
        EXPECT_EQ(popups, 1) << "OnPopup runs before the menu shows";
        return pick;
    };
    EXPECT_EQ(menu_->Popup(10, 10), b);
    EXPECT_FALSE(a->Checked);
    EXPECT_TRUE(b->Checked);
    EXPECT_FALSE(c->Checked);
    EXPECT_TRUE(other->Checked) << "another group keeps its check";
    EXPECT_EQ(clicks, std::vector<std::string>{"B"});

    // Choosing the checked radio item again keeps it checked.
    popups = 0;
    // Picking b again runs its OnClick a second time, which is why clicks later holds "B" twice.
    EXPECT_EQ(menu_->Popup(10, 10), b);
    EXPECT_TRUE(b->Checked);

    // Without AutoCheck a radio item's click changes no check.
    c->AutoCheck = false;
    pick = c;
    popups = 0;
    // c is returned and its OnClick runs, but c stays unchecked and b keeps the group's check.
    EXPECT_EQ(menu_->Popup(10, 10), c);
    EXPECT_TRUE(b->Checked);
    EXPECT_FALSE(c->Checked);
    EXPECT_EQ(clicks, (std::vector<std::string>{"B", "B", "C"}));
}

TEST_F(MenuTest, AutoCheckTogglesAPlainItemAndNothingRunsForDismissOrDisabled) {
    TMenuItem* toggle = menu_->AddItem("Toggle", "Toggle");
    toggle->AutoCheck = true;
    TMenuItem* off = menu_->AddItem("Off", "Off");
    off->Enabled = false;
    int offClicks = 0;
    off->OnClick = [&](TObject*) { ++offClicks; };

    TMenuItem* pick = toggle;
    TPopupMenu::PopupHook = [&](TPopupMenu*) { return pick; };
    // Two picks of the same AutoCheck item: the first checks it and the second unchecks it.
    menu_->Popup(0, 0);
    EXPECT_TRUE(toggle->Checked);
    menu_->Popup(0, 0);
    EXPECT_FALSE(toggle->Checked);

    pick = off;
    // A disabled item returned by the hook counts as no choice: Popup returns nullptr and the
    // item's OnClick never runs.
    EXPECT_EQ(menu_->Popup(0, 0), nullptr);
    EXPECT_EQ(offClicks, 0);
    pick = nullptr;  // the menu was dismissed
    EXPECT_EQ(menu_->Popup(0, 0), nullptr);
}

TEST_F(MenuTest, SystemMenuHasTheItemsTheirChecksAndRadioMarks) {
    TMenuItem* help = menu_->AddItem("Help1", "Help");
    help->Default = true;
    menu_->AddItem("N1", "-");
    TMenuItem* hidden = menu_->AddItem("Hidden", "Hidden");
    hidden->Visible = false;
    TMenuItem* radio = Radio("Radio", 0, true);
    TMenuItem* grey = menu_->AddItem("Grey", "Grey");
    grey->Enabled = false;
    grey->Checked = true;

    // The caller owns the returned menu handle and destroys it at the end of the test.
    HMENU m = menu_->CreateMenuHandle();
    ASSERT_NE(m, nullptr);
    // Five items were added; only the hidden one is missing from the system menu.
    ASSERT_EQ(GetMenuItemCount(m), 4) << "the hidden item is left out";
    struct Want {
        UINT id;
        UINT type;
        UINT stateBits;
        const char* text;
    } want[] = {
        {1, MFT_STRING, MFS_DEFAULT, "Help"},
        {2, MFT_SEPARATOR, 0, ""},
        {4, MFT_RADIOCHECK, MFS_CHECKED, "Radio"},
        {5, MFT_STRING, MFS_CHECKED | MFS_GRAYED, "Grey"},
    };
    // TRUE in GetMenuItemInfoA looks items up by position, not by id.
    for (int i = 0; i < 4; ++i) {
        char text[64] = {};
        MENUITEMINFOA mi{};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
        mi.dwTypeData = text;
        mi.cch = sizeof text;
        ASSERT_TRUE(GetMenuItemInfoA(m, static_cast<UINT>(i), TRUE, &mi));
        EXPECT_EQ(mi.wID, want[i].id) << i;
        // MFT_STRING is 0, so masking with the separator and radio bits leaves 0 for plain text
        // items. A disabled item that is checked reports both MFS_CHECKED and MFS_GRAYED.
        EXPECT_EQ(mi.fType & (MFT_SEPARATOR | MFT_RADIOCHECK), want[i].type) << i;
        EXPECT_EQ(mi.fState & (MFS_CHECKED | MFS_GRAYED | MFS_DEFAULT), want[i].stateBits) << i;
        EXPECT_STREQ(text, want[i].text) << i;
    }
    DestroyMenu(m);
    (void)radio;
}

// ---- notification-area icon ----

namespace {

// A copy of the fields of one shell call. The tip is copied into a string so the record does not
// depend on the NOTIFYICONDATAA after the hook returns.
struct NotifyCall {
    DWORD action;
    HWND wnd;
    UINT id;
    UINT flags;
    UINT callback;
    HICON icon;
    std::string tip;
};

class TrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        // The static NotifyHook stands in for the shell call. Every action is recorded, and
        // accept_ decides whether the call reports success or failure.
        TTrayIcon::NotifyHook = [this](DWORD action, NOTIFYICONDATAA* d) {
            calls_.push_back(NotifyCall{action, d->hWnd, d->uID, d->uFlags, d->uCallbackMessage, d->hIcon, d->szTip});
            return accept_ ? TRUE : FALSE;
        };
        owner_ = new TComponent(nullptr);
        tray_ = new TTrayIcon(owner_);
    }
    // Resets the static hooks and the application's main form and minimise/restore handlers, so
    // later tests do not see this fixture's state.
    void TearDown() override {
        delete owner_;
        delete form_;
        TTrayIcon::NotifyHook = nullptr;
        TPopupMenu::PopupHook = nullptr;
        Application->SetMainForm(nullptr);
        Application->OnMinimize = nullptr;
        Application->OnRestore = nullptr;
    }
    void Send(UINT mouseMessage) {
        // Simulates the shell's callback: 1 goes in wParam and the mouse message in lParam, sent
        // to the icon's window.
        SendMessageA(tray_->CallbackWindow(), TTrayIcon::CallbackMessage, 1, static_cast<LPARAM>(mouseMessage));
    }
    // Shows a form and makes it the application's main form, the window that minimise and restore
    // act on.
    TForm* MainForm() {
        form_ = NewShownForm(200, 100);
        Application->SetMainForm(form_);
        return form_;
    }

    std::vector<NotifyCall> calls_;
    bool accept_ = true;
    TComponent* owner_ = nullptr;
    TTrayIcon* tray_ = nullptr;
    TForm* form_ = nullptr;
};

}  // namespace

TEST_F(TrayTest, ShowingAddsTheIconEveryTimeAndHidingRemovesIt) {
    ASSERT_NE(tray_->CallbackWindow(), nullptr);
    // The callback window has no parent, so it is top-level and receives the TaskbarCreated
    // broadcast used later.
    EXPECT_EQ(GetParent(tray_->CallbackWindow()), nullptr);
    EXPECT_FALSE(tray_->Visible());
    tray_->SetVisible(true);
    EXPECT_TRUE(tray_->Visible());
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].action, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(calls_[0].wnd, tray_->CallbackWindow());
    EXPECT_EQ(calls_[0].callback, TTrayIcon::CallbackMessage);
    EXPECT_EQ(calls_[0].flags & (NIF_MESSAGE | NIF_ICON), static_cast<UINT>(NIF_MESSAGE | NIF_ICON));
    EXPECT_NE(calls_[0].icon, nullptr) << "the application's icon without an image list";
    EXPECT_EQ(calls_[0].tip, "");

    // Shown again: the icon is added again (it comes back when the system has lost it).
    tray_->SetVisible(true);
    ASSERT_EQ(calls_.size(), 2u);
    EXPECT_EQ(calls_[1].action, static_cast<DWORD>(NIM_ADD));
    // The re-add reuses the first call's icon id.
    EXPECT_EQ(calls_[1].id, calls_[0].id);

    tray_->SetHint("Vandle");
    ASSERT_EQ(calls_.size(), 3u);
    // With the icon shown, changing the hint is sent as a modify, not as a new add.
    EXPECT_EQ(calls_[2].action, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_EQ(calls_[2].tip, "Vandle");

    tray_->SetVisible(false);
    EXPECT_FALSE(tray_->Visible());
    ASSERT_EQ(calls_.size(), 4u);
    EXPECT_EQ(calls_[3].action, static_cast<DWORD>(NIM_DELETE));
    tray_->SetVisible(false);
    EXPECT_EQ(calls_.size(), 4u) << "a hidden icon is not removed twice";
}

TEST_F(TrayTest, TheIconComesFromTheImageList) {
    // The image list is owned by owner_, so the fixture's TearDown frees it.
    auto* icons = new TImageList(owner_, 16, 16);
    HICON app = LoadIconA(nullptr, IDI_APPLICATION);
    icons->AddIcon(app);
    icons->AddIcon(app);
    tray_->Icons = icons;
    tray_->IconIndex = 1;
    tray_->SetVisible(true);
    ASSERT_EQ(calls_.size(), 1u);
    ICONINFO info{};
    // GetIconInfo creates copies of the icon's bitmaps, which the caller must delete, as done
    // below.
    ASSERT_TRUE(GetIconInfo(calls_[0].icon, &info)) << "a live icon";
    BITMAP bm{};
    // A monochrome icon has no colour bitmap, so its mask is measured instead. A width of 16 shows
    // the icon came from the 16x16 list.
    GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 16);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
}

TEST_F(TrayTest, ARefusedIconThrowsAndStaysHidden) {
    accept_ = false;
    EXPECT_THROW(tray_->SetVisible(true), Exception);
    EXPECT_FALSE(tray_->Visible());
    // The application is not watched for minimising: the taskbar button stays the way back.
    EXPECT_FALSE(static_cast<bool>(Application->OnMinimize));

    accept_ = true;
    // After a successful add, a second add refused by the system throws, but Visible stays true.
    tray_->SetVisible(true);
    accept_ = false;
    EXPECT_THROW(tray_->SetVisible(true), Exception) << "an icon already shown is refused by the system";
    EXPECT_TRUE(tray_->Visible());
}

TEST_F(TrayTest, EveryButtonPressRunsOnMouseDown) {
    std::vector<TMouseButton> downs, ups;
    tray_->OnMouseDown = [&](TObject* sender, TMouseButton b, TShiftState, int, int) {
        EXPECT_EQ(sender, tray_);
        downs.push_back(b);
    };
    tray_->OnMouseUp = [&](TObject*, TMouseButton b, TShiftState, int, int) { ups.push_back(b); };
    tray_->SetVisible(true);
    Send(WM_LBUTTONDOWN);
    Send(WM_RBUTTONDOWN);
    Send(WM_MBUTTONDOWN);
    // A mouse move is neither a press nor a release, so it runs neither handler.
    Send(WM_MOUSEMOVE);
    Send(WM_LBUTTONUP);
    Send(WM_MBUTTONUP);
    EXPECT_EQ(downs, (std::vector<TMouseButton>{mbLeft, mbRight, mbMiddle}));
    EXPECT_EQ(ups, (std::vector<TMouseButton>{mbLeft, mbMiddle}));
}

TEST_F(TrayTest, RightButtonReleaseShowsThePopupMenu) {
    auto* menu = new TPopupMenu(owner_);
    TMenuItem* exit = menu->AddItem("Exit1", "Exit");
    int exits = 0;
    exit->OnClick = [&](TObject*) { ++exits; };
    tray_->PopupMenu = menu;
    int shown = 0;
    TPopupMenu::PopupHook = [&](TPopupMenu* m) {
        EXPECT_EQ(m, menu);
        ++shown;
        return exit;
    };
    tray_->SetVisible(true);
    Send(WM_RBUTTONDOWN);
    EXPECT_EQ(shown, 0) << "the menu waits for the release";
    // The menu opens on the right button's release, and the item the hook returns runs its
    // OnClick.
    Send(WM_RBUTTONUP);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(exits, 1);
    Send(WM_LBUTTONUP);
    EXPECT_EQ(shown, 1) << "only the right button";

    // With PopupMenuOn off, a right-button release no longer opens the menu.
    tray_->PopupMenuOn = false;
    Send(WM_RBUTTONUP);
    EXPECT_EQ(shown, 1);
}

TEST_F(TrayTest, MinimisingHidesTheTaskbarButtonAndDoubleClickRestores) {
    TForm* main = MainForm();
    HWND h = main->Handle();
    int minimized = 0, restored = 0;
    Application->OnMinimize = [&](TObject*) { ++minimized; };
    Application->OnRestore = [&](TObject*) { ++restored; };
    tray_->SetVisible(true);

    Application->Minimize();
    // With the icon shown, minimising hides the main form, which removes its taskbar button.
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(h); }));
    EXPECT_TRUE(IsIconic(h));
    EXPECT_EQ(minimized, 1) << "the application's own handler still runs";

    int dbl = 0;
    tray_->OnDblClick = [&](TObject*) { ++dbl; };
    // A double-click runs OnDblClick and, with RestoreOn left at its default, shows and restores
    // the main form.
    Send(WM_LBUTTONDBLCLK);
    PumpPending();
    EXPECT_EQ(dbl, 1);
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_FALSE(IsIconic(h));
    EXPECT_GE(restored, 1);

    // Without the icon, minimising keeps the window (and its button).
    tray_->SetVisible(false);
    Application->Minimize();
    PumpPending();
    EXPECT_TRUE(IsIconic(h));
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(minimized, 2) << "the application's handler is back in place";
}

TEST_F(TrayTest, DoubleClickWithoutRestoreOnLeavesTheWindow) {
    TForm* main = MainForm();
    HWND h = main->Handle();
    // With RestoreOn false, a double-click leaves the window hidden; Restore must be called
    // directly.
    tray_->RestoreOn = false;
    tray_->SetVisible(true);
    Application->Minimize();
    ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(h); }));
    Send(WM_LBUTTONDBLCLK);
    PumpPending();
    EXPECT_FALSE(IsWindowVisible(h));
    tray_->Restore();
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_FALSE(IsIconic(h));
}

TEST_F(TrayTest, TheIconComesBackWhenTheNotificationAreaStartsAgain) {
    tray_->SetVisible(true);
    ASSERT_EQ(calls_.size(), 1u);
    // The notification area tells every top-level window that it has started again.
    static const UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    DWORD_PTR result = 0;
    // SMTO_ABORTIFHUNG with a 2000 ms limit keeps a hung top-level window from blocking the
    // broadcast.
    SendMessageTimeoutA(HWND_BROADCAST, taskbarCreated, 0, 0, SMTO_ABORTIFHUNG, 2000, &result);
    // Allows up to 3000 ms for the re-add to show up among the recorded calls.
    ASSERT_TRUE(PumpUntil([&] { return calls_.size() >= 2; }, 3000)) << "the broadcast reached the icon";
    EXPECT_EQ(calls_[1].action, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(calls_[1].wnd, tray_->CallbackWindow());
    EXPECT_NE(calls_[1].icon, nullptr);
    EXPECT_TRUE(tray_->Visible());

    // A hidden icon is not put back.
    tray_->SetVisible(false);
    const size_t before = calls_.size();
    SendMessageTimeoutA(HWND_BROADCAST, taskbarCreated, 0, 0, SMTO_ABORTIFHUNG, 2000, &result);
    PumpPending();
    EXPECT_EQ(calls_.size(), before);
}

TEST_F(TrayTest, ARefusedAddIsTriedAgainUntilTheSystemTakesTheIcon) {
    TForm* main = MainForm();
    accept_ = false;
    EXPECT_THROW(tray_->SetVisible(true), Exception);
    EXPECT_FALSE(tray_->Visible());
    // Still refused: tried again on the retry ticks, and still hidden.
    ASSERT_TRUE(PumpUntil([&] { return calls_.size() >= 2; }, 3 * TTrayIcon::RetryInterval + 1000));
    EXPECT_FALSE(tray_->Visible());
    // The notification area is up now: the next try puts the icon there, and minimising then hides
    // the taskbar button as for any shown icon.
    accept_ = true;
    ASSERT_TRUE(PumpUntil([&] { return tray_->Visible(); }, 3 * TTrayIcon::RetryInterval + 1000));
    EXPECT_EQ(calls_.back().action, static_cast<DWORD>(NIM_ADD));
    const size_t added = calls_.size();
    Application->Minimize();
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(main->Handle()); }));
    // No further tries once it is there.
    PumpUntil([] { return false; }, 2 * TTrayIcon::RetryInterval);
    EXPECT_EQ(calls_.size(), added);

    // Hiding an icon whose add waits stops the tries.
    tray_->SetVisible(false);
    accept_ = false;
    EXPECT_THROW(tray_->SetVisible(true), Exception);
    // Hiding while an add is still waiting to be retried must end the retries, which the call
    // count then confirms.
    tray_->SetVisible(false);
    const size_t stopped = calls_.size();
    PumpUntil([] { return false; }, 2 * TTrayIcon::RetryInterval);
    EXPECT_EQ(calls_.size(), stopped);
}

TEST(TrayShellTest, TheSystemTakesTheIconOnceAndRefusesItWhileShown) {
    // The real notification area: a second add of a shown icon is refused, as the program expects.
    EnsureApplication();
    // With no hook in place, the real shell call is made.
    ASSERT_FALSE(static_cast<bool>(TTrayIcon::NotifyHook));
    TTrayIcon tray(nullptr);
    tray.SetVisible(true);
    EXPECT_TRUE(tray.Visible());
    // A second add of an icon already shown throws, while the icon stays visible.
    EXPECT_THROW(tray.SetVisible(true), Exception);
    EXPECT_TRUE(tray.Visible());
    tray.SetVisible(false);
    EXPECT_FALSE(tray.Visible());
    // Removed: it can be added again.
    tray.SetVisible(true);
    EXPECT_TRUE(tray.Visible());
    tray.SetVisible(false);
    // No fixture clears the application's minimise and restore handlers here, so the test does it
    // itself.
    Application->OnMinimize = nullptr;
    Application->OnRestore = nullptr;
}

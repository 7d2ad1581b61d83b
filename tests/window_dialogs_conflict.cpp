// The two conflict dialogs: how they look, what each button answers and keeps, the rename-side menu,
// the focus from one showing to the next, and a close by the window manager.
#include "Existsform.h"
#include "Folderexists.h"

#include "ExtCtrls.h"
#include "Forms.h"
#include "TestWindows.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace test_support;

// Runs `step` from a timer inside the modal loop of `form` once it shows, until it returns true.
// The timer is freed with the form.
void WhileModal(TCustomForm* form, std::function<bool()> step) {
    // The timer belongs to the form, so each call adds a new timer. Ticks that come before the
    // modal loop starts, or after the window is hidden, return without calling the step. This way
    // the step only runs while the dialog is on screen inside its loop.
    auto* timer = new TTimer(form);
    timer->SetInterval(10);
    timer->SetOnTimer([form, timer, step](TObject*) {
        if (!form->InModal() || !IsWindowVisible(form->HandleOrNull())) return;
        // A step that returns false is called again on the next tick, 10 ms later. Disabling the
        // timer after a true return stops the step from acting a second time in the same showing.
        if (step()) timer->SetEnabled(false);
    });
}

// How many timer ticks a step may wait for a shown dialog to get the focus (about two seconds).
constexpr int kFocusTicks = 200;

// What a user's click does to a push button: the press takes the focus, the release clicks.
void PressButton(TControl* button) { SendMessageA(button->Handle(), BM_CLICK, 0, 0); }

// One dialog seen through the members both classes share, so that one table covers both.
struct Dialog {
    // Used in SCOPED_TRACE so a failure names the dialog it came from.
    const char* name;
    std::function<TForm*()> make;
    // Not owned here: the fixture deletes both forms in TearDown, so a Dialog is only valid during
    // its test.
    TForm* form = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* FileLabel = nullptr;
    TLabel* CompInfoLabel = nullptr;
    TPanel* Panel1 = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    TBitBtn* BitBtn2 = nullptr;
    TBitBtn* BitBtn3 = nullptr;
    TBitBtn* Rename = nullptr;
    TCheckBox* cbSameSelection = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* RenameNewFile1 = nullptr;
    TMenuItem* RenameOldFile1 = nullptr;
    std::function<void(int)> clickHandler;  // the published handler of the button with that code
};

// Copies the member pointers from either form class into one Dialog, so a test loop can treat both
// dialogs alike. It works for any form type that has every member named below.
template <class Form>
Dialog View(Form* f, const char* name) {
    Dialog d;
    d.name = name;
    d.form = f;
    d.Label1 = f->Label1;
    d.FileLabel = f->FileLabel;
    d.CompInfoLabel = f->CompInfoLabel;
    d.Panel1 = f->Panel1;
    d.BitBtn1 = f->BitBtn1;
    d.BitBtn2 = f->BitBtn2;
    d.BitBtn3 = f->BitBtn3;
    d.Rename = f->Rename;
    d.cbSameSelection = f->cbSameSelection;
    d.PopupMenu1 = f->PopupMenu1;
    d.RenameNewFile1 = f->RenameNewFile1;
    d.RenameOldFile1 = f->RenameOldFile1;
    // Answer codes map as 1 to BitBtn1, 2 to BitBtn2, 3 to BitBtn3 and 4 to Rename, the same
    // numbers the tests expect back as ModalResult and Tag. Any other code calls nothing.
    d.clickHandler = [f](int code) {
        switch (code) {
            case 1:
                f->BitBtn1Click(f->BitBtn1);
                break;
            case 2:
                f->BitBtn2Click(f->BitBtn2);
                break;
            case 3:
                f->BitBtn3Click(f->BitBtn3);
                break;
            case 4:
                f->RenameClick(f->Rename);
                break;
        }
    };
    return d;
}

class ConflictDialogs : public ::testing::Test {
protected:
    // Both hooks are cleared first, so that ShowModal and pop-up menus run without any hook a
    // previous test may have left behind.
    void SetUp() override {
        EnsureApplication();
        TCustomForm::ShowModalHook = nullptr;
        TPopupMenu::PopupHook = nullptr;
        file = new TFileExistsForm(nullptr);
        folder = new TFolderExistsForm(nullptr);
        // The order matters: tests index dialogs[0] as the file dialog and dialogs[1] as the
        // folder dialog.
        dialogs = {View(file, "file dialog"), View(folder, "folder dialog")};
    }
    // The hooks are cleared before the forms are deleted, and deleting each form also frees every
    // WhileModal timer it owns.
    void TearDown() override {
        TCustomForm::ShowModalHook = nullptr;
        TPopupMenu::PopupHook = nullptr;
        delete file;
        delete folder;
    }

    TFileExistsForm* file = nullptr;
    TFolderExistsForm* folder = nullptr;
    std::vector<Dialog> dialogs;
};

TEST_F(ConflictDialogs, FileDialogLooksAsStored) {
    HWND h = file->Handle();
    EXPECT_EQ(ClassOf(h), "TFileExistsForm");
    EXPECT_EQ(file->Caption(), "File already exists ");
    EXPECT_EQ(file->ClientWidth(), 513);
    EXPECT_EQ(file->ClientHeight(), 172);
    EXPECT_EQ(file->BorderStyle(), bsSingle);
    EXPECT_EQ(file->BorderIcons(), 0u);
    // With bsSingle and no border icons, the window has no system menu, no resize frame and no
    // minimise or maximise box.
    EXPECT_EQ(GetWindowLongPtrA(h, GWL_STYLE) & (WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
    EXPECT_EQ(file->Position(), poScreenCenter);
    EXPECT_EQ(file->FormStyle(), fsStayOnTop);
    // fsStayOnTop shows up at the window level as WS_EX_TOPMOST.
    EXPECT_NE(GetWindowLongPtrA(h, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(ColorToRGB(file->Color()), RGB(0xDD, 0xFF, 0xDD));
    EXPECT_EQ(ColorToRGB(file->Panel1->Color()), RGB(0xDD, 0xFF, 0xDD));
    EXPECT_EQ(file->Font().Name(), "MS Sans Serif");
    EXPECT_EQ(file->Font().Size(), 8);
    EXPECT_FALSE(file->Visible());

    EXPECT_EQ(file->Label1->Caption(), "The same named file already exists. Select the operation for it.");
    EXPECT_TRUE(file->Label1->Transparent());
    EXPECT_TRUE(file->FileLabel->Transparent());
    EXPECT_TRUE(file->CompInfoLabel->Transparent());
    EXPECT_LT(file->Label1->Top(), file->FileLabel->Top());
    // CompInfoLabel sits directly below FileLabel, with no gap between them.
    EXPECT_EQ(file->CompInfoLabel->Top(), file->FileLabel->Top() + file->FileLabel->Height());
    // A border of 3 inside the frame: the comparison gives up the 6 pixels (54 less 6).
    EXPECT_EQ(file->CompInfoLabel->Height(), 48);
    EXPECT_EQ(file->Panel1->Align(), alBottom);
    EXPECT_EQ(file->Panel1->Height(), 92);
    // Top 77 plus height 92 gives 169, which is 172 less 3: the panel stops at the bottom border
    // of 3.
    EXPECT_EQ(file->Panel1->Top(), 77);
    EXPECT_EQ(file->Panel1->BevelOuter(), bvNone);

    struct {
        TBitBtn* button;
        const char* caption;
        int left;
    } const buttons[] = {{file->BitBtn1, "Overwrite", 16},
                         {file->BitBtn2, "Skip", 104},
                         {file->BitBtn3, "Update", 197},
                         {file->Rename, "Auto Rename", 285}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.caption);
        EXPECT_EQ(b.button->Caption(), b.caption);
        EXPECT_EQ(b.button->Parent(), file->Panel1);
        // Every button is 75 by 60 at top 6 in the panel. Only the left edge differs (16, 104,
        // 197, 285), following the table's order.
        EXPECT_EQ(b.button->BoundsRect(), Bounds(b.left, 6, 75, 60));
        EXPECT_EQ(b.button->Layout, blGlyphTop);
        // No button is default or cancel, so neither Enter nor Escape is tied to an answer.
        EXPECT_FALSE(b.button->Default());
        EXPECT_FALSE(b.button->Cancel);
    }
    EXPECT_EQ(file->cbSameSelection->Caption(), "Use same selection  for other files");
    EXPECT_EQ(file->cbSameSelection->Left(), 16);
    EXPECT_EQ(file->cbSameSelection->Top(), 72);
    EXPECT_EQ(file->cbSameSelection->Width(), 201);
    EXPECT_FALSE(file->cbSameSelection->Checked());
    // A Tag of 0 means no answer has been given yet.
    EXPECT_EQ(file->cbSameSelection->Tag, 0);
}

// The folder dialog differs from the file dialog: it is not stay-on-top, it has a blue tint, and
// its panel reaches the bottom edge. Here 72 plus 105 gives 177, the client height, so there is no
// border.
TEST_F(ConflictDialogs, FolderDialogLooksAsStored) {
    HWND h = folder->Handle();
    EXPECT_EQ(ClassOf(h), "TFolderExistsForm");
    EXPECT_EQ(folder->Caption(), "Folder already exists ");
    EXPECT_EQ(folder->ClientWidth(), 560);
    EXPECT_EQ(folder->ClientHeight(), 177);
    EXPECT_EQ(folder->BorderStyle(), bsSingle);
    EXPECT_EQ(folder->BorderIcons(), 0u);
    EXPECT_EQ(folder->Position(), poScreenCenter);
    EXPECT_EQ(folder->FormStyle(), fsNormal);
    EXPECT_EQ(GetWindowLongPtrA(h, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(ColorToRGB(folder->Color()), RGB(0xDD, 0xDD, 0xFF));
    EXPECT_EQ(ColorToRGB(folder->Panel1->Color()), RGB(0xDD, 0xDD, 0xFF));
    EXPECT_FALSE(folder->Visible());

    EXPECT_EQ(folder->Label1->Caption(), "The same named folder already exists. Select the operation for it.");
    EXPECT_EQ(folder->CompInfoLabel->Height(), 46);
    EXPECT_EQ(folder->Panel1->Height(), 105);
    EXPECT_EQ(folder->Panel1->Top(), 72);

    struct {
        TBitBtn* button;
        const char* caption;
        int left;
    } const buttons[] = {{folder->BitBtn3, "Update", 13},
                         {folder->BitBtn1, "Replace", 104},
                         {folder->BitBtn2, "Skip", 200},
                         {folder->Rename, "Auto Rename", 301}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.caption);
        EXPECT_EQ(b.button->Caption(), b.caption);
        EXPECT_EQ(b.button->BoundsRect(), Bounds(b.left, 14, 75, 60));
    }
    EXPECT_EQ(folder->cbSameSelection->Caption(), "Use same selection  for other folder");
    EXPECT_EQ(folder->cbSameSelection->Left(), 16);
    EXPECT_EQ(folder->cbSameSelection->Top(), 80);
    EXPECT_EQ(folder->cbSameSelection->Width(), 273);
}

// Each control's TabOrder equals its position along the strip, so for the folder dialog, tab order
// 0 is BitBtn3.
TEST_F(ConflictDialogs, TabOrderRunsAlongTheStrip) {
    const std::vector<TControl*> fileOrder = {file->BitBtn1, file->BitBtn2, file->BitBtn3, file->Rename,
                                              file->cbSameSelection};
    const std::vector<TControl*> folderOrder = {folder->BitBtn3, folder->BitBtn1, folder->BitBtn2, folder->Rename,
                                                folder->cbSameSelection};
    for (const auto& order : {fileOrder, folderOrder}) {
        for (size_t i = 0; i < order.size(); ++i) {
            SCOPED_TRACE(order[i]->Caption());
            EXPECT_EQ(order[i]->TabOrder(), static_cast<int>(i));
            EXPECT_TRUE(order[i]->TabStop());
        }
    }
}

// Calls the published handlers directly, with no window messages. The Tag on cbSameSelection keeps
// the code of the last answer.
TEST_F(ConflictDialogs, EachButtonKeepsItsCodeInTheTagAndEndsWithIt) {
    for (Dialog& d : dialogs) {
        for (int code = 1; code <= 4; ++code) {
            SCOPED_TRACE(std::string(d.name) + " code " + std::to_string(code));
            // Resetting to mrNone first means each check sees only the value set by this code.
            d.form->SetModalResult(mrNone);
            d.clickHandler(code);
            EXPECT_EQ(d.cbSameSelection->Tag, code);
            EXPECT_EQ(d.form->ModalResult(), code);
            EXPECT_FALSE(d.cbSameSelection->Checked());  // only the user turns the box on
        }
    }
}

TEST_F(ConflictDialogs, EachButtonOnScreenRunsItsHandler) {
    // The button's own click, through its window, reaches the published handler.
    for (Dialog& d : dialogs) {
        struct {
            TBitBtn* button;
            int code;
        } const presses[] = {{d.BitBtn1, 1}, {d.BitBtn2, 2}, {d.BitBtn3, 3}, {d.Rename, 4}};
        for (const auto& p : presses) {
            SCOPED_TRACE(std::string(d.name) + " " + p.button->Caption());
            d.form->SetModalResult(mrNone);
            // BM_CLICK goes through the button's window, so this checks that OnClick is wired to
            // the handler. ModalResult is set even though no modal loop runs.
            PressButton(p.button);
            EXPECT_EQ(d.cbSameSelection->Tag, p.code);
            EXPECT_EQ(d.form->ModalResult(), p.code);
        }
    }
}

TEST_F(ConflictDialogs, FocusStartsOnTheFirstAnswerThenStaysWhereItWasLeft) {
    struct {
        Dialog* d;
        TBitBtn* first;
        TBitBtn* pressed;
    } cases[] = {{&dialogs[0], file->BitBtn1, file->BitBtn3}, {&dialogs[1], folder->BitBtn3, folder->BitBtn2}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.d->name);
        // The focus lands once the shown window is active, which under X can come a few ticks late.
        int ticks = 0;
        HWND focusedAtFirst = nullptr;
        WhileModal(c.d->form, [&] {
            focusedAtFirst = GetFocus();
            // If the focus is still null after kFocusTicks ticks, the step presses the button
            // anyway. The loop then ends and the focus check fails, instead of the test hanging.
            if (focusedAtFirst == nullptr && ++ticks < kFocusTicks) return false;
            PressButton(c.pressed);
            return true;
        });
        // Pressing BitBtn3 answers 3 and pressing BitBtn2 answers 2, matching the handler codes.
        EXPECT_EQ(c.d->form->ShowModal(), c.pressed == c.d->BitBtn3 ? 3 : 2);
        EXPECT_EQ(focusedAtFirst, c.first->HandleOrNull());
        EXPECT_FALSE(IsWindowVisible(c.d->form->HandleOrNull()));

        // This is the second showing of the same form, with the tick count reset so it gets its
        // own wait.
        ticks = 0;
        HWND focusedAtSecond = nullptr;
        WhileModal(c.d->form, [&] {
            focusedAtSecond = GetFocus();
            if (focusedAtSecond == nullptr && ++ticks < kFocusTicks) return false;
            PressButton(c.d->BitBtn2);
            return true;
        });
        EXPECT_EQ(c.d->form->ShowModal(), 2);
        EXPECT_EQ(c.d->cbSameSelection->Tag, 2);
        // On the second showing the focus returns to the button pressed last time, not to the
        // first answer.
        EXPECT_EQ(focusedAtSecond, c.pressed->HandleOrNull());
    }
}

TEST_F(ConflictDialogs, ClosedByTheWindowManagerAnswersTwoAndKeepsTheTag) {
    for (Dialog& d : dialogs) {
        SCOPED_TRACE(d.name);
        // The Tag is set to 3 directly, before the dialog is shown.
        d.clickHandler(3);
        ASSERT_EQ(d.cbSameSelection->Tag, 3);
        WhileModal(d.form, [&] {
            // SC_CLOSE is posted the way a window manager's close would arrive. Because the step
            // returns true, it is posted only once.
            PostMessageA(d.form->HandleOrNull(), WM_SYSCOMMAND, SC_CLOSE, 0);
            return true;
        });
        // The close answers 2, like Skip, but it does not overwrite the remembered code 3 in the
        // Tag.
        EXPECT_EQ(d.form->ShowModal(), 2);
        EXPECT_EQ(d.cbSameSelection->Tag, 3);
        EXPECT_FALSE(IsWindowVisible(d.form->HandleOrNull()));
    }
}

// The other window is read from inside the modal loop, and read again after the answer, to check
// it is disabled and then enabled again.
TEST_F(ConflictDialogs, ModalLoopDisablesTheOtherWindowsUntilAnswered) {
    auto* other = new TForm(nullptr, "TConflictTestOwner");
    other->SetBounds(10, 10, 200, 100);
    other->Show();
    bool otherEnabledWhileModal = true;
    WhileModal(file, [&] {
        otherEnabledWhileModal = IsWindowEnabled(other->HandleOrNull()) != FALSE;
        PressButton(file->BitBtn2);
        return true;
    });
    EXPECT_EQ(file->ShowModal(), 2);
    EXPECT_FALSE(otherEnabledWhileModal);
    EXPECT_TRUE(IsWindowEnabled(other->HandleOrNull()));
    // The test owns this form, since it was created with no owner.
    delete other;
}

TEST_F(ConflictDialogs, RenameSideMenuFlipsItsOwnItemOnly) {
    for (Dialog& d : dialogs) {
        SCOPED_TRACE(d.name);
        EXPECT_EQ(d.RenameNewFile1->Caption(), "Rename New File");
        EXPECT_EQ(d.RenameOldFile1->Caption(), "Rename Old File");
        for (TMenuItem* item : {d.RenameNewFile1, d.RenameOldFile1}) {
            // Both items are radio items in group 1.
            EXPECT_TRUE(item->RadioItem);
            EXPECT_EQ(item->GroupIndex, 1);
        }
        ASSERT_EQ(d.PopupMenu1->ItemCount(), 2);
        EXPECT_TRUE(d.RenameNewFile1->Checked);
        EXPECT_FALSE(d.RenameOldFile1->Checked);

        // A right click on "Auto Rename" opens the menu; the hook chooses like the user would.
        TPopupMenu* shown = nullptr;
        TMenuItem* choice = nullptr;
        // The hook stands in for showing the menu. It records which menu was asked for and returns
        // the item the test wants chosen.
        TPopupMenu::PopupHook = [&](TPopupMenu* m) {
            shown = m;
            return choice;
        };
        // Sends the right button's press and release through Perform, so the button's own message
        // handling opens the menu.
        auto rightClick = [&](TMenuItem* item) {
            choice = item;
            shown = nullptr;
            d.Rename->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
            d.Rename->Perform(WM_RBUTTONUP, 0, MAKELPARAM(10, 10));
        };

        struct {
            TMenuItem* clicked;
            bool newTicked, oldTicked;
        } const steps[] = {
            {d.RenameNewFile1, false, false},  // unticking the ticked one leaves both unticked
            {d.RenameNewFile1, true, false},   // and ticking it again
            {d.RenameOldFile1, false, true},   // ticking the other one unticks the first
            {d.RenameOldFile1, false, false}, {d.RenameOldFile1, false, true}, {d.RenameNewFile1, true, false},
        };
        // The last three steps repeat the same rule from the Old side: Old is unticked, then
        // ticked again, and then New takes the tick back.
        for (const auto& s : steps) {
            rightClick(s.clicked);
            EXPECT_EQ(shown, d.PopupMenu1);
            EXPECT_EQ(d.RenameNewFile1->Checked, s.newTicked) << s.clicked->Caption();
            EXPECT_EQ(d.RenameOldFile1->Checked, s.oldTicked) << s.clicked->Caption();
        }
        // The menu gives no answer; a left click does, at once.
        EXPECT_EQ(d.cbSameSelection->Tag, 0);
        EXPECT_EQ(d.form->ModalResult(), mrNone);
        // With choice null, a menu opened by mistake would pick nothing. Resetting shown to null
        // lets the test detect whether a menu opened at all.
        choice = nullptr;
        shown = nullptr;
        d.Rename->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        d.Rename->Perform(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
        EXPECT_EQ(shown, nullptr);
        // A left click answers 4 right away.
        EXPECT_EQ(d.cbSameSelection->Tag, 4);
        EXPECT_EQ(d.form->ModalResult(), 4);
        TPopupMenu::PopupHook = nullptr;
    }
}

// The changes go to the folder dialog only, and the file dialog's Tag, box, menu tick and
// ModalResult are checked to be unchanged. The two instances share none of this state.
TEST_F(ConflictDialogs, TheTwoDialogsKeepTheirOwnState) {
    folder->BitBtn2Click(folder->BitBtn2);
    folder->cbSameSelection->SetChecked(true);
    folder->RenameNewFile1Click(folder->RenameNewFile1);
    EXPECT_EQ(file->cbSameSelection->Tag, 0);
    EXPECT_FALSE(file->cbSameSelection->Checked());
    EXPECT_TRUE(file->RenameNewFile1->Checked);
    EXPECT_EQ(file->ModalResult(), mrNone);
}

TEST_F(ConflictDialogs, TurningTheBoxOffKeepsTheRememberedCode) {
    file->BitBtn1Click(file->BitBtn1);
    file->cbSameSelection->SetChecked(true);
    file->cbSameSelection->SetChecked(false);
    EXPECT_EQ(file->cbSameSelection->Tag, 1);
    // The user's own click on the box turns it on and off; it gives no answer.
    SendMessageA(file->cbSameSelection->Handle(), BM_CLICK, 0, 0);
    // The box was off, so one click turns it on, and the remembered code 1 stays.
    EXPECT_TRUE(file->cbSameSelection->Checked());
    EXPECT_EQ(file->cbSameSelection->Tag, 1);
}

}  // namespace

TEST_F(ConflictDialogs, TabAndShiftTabCycleThroughTheButtonsAndTheBox) {
    // Keys as the user types them: posted to the focused window, handled by the dialog's loop.
    struct {
        Dialog* d;
        std::vector<TControl*> order;  // the tab order, starting at the focused first answer
    } cases[] = {
        {&dialogs[0], {file->BitBtn1, file->BitBtn2, file->BitBtn3, file->Rename, file->cbSameSelection}},
        {&dialogs[1], {folder->BitBtn3, folder->BitBtn1, folder->BitBtn2, folder->Rename, folder->cbSameSelection}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.d->name);
        // Holds the focused window recorded on each tick, in the order the ticks came.
        std::vector<HWND> seen;
        int ticks = 0;
        bool shifted = false;
        const size_t n = c.order.size();
        WhileModal(c.d->form, [&] {
            HWND focus = GetFocus();
            // Only the first focus is waited for. After that, every tick records one focus and
            // posts one Tab.
            if (seen.empty() && focus == nullptr && ++ticks < kFocusTicks) return false;
            seen.push_back(focus);
            // After n+2 records (one full round plus one more step), Shift is set down in the
            // thread's keyboard state, so the next Tab moves backward.
            if (seen.size() == n + 2) {
                BYTE keys[256];
                GetKeyboardState(keys);
                keys[VK_SHIFT] = 0x80;
                SetKeyboardState(keys);
                shifted = true;
            }
            // For n = 5, records 0 to 6 follow order[i % 5] and record 7 is the Shift+Tab's
            // result. Once that eighth record (n+3) is in, Shift is released and Skip ends the
            // loop.
            if (seen.size() == n + 3) {
                BYTE keys[256];
                GetKeyboardState(keys);
                keys[VK_SHIFT] = 0;
                SetKeyboardState(keys);
                PressButton(c.d->BitBtn2);
                return true;
            }
            // A Tab press and release are posted to the focused window. The release's lParam
            // 0xC0000001 sets the transition and previous-state bits with a repeat count of 1.
            PostMessageA(focus, WM_KEYDOWN, VK_TAB, 1);
            PostMessageA(focus, WM_KEYUP, VK_TAB, 0xC0000001);
            return false;
        });
        EXPECT_EQ(c.d->form->ShowModal(), 2);
        // This proves the loop reached the Shift+Tab step and did not end early.
        ASSERT_TRUE(shifted);
        // Round once and one more forward, then Shift+Tab back to the first answer.
        std::vector<HWND> expected;
        for (size_t i = 0; i <= n + 1; ++i) expected.push_back(c.order[i % n]->HandleOrNull());
        expected.push_back(c.order[0]->HandleOrNull());
        EXPECT_EQ(seen, expected);
    }
}

// The main window on a real window for the layout and section tests: started without an argument
// ("new_window"), with the folder-tree timers stopped before they embed the shell's dialogs, and shown.
#pragma once

#include "Mainfrm.h"
#include "TestWindows.h"

#include <gtest/gtest.h>

#include <string>

namespace layout_test {

class LayoutWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::EnsureApplication();
        StartArgumentHook = [] { return std::string("new_window"); };
        MessageBoxHook = [this](HWND, const std::string& text, const std::string&, UINT) {
            messages.push_back(text);
            return IDOK;
        };
        win = new TQuorCopyPasteWin(Application);
        QuorCopyPasteWin = win;
        // No embedded folder trees here: their dialogs would run nested message loops.
        win->Timer1->SetEnabled(false);
        win->Timer2->SetEnabled(false);
        win->Show();
        test_support::PumpPending();
    }

    void TearDown() override {
        delete win;
        win = nullptr;
        QuorCopyPasteWin = nullptr;
        StartArgumentHook = nullptr;
        MessageBoxHook = nullptr;
        test_support::PumpPending();
    }

    // Runs the fold animation to its end by its own handler; false when it does not end.
    bool FinishAnimation(int maxTicks = 200) {
        for (int i = 0; i < maxTicks && win->Timer3->Enabled(); ++i) win->Timer3Timer(win->Timer3);
        return !win->Timer3->Enabled();
    }

    // Opens a section as a click on its title does, and lets the animation end.
    void Open(int index) {
        win->CopyCutLabelClick(win->FSectionLabels[index]);
        ASSERT_TRUE(FinishAnimation());
        ASSERT_EQ(win->ScrollBox2->Tag, index);
    }

    // Sets the window's outer size and lets the layout follow.
    void ResizeWindow(int width, int height) {
        SetWindowPos(win->Handle(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        test_support::PumpPending();
    }

    TQuorCopyPasteWin* win = nullptr;
    std::vector<std::string> messages;
};

}  // namespace layout_test

// What the main window draws and how it paints: the hover colour of a title reaches its icon panel and
// the picture in it, the filters' scroll bar has its colour, the sections' scroll box paints
// composited, and the tooltip has the window's hint settings from the start.
#include "window_layout_fixture.h"

#include <commctrl.h>

namespace {

class LayoutDrawingTest : public layout_test::LayoutWindowTest {
protected:
    void SetUp() override {
        // The tooltip outlives the windows of earlier tests: give it the library's defaults first, so
        // that only this window's start can set it.
        test_support::EnsureApplication();
        Application->HintPause = 500;
        Application->HintHidePause = 2500;
        Application->HintColor = clInfoBk;
        Application->HintWindow();
        LayoutWindowTest::SetUp();
    }

    // The mouse moves over a control: a real WM_MOUSEMOVE through the message loop.
    void MoveMouseOver(TControl* c) {
        PostMessageA(c->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
        test_support::PumpPending();
    }

    // One pixel of what the window shows, in its window coordinates (frame included).
    static COLORREF PixelOf(HWND h, int x, int y) {
        HDC dc = GetWindowDC(h);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(h, dc);
        return c;
    }

    // Near its top-left corner a section picture is transparent: it shows the icon panel's colour. Read
    // from a capture of the whole main window, as the user sees it.
    COLORREF BackOfPicture(TControl* picture) {
        RECT r, w;
        GetWindowRect(picture->Handle(), &r);
        GetWindowRect(win->Handle(), &w);
        return layout_test::CaptureWindow(win->Handle()).At(r.left - w.left, r.top + 2 - w.top);
    }
};

const COLORREF kEvenPanel = RGB(204, 255, 170), kOddPanel = RGB(255, 204, 170);
const COLORREF kEvenHover = RGB(0, 255, 0), kOddHover = RGB(255, 136, 136);

}  // namespace

TEST_F(LayoutDrawingTest, HoverColoursTheIconPanelsPictureAndThePreviousOneLosesIt) {
    ASSERT_EQ(BackOfPicture(win->imcopy1), kEvenPanel);
    ASSERT_EQ(BackOfPicture(win->Image1), kOddPanel);

    MoveMouseOver(win->CopyCutLabel);
    EXPECT_EQ(PixelOf(win->CopyCutLabel->Handle(), win->CopyCutLabel->Width() - 40, 4), kEvenHover)
        << "the title right of its text";
    EXPECT_EQ(BackOfPicture(win->imcopy1), kEvenHover) << "the operation's picture in its icon panel";

    MoveMouseOver(win->SettingsLabel);
    EXPECT_EQ(BackOfPicture(win->Image1), kOddHover);
    EXPECT_EQ(BackOfPicture(win->imcopy1), kEvenPanel) << "the previous title's picture loses the hover colour";

    // Onto the open section's title: every picture shows its panel's colour again.
    MoveMouseOver(win->ProgressLabel);
    EXPECT_EQ(BackOfPicture(win->Image1), kOddPanel);
    EXPECT_EQ(BackOfPicture(win->imcopy1), kEvenPanel);
}

TEST_F(LayoutDrawingTest, TheFiltersScrollBarIsDrawnInLime) {
    Open(2);
    TScrollBox* box = win->ScrollBox1;
    ASSERT_GT(box->VertScrollRange(), box->ClientHeight()) << "the filters scroll in the open section";
    test_support::PumpPending();
    // The lower part of the track, above the arrow at the bottom (the thumb stands at the top).
    RECT r;
    GetWindowRect(box->Handle(), &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int bar = GetSystemMetrics(SM_CXVSCROLL), arrow = GetSystemMetrics(SM_CYVSCROLL);
    EXPECT_EQ(PixelOf(box->Handle(), w - bar / 2 - 1, h - arrow - 4), RGB(0, 255, 0));
    // The bar stands beside the filters, not over them.
    EXPECT_LE(win->Panel2->Left() + win->Panel2->Width(), w - bar);
}

TEST_F(LayoutDrawingTest, TheSectionsBoxPaintsComposited) {
    const LONG_PTR ex = GetWindowLongPtrA(win->ScrollBox2->Handle(), GWL_EXSTYLE);
    EXPECT_TRUE(ex & WS_EX_COMPOSITED);
}

TEST_F(LayoutDrawingTest, TheTooltipHasTheWindowsHintSettingsFromTheStart) {
    // The tooltip that shows the hint of "Stop searching...", found by its tool.
    HWND tool = win->StopSearch->Handle();
    HWND tip = nullptr;
    struct Search {
        HWND tool;
        HWND found;
    } search{tool, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            if (test_support::ClassOf(h) != TOOLTIPS_CLASSA) return TRUE;
            TOOLINFOA ti{};
            ti.cbSize = sizeof ti;
            ti.uFlags = TTF_IDISHWND;
            ti.hwnd = GetParent(s->tool);
            ti.uId = reinterpret_cast<UINT_PTR>(s->tool);
            if (!SendMessageA(h, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&ti))) return TRUE;
            s->found = h;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    tip = search.found;
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(SendMessageA(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 100);
    EXPECT_EQ(SendMessageA(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 10000);
    EXPECT_EQ(static_cast<COLORREF>(SendMessageA(tip, TTM_GETTIPBKCOLOR, 0, 0)), ColorToRGB(clSkyBlue));
}

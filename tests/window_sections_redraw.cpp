// The sections box drawn once after many changes: the hold on a window's drawing, and the window as a
// search and a run leave it, drawn, after their layout ran under such a hold.
#include "window_layout_fixture.h"

#include "Redrawhold.h"
#include "TestFiles.h"

#include <memory>
#include <string>

namespace {

class SectionsRedrawTest : public layout_test::LayoutWindowTest {
protected:
    // The open section as the user sees it: the sections box shown, and the section's title drawn in
    // the section's colour where the section stands now (another section stood there before).
    void ExpectShownAndDrawn(TPanel* section, TLabel* title) {
        SCOPED_TRACE(section->Name());
        test_support::PumpPending();
        HWND box = win->ScrollBox2->Handle();
        ASSERT_TRUE(IsWindowVisible(box));
        POINT pt{section->Left() + section->Width() * 3 / 4, section->Top() + title->Height() / 2};
        MapWindowPoints(box, nullptr, &pt, 1);
        const HWND seenThere = WindowFromPoint(pt);
        EXPECT_TRUE(seenThere == section->Handle() || IsChild(section->Handle(), seenThere));
        // The capture covers the whole window, frame included: the point is taken from the screen.
        RECT outer;
        GetWindowRect(box, &outer);
        const layout_test::Capture seen = layout_test::CaptureWindow(box);
        const COLORREF colour = section->Tag % 2 == 0 ? RGB(204, 255, 170) : RGB(255, 204, 170);
        EXPECT_EQ(seen.At(pt.x - outer.left, pt.y - outer.top), colour);
    }
};

}  // namespace

TEST_F(SectionsRedrawTest, AHoldShowsChangesOnceItEndsAndLeavesAHiddenWindowHidden) {
    struct Case {
        const char* name;
        bool shown;  // the held window is shown
        bool nested;
    };
    const Case cases[] = {{"shown", true, false}, {"shown, two holds", true, true}, {"hidden", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto holder = std::make_unique<TPanel>(win);
        holder->SetParent(win);
        holder->SetBounds(0, 0, 60, 60);
        holder->SetColor(clWhite);
        auto* inner = new TPanel(holder.get());
        inner->SetParent(holder.get());
        inner->SetBounds(40, 40, 10, 10);
        inner->SetColor(clRed);
        holder->SetVisible(c.shown);
        holder->BringToFront();
        test_support::PumpPending();
        {
            const TRedrawHold hold(holder.get());
            {
                std::unique_ptr<TRedrawHold> second(c.nested ? new TRedrawHold(holder.get()) : nullptr);
                inner->SetBounds(10, 10, 20, 20);
            }
        }
        EXPECT_EQ(IsWindowVisible(holder->Handle()) != FALSE, c.shown);
        if (c.shown) {
            test_support::PumpPending();
            const layout_test::Capture seen = layout_test::CaptureWindow(holder->Handle());
            EXPECT_EQ(seen.At(15, 15), RGB(255, 0, 0)) << "the moved child is not drawn at its new place";
            EXPECT_EQ(seen.At(45, 45), RGB(255, 255, 255)) << "the child's old place is not drawn anew";
        }
    }
}

TEST_F(SectionsRedrawTest, ASearchAndARunLeaveTheSectionsDrawnWithTheirSectionOpen) {
    test_support::TempFolder source("redraw source"), destination("redraw destination");
    ASSERT_TRUE(test_support::WriteBytes(source.Path() + "\\a.txt", "abc"));
    win->cbPath->SetText(destination.Path());

    // The hand-over opens the destination section and starts the search from its timer.
    HandOver(source.Path());
    ASSERT_TRUE(test_support::PumpUntil([&] { return !win->SearchTimer->Enabled() && !win->StopSearch->Enabled(); }));
    ASSERT_EQ(win->ScrollBox2->Tag, 3);
    EXPECT_EQ(win->ProgressLabel->Caption(), "Searching... ( 1 files are found )\n");
    ExpectShownAndDrawn(win->ToPanel, win->ToLabel);

    // "Begin" through the message loop: the progress section opens at once, and the run ends with its
    // report, the window going to the notification area.
    PostMessageA(win->bbBegin->Handle(), BM_CLICK, 0, 0);
    ASSERT_TRUE(test_support::PumpUntil(
        [&] { return win->Memo1->Text().find("\r\nEverage") != std::string::npos && !win->bbPause->Visible(); },
        10000));
    ASSERT_EQ(win->ScrollBox2->Tag, 4);
    win->Show();
    ExpectShownAndDrawn(win->ProgressPanel, win->ProgressLabel);
}

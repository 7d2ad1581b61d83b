// FormResize: the three edit rows, the embedded browse dialogs' windows and the frame of the open
// section follow the window's size; the notice stays over the middle of the window.
#include "window_layout_fixture.h"

namespace {

class LayoutResizeTest : public layout_test::LayoutWindowTest {
protected:
    void TearDown() override {
        DestBrowseDialog = DestTreeView = SourceTreeView = nullptr;
        for (HWND h : fakes) DestroyWindow(h);
        LayoutWindowTest::TearDown();
    }

    // A plain child window standing in for a window of the shell's browse dialog.
    HWND Fake(TControl* parent) {
        HWND h = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 5, 5, 10, 10, parent->Handle(), nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        fakes.push_back(h);
        return h;
    }

    static TRect PlaceIn(HWND h) {
        RECT r;
        GetWindowRect(h, &r);
        MapWindowPoints(nullptr, GetParent(h), reinterpret_cast<POINT*>(&r), 2);
        return TRect{r.left, r.top, r.right, r.bottom};
    }

    void ExpectEditRowsFit() {
        // The sources row: the edit first, then "Add" and "Remove" right after it, filling the row.
        EXPECT_EQ(win->sourceEdit->Left(), 0);
        EXPECT_EQ(win->sourceEdit->Top(), 0);
        EXPECT_EQ(win->sourceButtonAdd->Left(), win->sourceEdit->Left() + win->sourceEdit->Width());
        EXPECT_EQ(win->sourceButtonRemove->Left(), win->sourceButtonAdd->Left() + win->sourceButtonAdd->Width());
        EXPECT_EQ(win->sourceButtonRemove->Left() + win->sourceButtonRemove->Width(), win->sourceSubPanel3->Width());
        EXPECT_EQ(win->sourceButtonAdd->Top(), 0);
        EXPECT_EQ(win->sourceButtonRemove->Top(), 0);
        EXPECT_EQ(win->sourceButtonAdd->Width(), 63);
        EXPECT_EQ(win->sourceButtonRemove->Width(), 66);
        EXPECT_GT(win->sourceEdit->Width(), 0);
        EXPECT_EQ(win->sourceSubPanel3->Height(), win->cbFName->Height());
        // The two combo boxes fill their rows, which take their height.
        EXPECT_EQ(win->cbPath->BoundsRect(), Bounds(0, 0, win->Panel26->Width(), win->cbPath->Height()));
        EXPECT_EQ(win->Panel26->Height(), win->cbPath->Height());
        EXPECT_EQ(win->cbFName->BoundsRect(), Bounds(0, 0, win->FNamePanel->Width(), win->cbFName->Height()));
        EXPECT_EQ(win->FNamePanel->Height(), win->cbFName->Height());
    }

    std::vector<HWND> fakes;
};

}  // namespace

TEST_F(LayoutResizeTest, EditRowsFitTheirPanelsAtEverySize) {
    Open(1);
    struct Size {
        int w, h;
    };
    for (const Size s : {Size{400, 460}, Size{461, 510}, Size{640, 480}, Size{900, 700}, Size{400, 460}}) {
        SCOPED_TRACE(std::to_string(s.w) + " by " + std::to_string(s.h));
        ResizeWindow(s.w, s.h);
        RECT r;
        GetWindowRect(win->Handle(), &r);
        ASSERT_EQ(r.right - r.left, s.w);
        ExpectEditRowsFit();
        EXPECT_EQ(win->sourceSubPanel3->Width(), win->Panel22->ClientWidth());
    }
    // At the minimum size the edit keeps a width of its own before the two buttons.
    EXPECT_GT(win->sourceEdit->Width(), 100);
}

TEST_F(LayoutResizeTest, ResizeFitsTheRowsWhateverTheyHeldBefore) {
    win->sourceEdit->SetBounds(30, 3, 12, win->sourceEdit->Height());
    win->sourceButtonAdd->SetLeft(2);
    win->sourceButtonRemove->SetLeft(5);
    win->cbPath->SetWidth(40);
    win->FNamePanel->SetHeight(60);
    win->FormResize(win);
    ExpectEditRowsFit();
}

TEST_F(LayoutResizeTest, TheNoticeStaysOverTheMiddleOfTheWindow) {
    // Its designed place at the designed size: 122, 144 in a client area of 453 by 476.
    ASSERT_EQ(win->pExists->BoundsRect(), Bounds(122, 144, 233, 81));
    const int dx = 122 + 233 / 2 - 453 / 2, dy = 144 + 81 / 2 - 476 / 2;
    struct Size {
        int w, h;
    };
    for (const Size s : {Size{400, 460}, Size{800, 600}, Size{1000, 740}, Size{555, 480}}) {
        SCOPED_TRACE(std::to_string(s.w) + " by " + std::to_string(s.h));
        ResizeWindow(s.w, s.h);
        const int cw = win->ClientWidth(), ch = win->ClientHeight();
        EXPECT_EQ(win->pExists->Width(), 233);
        EXPECT_EQ(win->pExists->Height(), 81);
        EXPECT_NEAR(win->pExists->Left() + 233 / 2 - cw / 2, dx, 1);
        EXPECT_NEAR(win->pExists->Top() + 81 / 2 - ch / 2, dy, 1);
    }
    // Back at the designed size, back at the designed place.
    win->SetClientWidth(453);
    win->SetClientHeight(476);
    test_support::PumpPending();
    EXPECT_EQ(win->pExists->BoundsRect(), Bounds(122, 144, 233, 81));
}

TEST_F(LayoutResizeTest, BrowseDialogWindowsAreFittedToTheirPanels) {
    Open(3);
    DestBrowseDialog = Fake(win->Panel3);
    DestTreeView = Fake(win->Panel3);
    Open(1);
    SourceTreeView = Fake(win->Panel8);
    HWND sourceDialog = Fake(win->Panel8);
    SourceBrowseDialog = sourceDialog;
    const TRect before = PlaceIn(sourceDialog);

    win->FormResize(win);
    const int w3 = win->Panel3->Width(), h3 = win->Panel3->Height();
    // The destination dialog's frame and caption lie outside the panel.
    EXPECT_EQ(PlaceIn(DestBrowseDialog), Bounds(-4, -14, w3 + 8, h3 + 30));
    EXPECT_EQ(PlaceIn(DestTreeView), Bounds(0, 0, w3, h3));
    EXPECT_EQ(PlaceIn(SourceTreeView), Bounds(0, 0, win->Panel8->Width(), win->Panel8->Height()));
    // The tree views lie on top of their siblings; the source dialog itself is left where it is.
    EXPECT_EQ(GetWindow(win->Panel3->Handle(), GW_CHILD), DestTreeView);
    EXPECT_EQ(GetWindow(win->Panel8->Handle(), GW_CHILD), SourceTreeView);
    EXPECT_EQ(PlaceIn(sourceDialog), before);
    SourceBrowseDialog = nullptr;

    // The window's own resize does the same at its new size.
    ResizeWindow(700, 640);
    EXPECT_EQ(PlaceIn(SourceTreeView), Bounds(0, 0, win->Panel8->Width(), win->Panel8->Height()));
    EXPECT_GT(win->Panel8->Width(), 447);
}

TEST_F(LayoutResizeTest, WithoutBrowseDialogsTheRestIsStillDone) {
    ASSERT_EQ(DestBrowseDialog, nullptr);
    ASSERT_EQ(DestTreeView, nullptr);
    ASSERT_EQ(SourceTreeView, nullptr);
    win->cbPath->SetWidth(50);
    win->FormResize(win);
    ExpectEditRowsFit();
}

TEST_F(LayoutResizeTest, ResizeRedrawsTheFrameOfTheOpenSection) {
    win->DrawSectionFrame(nullptr);
    win->FormResize(win);
    EXPECT_TRUE(win->pr0->Visible());
    EXPECT_EQ(win->pr0->BoundsRect(), Bounds(0, win->ProgressPanel->Top(), win->ProgressPanel->Width(), 2));
    ResizeWindow(600, 700);
    EXPECT_EQ(win->pr2->Top(), win->ProgressPanel->Top() + win->ProgressPanel->Height() - 2);
    EXPECT_EQ(win->pr1->Left(), win->ProgressPanel->Width() - 2);
}

TEST_F(LayoutResizeTest, ResizeBeforeTheSectionTablesAreFilledHidesTheFrameAndDrawsNone) {
    TPanel* saved[6];
    for (int i = 0; i < 6; ++i) {
        saved[i] = win->FSectionPanels[i];
        win->FSectionPanels[i] = nullptr;
    }
    win->FormResize(win);
    for (TPanel* strip : {win->pr0, win->pr1, win->pr2, win->pr3}) EXPECT_FALSE(strip->Visible());
    ExpectEditRowsFit();
    for (int i = 0; i < 6; ++i) win->FSectionPanels[i] = saved[i];
    // No open section at all: the frame is left alone.
    win->ScrollBox2->Tag = -1;
    win->DrawSectionFrame(win->SourcePanel);
    win->FormResize(win);
    EXPECT_TRUE(win->pr0->Visible());
    EXPECT_EQ(win->pr0->Top(), win->SourcePanel->Top());
    win->ScrollBox2->Tag = 4;
}

namespace {

// The six sections stand one under the other and fill the scroll box exactly: no scroll range beyond
// its height, the open section reaches its bottom, and the frame lies round the open section.
void ExpectSectionsFillTheBox(TQuorCopyPasteWin* win) {
    TScrollBox* box = win->ScrollBox2;
    int next = 0, total = 0;
    for (int i = 0; i < 6; ++i) {
        TPanel* p = win->FSectionPanels[i];
        EXPECT_EQ(p->Top(), next) << "section " << i;
        next = p->Top() + p->Height();
        total += p->Height();
    }
    EXPECT_EQ(total, box->ClientHeight());
    EXPECT_LE(box->VertScrollRange(), box->ClientHeight());
    EXPECT_EQ(box->VertScrollPosition(), 0);
    TPanel* open = win->FSectionPanels[box->Tag];
    EXPECT_GT(open->Height(), win->FSectionLabels[box->Tag]->Height()) << "the open section shows its body";
    EXPECT_EQ(win->pr2->Top() + win->pr2->Height(), open->Top() + open->Height());
    EXPECT_EQ(win->pr1->Height(), open->Height());
}

}  // namespace

TEST_F(LayoutResizeTest, AfterEnlargingAndShrinkingTheSectionsFillTheBoxAsAtTheStart) {
    ExpectSectionsFillTheBox(win);
    struct Size {
        int w, h;
    };
    for (int open : {4, 1, 3, 0}) {
        SCOPED_TRACE("open section " + std::to_string(open));
        if (open != win->ScrollBox2->Tag) Open(open);
        for (const Size s : {Size{900, 800}, Size{461, 510}, Size{700, 900}, Size{400, 460}}) {
            SCOPED_TRACE(std::to_string(s.w) + " by " + std::to_string(s.h));
            ResizeWindow(s.w, s.h);
            ExpectSectionsFillTheBox(win);
        }
    }
    // Maximised and restored, as by the title bar's button.
    ShowWindow(win->Handle(), SW_MAXIMIZE);
    test_support::PumpPending();
    ShowWindow(win->Handle(), SW_RESTORE);
    test_support::PumpPending();
    ExpectSectionsFillTheBox(win);
    // Opening another section after the shrink lays it out as at the start.
    Open(5);
    ExpectSectionsFillTheBox(win);
    ResizeWindow(461, 510);
    layout_test::KeepCapture(layout_test::CaptureWindow(win->Handle()), "window_after_enlarge_and_shrink");
}

TEST_F(LayoutResizeTest, ADraggedSplitterAndTheTreeStayInsideTheSourcesWhenTheWindowShrinks) {
    ResizeWindow(461, 900);
    Open(1);
    // The user drags the splitter as far down as it goes.
    HWND splitter = win->Splitter1->Handle();
    const int before = win->sourceList->Height();
    PostMessageA(splitter, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 1));
    PostMessageA(splitter, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 900));
    PostMessageA(splitter, WM_LBUTTONUP, 0, MAKELPARAM(10, 900));
    test_support::PumpPending();
    ASSERT_GT(win->sourceList->Height(), before + 200) << "the drag moved the splitter";

    for (int height : {510, 460, 700}) {
        SCOPED_TRACE(height);
        ResizeWindow(461, height);
        const int body = win->SourceSubPanel->ClientHeight();
        EXPECT_LE(win->Splitter1->Top() + win->Splitter1->Height(), body);
        EXPECT_LE(win->Panel22->Top() + win->Panel22->Height(), body);
        EXPECT_EQ(win->Panel22->Top(), win->Splitter1->Top() + win->Splitter1->Height());
        EXPECT_GE(win->Panel8->Height(), win->Splitter1->MinSize) << "the tree keeps a part of the body";
        EXPECT_GE(win->sourceList->Height(), 32);
        // The splitter is still there to drag: its window lies within the visible part of the body.
        RECT s, b;
        GetWindowRect(splitter, &s);
        GetWindowRect(win->SourceSubPanel->Handle(), &b);
        EXPECT_LE(s.bottom, b.bottom);
    }
}

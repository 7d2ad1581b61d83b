// Panels, pictures, shapes, the splitter, the progress bar, the animation, the date-time picker and the
// image list.
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "ImgList.h"

#include "TestFiles.h"
#include "winlib_ext_helpers.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using ext_test::NewShownForm;
using ext_test::PixelOf;
using test_support::PumpPending;
using test_support::PumpUntil;

namespace {

// Each test gets a new shown 400 by 300 form, deleted in TearDown. Controls made with form_ as
// owner and not deleted by a test go with the form.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override { form_ = NewShownForm(400, 300); }
    void TearDown() override { delete form_; }

    // A panel without bevel in the form's top-left 100 by 100 pixels, of one colour.
    // A panel without bevels in one colour, placed in `parent` (the form when none is given).
    TPanel* PlainPanel(TColor colour, int left, int top, int width, int height, TWinControl* parent = nullptr) {
        // The panel is always owned by form_, even when its parent is another control. Ownership
        // and parenthood are set separately.
        auto* panel = new TPanel(form_);
        // Without a bevel the edge pixels carry the panel's own colour, which the screen-pixel
        // tests read at corners.
        panel->SetBevelOuter(bvNone);
        panel->SetColor(colour);
        panel->SetBounds(left, top, width, height);
        panel->SetParent(parent ? parent : form_);
        return panel;
    }
    TPanel* PlainHost(TColor colour) { return PlainPanel(colour, 0, 0, 100, 100); }

    TForm* form_ = nullptr;
};

// Paints a control of ours into a bitmap of its size, background first, as WM_PAINT does.
template <class Base>
struct Painted : Base {
    using Base::Base;
    // The bitmap is filled black first, so any pixel the control leaves unpainted reads as black
    // instead of undefined. Then EraseBackground and Paint run in that order. The caller owns the
    // returned bitmap and must DeleteObject it.
    HBITMAP Render() {
        const TRect c = this->ClientRect();
        HDC screen = GetDC(nullptr);
        HBITMAP bmp = CreateCompatibleBitmap(screen, c.Width(), c.Height());
        HDC dc = CreateCompatibleDC(screen);
        // The screen DC is needed only to make compatible objects, so it is released at once.
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, bmp);
        RECT all{0, 0, c.Width(), c.Height()};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        this->EraseBackground(dc);
        this->Paint(dc);
        // The bitmap is selected out before DeleteDC. A GDI bitmap can be in only one DC at a
        // time, and PixelOf must read it afterwards.
        SelectObject(dc, old);
        DeleteDC(dc);
        return bmp;
    }
};

COLORREF Sys(int index) { return GetSysColor(index); }

// Builds a w by h bitmap of fill with its bottom-left pixel set to corner. That pixel serves as
// the transparent or masked colour in the image tests. The caller owns the result.
HBITMAP SolidBitmap(int w, int h, COLORREF fill, COLORREF corner) {
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    HBRUSH b = CreateSolidBrush(fill);
    RECT r{0, 0, w, h};
    FillRect(dc, &r, b);
    // FillRect does not keep the brush, so it is deleted right after.
    DeleteObject(b);
    SetPixel(dc, 0, h - 1, corner);
    SelectObject(dc, old);
    DeleteDC(dc);
    return bmp;
}

}  // namespace

// ---- panel ----

TEST_F(ControlsTest, PanelAlignsItsChildrenInsideBevelsAndBorder) {
    // The expected inset is each bevel's width when that bevel is not bvNone, plus the border
    // width. bvSpace counts like a bevel. For example, lowered and raised at width 3 with border 2
    // give 3+3+2=8, and bvSpace at 4 with border 1 gives 5.
    struct Case {
        TPanelBevel outer, inner;
        int bevelWidth, borderWidth, inset;
    } cases[] = {
        {bvNone, bvNone, 1, 0, 0},    {bvRaised, bvNone, 1, 0, 1},    {bvRaised, bvLowered, 2, 0, 4},
        {bvNone, bvLowered, 5, 0, 5}, {bvLowered, bvRaised, 3, 2, 8}, {bvSpace, bvNone, 4, 1, 5},
    };
    for (const Case& c : cases) {
        auto* panel = new TPanel(form_);
        panel->SetBounds(10, 10, 200, 120);
        panel->SetBevelOuter(c.outer);
        panel->SetBevelInner(c.inner);
        panel->SetBevelWidth(c.bevelWidth);
        panel->SetBorderWidth(c.borderWidth);
        panel->SetParent(form_);
        auto* child = new TPanel(form_);
        child->SetAlign(alClient);
        child->SetParent(panel);
        // A client-aligned child fills the panel less the inset on every side.
        EXPECT_EQ(child->BoundsRect(), (TRect{c.inset, c.inset, 200 - c.inset, 120 - c.inset}))
            << "outer " << c.outer << " inner " << c.inner << " width " << c.bevelWidth << " border " << c.borderWidth;
        // The child is deleted before its parent panel, so each pass starts with a fresh pair.
        delete child;
        delete panel;
    }
}

TEST_F(ControlsTest, PanelBevelsChangeTheAlignmentWhenSet) {
    auto* panel = new TPanel(form_);
    panel->SetBounds(0, 0, 100, 50);
    panel->SetParent(form_);
    auto* child = new TPanel(form_);
    child->SetAlign(alTop);
    child->SetHeight(10);
    child->SetParent(panel);
    // The default raised outer bevel has width 1. Changing bevels or border re-aligns the child at
    // once, with no explicit realign call.
    EXPECT_EQ(child->BoundsRect(), (TRect{1, 1, 99, 11}));  // raised outer bevel of 1 by default
    panel->SetBevelOuter(bvNone);
    EXPECT_EQ(child->BoundsRect(), (TRect{0, 0, 100, 10}));
    panel->SetBorderWidth(3);
    EXPECT_EQ(child->BoundsRect(), (TRect{3, 3, 97, 13}));
}

// The outer raised bevel, 2 pixels wide, occupies columns and rows 0..1. It is highlight at
// top-left and shadow at bottom-right. The inner lowered bevel occupies 2..3 with the colours
// swapped. The interior starts at inset 4 in clSilver.
TEST_F(ControlsTest, PanelPaintsBevelsAndCentredCaption) {
    auto* panel = new Painted<TPanel>(form_);
    panel->SetBounds(0, 0, 120, 40);
    panel->SetBevelOuter(bvRaised);
    panel->SetBevelInner(bvLowered);
    panel->SetBevelWidth(2);
    panel->SetColor(clSilver);
    panel->SetCaption("X");
    panel->Font().SetColor(clRed);
    panel->SetParent(form_);
    HBITMAP bmp = panel->Render();
    // Outer raised: light top-left, dark bottom-right; then the inner lowered one the other way.
    EXPECT_EQ(PixelOf(bmp, 0, 0), Sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(PixelOf(bmp, 1, 20), Sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(PixelOf(bmp, 119, 39), Sys(COLOR_BTNSHADOW));
    EXPECT_EQ(PixelOf(bmp, 60, 38), Sys(COLOR_BTNSHADOW));
    EXPECT_EQ(PixelOf(bmp, 2, 20), Sys(COLOR_BTNSHADOW));
    EXPECT_EQ(PixelOf(bmp, 3, 3), Sys(COLOR_BTNSHADOW));
    EXPECT_EQ(PixelOf(bmp, 117, 30), Sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(PixelOf(bmp, 10, 20), static_cast<COLORREF>(clSilver));
    // The caption's red pixels lie around the middle only.
    int redMinX = 1000, redMaxX = -1;
    // The whole bitmap is scanned for red. The midpoint of the leftmost and rightmost red columns
    // must lie within 4 pixels of the centre column 60.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            if (PixelOf(bmp, x, y) == static_cast<COLORREF>(clRed)) {
                redMinX = std::min(redMinX, x);
                redMaxX = std::max(redMaxX, x);
            }
    ASSERT_GE(redMaxX, 0) << "no caption drawn";
    EXPECT_NEAR((redMinX + redMaxX) / 2, 60, 4);
    DeleteObject(bmp);
}

// What a control shows on the screen: a pixel of its window as the window surface holds it.
COLORREF ScreenPixelOf(TControl* c, int x, int y) {
    HDC dc = GetWindowDC(c->Handle());
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(c->Handle(), dc);
    return colour;
}

// A change made while a window does not show (its form hidden, or a panel around it hidden) is not
// painted then; the window shows it once it shows again.
TEST_F(ControlsTest, AChangeMadeWhileHiddenShowsOnceShownAgain) {
    enum Hidden { theForm, theHolder };
    // The same check runs twice: once hiding the form, once hiding only the holder panel around
    // inner.
    for (Hidden hidden : {theForm, theHolder}) {
        SCOPED_TRACE(hidden == theForm ? "form hidden" : "holder hidden");
        TPanel* holder = PlainHost(clBlue);
        TPanel* inner = PlainPanel(clRed, 10, 10, 50, 50, holder);
        // ASSERT stops this pass if the first colour never appears. A panel that never painted
        // would otherwise look like a failure of the later step.
        ASSERT_TRUE(PumpUntil([&] { return ScreenPixelOf(inner, 25, 25) == static_cast<COLORREF>(clRed); }))
            << "the panel never showed its first colour";

        TControl* hide = hidden == theForm ? static_cast<TControl*>(form_) : holder;
        hide->Hide();
        // Pending messages from hiding are handled first, so the colour change really lands while
        // the window is not showing.
        PumpPending();
        inner->SetColor(clLime);
        hide->Show();
        EXPECT_TRUE(PumpUntil([&] { return ScreenPixelOf(inner, 25, 25) == static_cast<COLORREF>(clLime); }, 3000))
            << "the panel shows " << std::hex << ScreenPixelOf(inner, 25, 25);
        // inner is deleted before holder, its parent.
        delete inner;
        delete holder;
    }
}

// A window of ours without a frame shows its own colour up to its edge; one with a frame (a scroll
// box's sunken edge) shows the frame there, which the system paints outside the client area.
TEST_F(ControlsTest, AFrameIsPaintedAndAFramelessWindowShowsItsColourToItsEdge) {
    // Both children are 40 by 40 at y 10 on a blue host. The panel is frameless; the scroll box
    // has a sunken edge.
    TPanel* host = PlainHost(clBlue);
    TPanel* plain = PlainPanel(clRed, 10, 10, 40, 40, host);
    auto* framed = new TScrollBox(form_);
    framed->SetColor(clRed);
    framed->SetBounds(60, 10, 40, 40);
    framed->SetParent(host);
    ASSERT_TRUE(PumpUntil([&] { return ScreenPixelOf(plain, 0, 0) == static_cast<COLORREF>(clRed); }))
        << "the frameless panel shows " << std::hex << ScreenPixelOf(plain, 0, 0) << " at its corner";
    // A frame pixel at the scroll box's corner shows the shadow colour. A frameless panel would
    // show its own red there.
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixelOf(framed, 0, 0) == Sys(COLOR_BTNSHADOW); }, 3000))
        << "the scroll box's edge shows " << std::hex << ScreenPixelOf(framed, 0, 0);
    // By this point the window has painted, so no waiting is needed for an inner pixel.
    EXPECT_EQ(ScreenPixelOf(framed, 20, 20), static_cast<COLORREF>(clRed)) << "inside the edge";
    delete framed;
    delete plain;
    delete host;
}

// Where each window was made, as the thread's windows are created.
static std::map<HWND, TRect>* MadeAt = nullptr;

// A CBT hook gets HCBT_CREATEWND before each window on the thread is created. wParam is the new
// window and lParam carries the requested position and size. Nothing is recorded while MadeAt is
// null.
static LRESULT CALLBACK RecordCreation(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_CREATEWND && MadeAt) {
        const CREATESTRUCTA* cs = reinterpret_cast<CBT_CREATEWNDA*>(lp)->lpcs;
        (*MadeAt)[reinterpret_cast<HWND>(wp)] = TRect{cs->x, cs->y, cs->x + cs->cx, cs->y + cs->cy};
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

// The pages of a page control (a system window, which reports its first size before it is ours) are
// made at their places in it, not made elsewhere and moved there.
TEST_F(ControlsTest, PagesAreMadeWhereTheLayoutPutsThem) {
    // Until the page control has a parent, neither it nor the sheet has a window.
    auto* pages = new TPageControl(form_);
    pages->SetBounds(10, 10, 200, 150);
    auto* sheet = new TTabSheet(form_);
    sheet->SetCaption("One");
    sheet->SetPageControl(pages);

    std::map<HWND, TRect> made;
    MadeAt = &made;
    // The hook covers only this thread and only the SetParent call, so it records just the windows
    // created there.
    HHOOK hook = SetWindowsHookExA(WH_CBT, RecordCreation, nullptr, GetCurrentThreadId());
    ASSERT_NE(nullptr, hook);
    pages->SetParent(form_);  // the form has its window: the page control and its page get theirs now
    UnhookWindowsHookEx(hook);
    MadeAt = nullptr;

    ASSERT_TRUE(sheet->HandleAllocated());
    RECT display;
    GetClientRect(pages->HandleOrNull(), &display);
    // With FALSE, TCM_ADJUSTRECT turns the control's window rectangle into its display area. Here
    // that is the client rectangle, which is where the sheet must be.
    SendMessageA(pages->HandleOrNull(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    EXPECT_EQ(sheet->BoundsRect(), (TRect{display.left, display.top, display.right, display.bottom}));
    // If the sheet's creation was not recorded, operator[] inserts a default TRect, which is
    // expected not to equal the sheet's bounds.
    EXPECT_EQ(made[sheet->HandleOrNull()], sheet->BoundsRect()) << "the page was made elsewhere";
    delete sheet;
    delete pages;
}

// ---- picture and shape ----

TEST_F(ControlsTest, TransparentImageShowsTheParentColourAroundItsPicture) {
    // A 20 by 20 picture centred in 40 by 40 covers pixels 10..29. That puts (2,2) and (9,20)
    // outside it and (20,20) inside it. The picture's bottom-left pixel lands at (10,29) and,
    // being the transparent colour, shows the host's yellow.
    TPanel* host = PlainHost(clYellow);
    auto* image = new Painted<TImage>(form_);
    image->SetBounds(0, 0, 40, 40);
    image->Center = true;
    image->Transparent = true;
    // A 20 by 20 blue picture whose bottom-left pixel (the transparent colour) is green.
    image->Picture().SetHandle(SolidBitmap(20, 20, RGB(0, 0, 255), RGB(0, 255, 0)));
    image->SetParent(host);
    HBITMAP bmp = image->Render();
    EXPECT_EQ(PixelOf(bmp, 2, 2), static_cast<COLORREF>(clYellow)) << "outside the picture";
    EXPECT_EQ(PixelOf(bmp, 20, 20), RGB(0, 0, 255)) << "the centred picture";
    EXPECT_EQ(PixelOf(bmp, 10, 29), static_cast<COLORREF>(clYellow)) << "its transparent pixel";
    EXPECT_EQ(PixelOf(bmp, 9, 20), static_cast<COLORREF>(clYellow)) << "left of the centred picture";
    DeleteObject(bmp);

    image->Transparent = false;
    image->Center = false;
    image->Stretch = true;
    bmp = image->Render();
    // With Stretch the picture covers the whole control, so (35,2), outside the old centred area,
    // is blue.
    EXPECT_EQ(PixelOf(bmp, 35, 2), RGB(0, 0, 255)) << "stretched over the whole control";
    DeleteObject(bmp);
}

// The shape is 24 by 24, so its one-pixel outline runs along rows and columns 0 and 23.
TEST_F(ControlsTest, ShapeDrawsAnOutlineWithClearOrSolidBrush) {
    TPanel* host = PlainHost(clWhite);
    auto* shape = new Painted<TShape>(form_);
    shape->SetBounds(0, 0, 24, 24);
    shape->SetPenColor(clGreen);
    shape->BrushStyle = bsClear;
    shape->SetParent(host);
    HBITMAP bmp = shape->Render();
    EXPECT_EQ(PixelOf(bmp, 0, 0), static_cast<COLORREF>(clGreen));
    EXPECT_EQ(PixelOf(bmp, 23, 23), static_cast<COLORREF>(clGreen));
    EXPECT_EQ(PixelOf(bmp, 12, 0), static_cast<COLORREF>(clGreen));
    EXPECT_EQ(PixelOf(bmp, 12, 12), static_cast<COLORREF>(clWhite)) << "no fill: the parent shows";
    DeleteObject(bmp);

    shape->BrushStyle = bsSolid;
    shape->BrushColor = clRed;
    bmp = shape->Render();
    EXPECT_EQ(PixelOf(bmp, 12, 12), static_cast<COLORREF>(clRed));
    EXPECT_EQ(PixelOf(bmp, 0, 12), static_cast<COLORREF>(clGreen));
    DeleteObject(bmp);

    // A wider pen stays inside the control.
    shape->PenWidth = 2;
    bmp = shape->Render();
    EXPECT_EQ(PixelOf(bmp, 0, 0), static_cast<COLORREF>(clGreen));
    EXPECT_EQ(PixelOf(bmp, 1, 12), static_cast<COLORREF>(clGreen));
    EXPECT_EQ(PixelOf(bmp, 22, 22), static_cast<COLORREF>(clGreen));
    EXPECT_EQ(PixelOf(bmp, 23, 23), static_cast<COLORREF>(clGreen));
    EXPECT_EQ(PixelOf(bmp, 2, 12), static_cast<COLORREF>(clRed));
    DeleteObject(bmp);
}

// ---- splitter ----

namespace {

// host is 300 by 240. list is top-aligned, 73 high, with a minimum height of 32. The 3-pixel
// splitter is top-aligned right below it at 73, and rest fills the remainder. OnMoved counts its
// calls and records the list's height at that moment.
class SplitterTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        host_ = new TPanel(form_);
        host_->SetBevelOuter(bvNone);
        host_->SetBounds(0, 0, 300, 240);
        host_->SetParent(form_);
        list_ = new TPanel(form_);
        list_->SetAlign(alTop);
        list_->SetHeight(73);
        list_->Constraints().MinHeight = 32;
        list_->SetParent(host_);
        splitter_ = new TSplitter(form_);
        splitter_->SetAlign(alTop);
        splitter_->SetBounds(0, 73, 300, 3);
        splitter_->SetColor(clPurple);
        splitter_->SetParent(host_);
        rest_ = new TPanel(form_);
        rest_->SetAlign(alClient);
        rest_->SetParent(host_);
        splitter_->OnMoved = [this](TObject* sender) {
            EXPECT_EQ(sender, splitter_);
            ++moved_;
            heightAtMoved_ = list_->Height();
        };
        // Pending messages are handled so that the windows exist and are laid out before any drag.
        PumpPending();
    }

    // Mouse messages as the system sends them: client coordinates of the splitter where it is now.
    LPARAM At(int screenY) {
        POINT p{5, screenY};
        ScreenToClient(splitter_->Handle(), &p);
        // y is cast to SHORT so that a point above the splitter packs as a negative 16-bit
        // coordinate, as real mouse messages do.
        return MAKELPARAM(p.x, static_cast<SHORT>(p.y));
    }
    int SplitterScreenTop() {
        RECT r;
        GetWindowRect(splitter_->Handle(), &r);
        return r.top;
    }
    // Messages are sent straight to the splitter's window, so no real mouse input or capture by
    // the system is involved.
    void Down(int screenY) { SendMessageA(splitter_->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At(screenY)); }
    void Move(int screenY) { SendMessageA(splitter_->Handle(), WM_MOUSEMOVE, MK_LBUTTON, At(screenY)); }
    void Up(int screenY) { SendMessageA(splitter_->Handle(), WM_LBUTTONUP, 0, At(screenY)); }

    TPanel* host_ = nullptr;
    TPanel* list_ = nullptr;
    TSplitter* splitter_ = nullptr;
    TPanel* rest_ = nullptr;
    int moved_ = 0;
    int heightAtMoved_ = -1;
};

}  // namespace

TEST_F(SplitterTest, DraggingResizesTheControlAboveAndRunsOnMovedAfterTheDrag) {
    ASSERT_EQ(splitter_->Top(), 73);
    // y0 is one pixel inside the splitter. At converts from screen coordinates, so the same screen
    // point stays meaningful after the splitter moves.
    const int y0 = SplitterScreenTop() + 1;
    Down(y0);
    Move(y0 + 20);
    EXPECT_EQ(list_->Height(), 93);
    EXPECT_EQ(splitter_->Top(), 93) << "the splitter follows the list";
    Move(y0 + 40);
    EXPECT_EQ(list_->Height(), 113);
    // rest starts right below the 3-pixel splitter: 113+3=116.
    EXPECT_EQ(rest_->Top(), 116);
    EXPECT_EQ(moved_, 0) << "OnMoved waits for the end of the drag";
    Up(y0 + 40);
    EXPECT_EQ(moved_, 1);
    EXPECT_EQ(heightAtMoved_, 113);
    EXPECT_NE(GetCapture(), splitter_->Handle());

    // Moving the mouse without a button pressed changes nothing.
    Move(y0 + 80);
    EXPECT_EQ(list_->Height(), 113);
}

TEST_F(SplitterTest, DragRespectsTheMinimumHeightAndLeavesRoomBelow) {
    const int y0 = SplitterScreenTop() + 1;
    Down(y0);
    // 70 pixels up would leave the list 3 high, so it stops at its own minimum of 32.
    Move(y0 - 70);
    EXPECT_EQ(list_->Height(), 32) << "the list's minimum height (above MinSize 30)";
    // Dragging far down stops where rest keeps 30: 240-3-30=207.
    Move(y0 + 1000);
    // 240 high: the list and the splitter may take all but MinSize (30) of the rest.
    EXPECT_EQ(list_->Height(), 240 - 3 - 30);
    EXPECT_EQ(rest_->Height(), 30);
    Up(y0 + 1000);
    EXPECT_EQ(moved_, 1);
}

TEST_F(SplitterTest, AClickWithoutMovingDoesNotRunOnMoved) {
    const int y0 = SplitterScreenTop() + 1;
    Down(y0);
    Up(y0);
    EXPECT_EQ(moved_, 0);
    EXPECT_EQ(list_->Height(), 73);
}

// The cursor is chosen on WM_SETCURSOR for the client area. LoadCursorA of a system cursor returns
// the shared handle, so the two handles can be compared directly.
TEST_F(SplitterTest, ShowsTheResizeCursor) {
    RECT r;
    GetWindowRect(splitter_->Handle(), &r);
    SendMessageA(splitter_->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(splitter_->Handle()),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_SIZENS));
}

// ---- progress bar ----

TEST_F(ControlsTest, ProgressBarClampsItsPosition) {
    auto* bar = new TProgressBar(form_);
    bar->Smooth = true;
    bar->SetParent(form_);
    HWND h = bar->Handle();
    EXPECT_EQ(test_support::ClassOf(h), PROGRESS_CLASSA);
    EXPECT_TRUE(GetWindowLongPtrA(h, GWL_STYLE) & PBS_SMOOTH);

    struct Case {
        int set, want;
    } cases[] = {{50, 50}, {-5, 0}, {100, 100}, {101, 100}, {0, 0}, {1000000, 100}};
    for (const Case& c : cases) {
        bar->SetPosition(c.set);
        EXPECT_EQ(bar->Position(), c.want) << c.set;
        EXPECT_EQ(SendMessageA(h, PBM_GETPOS, 0, 0), c.want) << c.set;
    }

    // A narrower range pulls the position in.
    bar->SetPosition(80);
    bar->SetMax(60);
    EXPECT_EQ(bar->Position(), 60);
    EXPECT_EQ(SendMessageA(h, PBM_GETPOS, 0, 0), 60);
    // With FALSE, PBM_GETRANGE returns the high limit.
    EXPECT_EQ(SendMessageA(h, PBM_GETRANGE, FALSE, 0), 60);
    bar->SetMin(70);
    EXPECT_EQ(bar->Min(), 70);
    // A minimum set above the maximum raises the maximum to match, and the position follows.
    EXPECT_EQ(bar->Max(), 70) << "the maximum follows a minimum above it";
    EXPECT_EQ(bar->Position(), 70);
    // A range whose low end is above its high end throws and leaves the bar unchanged.
    EXPECT_THROW(bar->SetRange(10, 5), Exception);
    EXPECT_EQ(bar->Min(), 70) << "a refused range changes nothing";
}

TEST_F(ControlsTest, ProgressBarTakesItsRangeBeforeTheWindowExists) {
    auto* bar = new TProgressBar(form_);
    // Range and position set before the window exists are kept. Position 0 clamps to the minimum
    // 1, and all three are handed to the window when it is created.
    bar->SetRange(1, 10);
    bar->SetPosition(5);
    bar->SetPosition(0);
    EXPECT_EQ(bar->Position(), 1);
    bar->SetPosition(5);
    bar->SetParent(form_);
    HWND h = bar->Handle();
    EXPECT_EQ(SendMessageA(h, PBM_GETRANGE, TRUE, 0), 1);
    EXPECT_EQ(SendMessageA(h, PBM_GETRANGE, FALSE, 0), 10);
    EXPECT_EQ(SendMessageA(h, PBM_GETPOS, 0, 0), 5);
    // Smooth is not set, so the style bit must be absent.
    EXPECT_FALSE(GetWindowLongPtrA(h, GWL_STYLE) & PBS_SMOOTH);
}

// ---- animation ----

TEST_F(ControlsTest, EverySystemAnimationIsFound) {
    const TCommonAVI all[] = {aviFindFolder, aviFindFile,    aviFindComputer, aviCopyFiles,
                              aviCopyFile,   aviRecycleFile, aviEmptyRecycle, aviDeleteFile};
    for (TCommonAVI v : all) {
        HINSTANCE inst = nullptr;
        const char* name = nullptr;
        // CommonAviResource fills in the module and resource name of each system clip.
        // FindResourceA with type "AVI" confirms that the resource exists there.
        ASSERT_TRUE(TAnimate::CommonAviResource(v, inst, name)) << v;
        EXPECT_NE(FindResourceA(inst, name, "AVI"), nullptr) << v;
    }
    HINSTANCE inst = nullptr;
    const char* name = nullptr;
    EXPECT_FALSE(TAnimate::CommonAviResource(aviNone, inst, name));
}

TEST_F(ControlsTest, AnimationStylesFollowTheProperties) {
    struct Case {
        bool timers, transparent, center;
    } cases[] = {{true, false, false}, {false, true, true}, {true, true, true}, {false, false, false}};
    // Each case makes a new window, since the style bits are read from the window created for it.
    // The control is deleted after each case.
    for (const Case& c : cases) {
        auto* ani = new TAnimate(form_);
        ani->Timers = c.timers;
        ani->Transparent = c.transparent;
        ani->Center = c.center;
        ani->SetParent(form_);
        const LONG_PTR style = GetWindowLongPtrA(ani->Handle(), GWL_STYLE);
        EXPECT_EQ((style & ACS_TIMER) != 0, c.timers);
        EXPECT_EQ((style & ACS_TRANSPARENT) != 0, c.transparent);
        EXPECT_EQ((style & ACS_CENTER) != 0, c.center);
        EXPECT_EQ(test_support::ClassOf(ani->Handle()), ANIMATE_CLASSA);
        delete ani;
    }
}

TEST_F(ControlsTest, OwnRecycleAnimationOpensAndPlays) {
    auto* ani = new TAnimate(form_);
    ani->SetBounds(10, 10, 200, 60);
    ani->Timers = true;
    int opened = 0, started = 0, stopped = 0;
    ani->OnOpen = [&](TObject*) { ++opened; };
    ani->OnStart = [&](TObject*) { ++started; };
    ani->OnStop = [&](TObject*) { ++stopped; };
    // The clip is chosen before the window exists and is opened when SetParent creates it. OnOpen
    // runs once, and the control resizes from 200 by 60 to the 80 by 50 clip.
    ani->SetCommonAVI(aviRecycleFile);
    ani->SetParent(form_);
    ASSERT_TRUE(ani->IsOpen());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(ani->FrameCount(), 12);
    EXPECT_EQ(ani->FrameWidth(), 80);
    EXPECT_EQ(ani->FrameHeight(), 50);
    EXPECT_EQ(ani->Width(), 80) << "auto-sized to the clip";
    EXPECT_EQ(ani->Height(), 50);
    EXPECT_FALSE(ani->Active());
    ani->SetActive(true);
    EXPECT_TRUE(ani->Active());
    // The control reports the start (and the stop) by a notification that may come later.
    EXPECT_TRUE(PumpUntil([&] { return started >= 1; }, 2000));
    EXPECT_EQ(started, 1);
    ani->SetActive(false);
    EXPECT_FALSE(ani->Active());
    EXPECT_TRUE(PumpUntil([&] { return stopped >= 1; }, 2000));
}

TEST_F(ControlsTest, AnimationActiveBeforeTheWindowPlaysWhenCreated) {
    auto* ani = new TAnimate(form_);
    ani->SetBounds(0, 0, 22, 22);
    ani->AutoSize = false;
    ani->Center = false;
    ani->Timers = true;
    int started = 0;
    ani->OnStart = [&](TObject*) { ++started; };
    ani->SetCommonAVI(aviFindFile);
    // Activating before the window exists only records the wish. No OnStart runs until SetParent
    // creates the window and playing begins.
    ani->SetActive(true);
    EXPECT_EQ(started, 0);
    ani->SetParent(form_);
    EXPECT_TRUE(ani->IsOpen());
    EXPECT_TRUE(ani->Active());
    EXPECT_TRUE(PumpUntil([&] { return started >= 1; }, 2000));
    EXPECT_EQ(ani->Width(), 22) << "not auto-sized: keeps its size although it does not centre";
    EXPECT_EQ(ani->Height(), 22);
    RECT r;
    GetWindowRect(ani->Handle(), &r);
    // The window's real width is checked too, not just the stored Width.
    EXPECT_EQ(r.right - r.left, 22);

    // Another clip replaces the playing one and goes on playing.
    ani->SetCommonAVI(aviCopyFile);
    EXPECT_TRUE(ani->IsOpen());
    EXPECT_TRUE(ani->Active());
    EXPECT_TRUE(PumpUntil([&] { return started >= 2; }, 2000));
    EXPECT_EQ(started, 2);
}

TEST_F(ControlsTest, AnimationPlaysAFile) {
    HINSTANCE inst = nullptr;
    const char* name = nullptr;
    ASSERT_TRUE(TAnimate::CommonAviResource(aviRecycleFile, inst, name));
    HRSRC res = FindResourceA(inst, name, "AVI");
    ASSERT_NE(res, nullptr);
    // The recycle clip's bytes are copied from the resource into a temporary file, giving a real
    // file with a known frame count of 12.
    const char* data = static_cast<const char*>(LockResource(LoadResource(inst, res)));
    test_support::TempFolder folder("winlib_ext_clip");
    const std::string path = folder / "clip.avi";
    ASSERT_TRUE(test_support::WriteBytes(path, std::string(data, SizeofResource(inst, res))));
    auto* ani = new TAnimate(form_);
    ani->Timers = true;
    ani->SetParent(form_);
    ani->SetFileName(path);
    EXPECT_TRUE(ani->IsOpen());
    // Opening a file clears the common clip setting.
    EXPECT_EQ(ani->CommonAVI(), aviNone);
    EXPECT_EQ(ani->FrameCount(), 12);
    ani->SetActive(true);
    EXPECT_TRUE(ani->Active());
    delete ani;

    auto* missing = new TAnimate(form_);
    missing->SetParent(form_);
    // A file that cannot be opened leaves the control closed, and activating it then has no
    // effect.
    missing->SetFileName(path + ".missing");
    EXPECT_FALSE(missing->IsOpen());
    missing->SetActive(true);
    EXPECT_FALSE(missing->Active()) << "nothing to play";
}

// ---- date-time picker ----

TEST_F(ControlsTest, DateTimePickerKeepsItsValueFormatAndReportsChanges) {
    auto* dtp = new TDateTimePicker(form_);
    dtp->SetBounds(10, 10, 168, 21);
    dtp->DateMode = dmUpDown;
    dtp->SetFormat("MM/dd/yyyy HH:mm:ss");
    const TDateTime when = EncodeDate(2023, 7, 4) + EncodeTime(13, 5, 9, 0);
    dtp->SetDateTime(when);
    dtp->SetParent(form_);
    HWND h = dtp->Handle();
    EXPECT_EQ(test_support::ClassOf(h), DATETIMEPICK_CLASSA);
    EXPECT_TRUE(GetWindowLongPtrA(h, GWL_STYLE) & DTS_UPDOWN);
    // The tolerance is half a second, written in days: 1/86400/2.
    EXPECT_NEAR(dtp->DateTime(), when, 1.0 / 86400 / 2);
    SYSTEMTIME st{};
    ASSERT_EQ(SendMessageA(h, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)), GDT_VALID);
    EXPECT_EQ(st.wYear, 2023);
    EXPECT_EQ(st.wMonth, 7);
    EXPECT_EQ(st.wDay, 4);
    EXPECT_EQ(st.wHour, 13);
    EXPECT_EQ(st.wMinute, 5);
    EXPECT_EQ(st.wSecond, 9);
    char text[64] = {};
    GetWindowTextA(h, text, sizeof text);
    EXPECT_STREQ(text, "07/04/2023 13:05:09");

    // A change by the user arrives as a notification to the parent.
    int changes = 0;
    dtp->OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, dtp);
        ++changes;
    };
    NMDATETIMECHANGE n{};
    n.nmhdr.hwndFrom = h;
    // idFrom uses the control's dialog ID, as a real notification from the picker would carry.
    n.nmhdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(h));
    n.nmhdr.code = DTN_DATETIMECHANGE;
    n.dwFlags = GDT_VALID;
    n.st = st;
    n.st.wYear = 2021;
    // The notification claims year 2021 but does not change the control. OnChange runs, while
    // DateTime() still reads the control's own 2023.
    SendMessageA(GetParent(h), WM_NOTIFY, n.nmhdr.idFrom, reinterpret_cast<LPARAM>(&n));
    EXPECT_EQ(changes, 1);
    int y, m, d;
    DecodeDate(dtp->DateTime(), y, m, d);
    EXPECT_EQ(y, 2023) << "the control itself still shows its own value";

    // Setting the value from code runs no OnChange.
    dtp->SetDateTime(EncodeDate(2020, 1, 2));
    EXPECT_EQ(changes, 1);
    DecodeDate(dtp->DateTime(), y, m, d);
    EXPECT_EQ(y, 2020);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(d, 2);
}

// ---- image list ----

TEST_F(ControlsTest, ImageListKeepsTheCallersBitmapAndHandsOutIcons) {
    TImageList list(nullptr, 16, 16);
    EXPECT_EQ(list.Count(), 0);
    HBITMAP bmp = SolidBitmap(32, 16, RGB(0, 0, 255), RGB(255, 0, 255));
    // A 32 by 16 bitmap makes two 16 by 16 images. AddMasked returns the index of the first one,
    // 0.
    EXPECT_EQ(list.AddMasked(bmp, RGB(255, 0, 255)), 0);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(PixelOf(bmp, 0, 15), RGB(255, 0, 255)) << "the caller's bitmap is untouched";
    // GetIcon returns a new icon that the caller must destroy. Indexes outside 0..Count()-1, such
    // as 3 and -1, give nullptr.
    HICON icon = list.GetIcon(1);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(list.AddIcon(icon), 2);
    DestroyIcon(icon);
    EXPECT_EQ(list.GetIcon(3), nullptr);
    EXPECT_EQ(list.GetIcon(-1), nullptr);

    // Drawing: the masked pixel lets the background through.
    HDC screen = GetDC(nullptr);
    HBITMAP target = CreateCompatibleBitmap(screen, 16, 16);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, target);
    RECT r{0, 0, 16, 16};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Image 0 is drawn at (0,0). Its bottom-left pixel had the mask colour, so the white
    // background shows at (0,15).
    list.Draw(dc, 0, 0, 0);
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_EQ(PixelOf(target, 5, 5), RGB(0, 0, 255));
    EXPECT_EQ(PixelOf(target, 0, 15), RGB(255, 255, 255));
    DeleteObject(target);
    DeleteObject(bmp);
}

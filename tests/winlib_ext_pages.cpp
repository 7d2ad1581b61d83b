// The page control: tab styles, pages in the display area, switching by a click on a tab, owner-drawn
// tabs, tab pictures and height.
#include "ComCtrls.h"
#include "ImgList.h"

#include "winlib_ext_helpers.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <vector>

using ext_test::NewShownForm;
using test_support::PumpPending;

namespace {

class PageControlTest : public ::testing::Test {
protected:
    // Deletes only the form; the page control and its pages are made with the form as owner and
    // are not deleted here. A test that deletes form_ itself sets it to nullptr so this delete
    // does nothing.
    void TearDown() override { delete form_; }

    // A page control with the given pages, on a shown form, created after its properties are set.
    TPageControl* Make(std::vector<const char*> captions, const std::function<void(TPageControl*)>& setup = {}) {
        // Each call makes a new form and overwrites form_ and pc_. A test that calls Make more
        // than once must delete the previous form first, as StylesFollowTheProperties does.
        form_ = NewShownForm(400, 300);
        pc_ = new TPageControl(form_);
        pc_->SetAlign(alClient);
        // The setup callback runs before any page is attached and before SetParent, while the
        // control has no parent.
        if (setup) setup(pc_);
        for (const char* c : captions) {
            // Pages are owned by the form, not by the page control; SetPageControl is what places
            // each one in the control.
            auto* page = new TTabSheet(form_);
            page->SetCaption(c);
            page->SetPageControl(pc_);
            pages_.push_back(page);
        }
        // Parenting comes last, after the pages exist. The pump then handles pending messages so
        // the tests see a laid-out control.
        pc_->SetParent(form_);
        PumpPending();
        return pc_;
    }

    // The page control's own window is the tab control itself; StylesFollowTheProperties checks
    // its class is WC_TABCONTROLA.
    HWND Tabs() { return pc_->Handle(); }

    // The rectangle is zero-initialised, so if TCM_GETITEMRECT fails the result is all zeros
    // instead of garbage.
    RECT ItemRect(int i) {
        RECT r{};
        SendMessageA(Tabs(), TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        return r;
    }

    // Sends a press and release straight to the tab window at the centre of tab i, without going
    // through the input queue. For example, an item rect (2,2,60,22) gives the point (31,12).
    void ClickTab(int i) {
        RECT r = ItemRect(i);
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageA(Tabs(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(Tabs(), WM_LBUTTONUP, 0, at);
        PumpPending();
    }

    // TCM_ADJUSTRECT with FALSE turns the tab control's client rectangle into its display area.
    // The result is in the tab control's client coordinates, the same ones the pages use, since
    // the tab control is their parent.
    TRect DisplayRect() {
        RECT rc;
        GetClientRect(Tabs(), &rc);
        SendMessageA(Tabs(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&rc));
        return TRect{rc.left, rc.top, rc.right, rc.bottom};
    }

    TForm* form_ = nullptr;
    TPageControl* pc_ = nullptr;
    std::vector<TTabSheet*> pages_;
};

}  // namespace

// In each case every bit in want must be set and every bit in notWant must be clear. Each case
// builds a fresh form so the styles come only from that case's properties.
TEST_F(PageControlTest, StylesFollowTheProperties) {
    struct Case {
        TTabPosition pos;
        TTabStyle style;
        bool multiLine, ownerDraw;
        DWORD want, notWant;
    } cases[] = {
        {tpTop, tsTabs, false, false, 0, TCS_BOTTOM | TCS_MULTILINE | TCS_OWNERDRAWFIXED | TCS_BUTTONS},
        {tpBottom, tsTabs, true, true, TCS_BOTTOM | TCS_MULTILINE | TCS_OWNERDRAWFIXED, TCS_BUTTONS},
        {tpTop, tsButtons, false, false, TCS_BUTTONS, TCS_FLATBUTTONS | TCS_BOTTOM},
        {tpTop, tsFlatButtons, false, false, TCS_BUTTONS | TCS_FLATBUTTONS, TCS_BOTTOM},
    };
    for (const Case& c : cases) {
        Make({"One", "Two"}, [&](TPageControl* pc) {
            pc->TabPosition = c.pos;
            pc->Style = c.style;
            pc->MultiLine = c.multiLine;
            pc->OwnerDraw = c.ownerDraw;
        });
        EXPECT_EQ(test_support::ClassOf(Tabs()), WC_TABCONTROLA);
        const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(Tabs(), GWL_STYLE));
        EXPECT_EQ(style & c.want, c.want) << "position " << c.pos << " style " << c.style;
        EXPECT_EQ(style & c.notWant, 0u) << "position " << c.pos << " style " << c.style;
        EXPECT_EQ(SendMessageA(Tabs(), TCM_GETITEMCOUNT, 0, 0), 2);
        // Frees this case's form so the next Make starts clean, and nulls form_ so TearDown does
        // not delete it again.
        delete form_;
        form_ = nullptr;
        // Cleared so pages_ holds only the current case's two pages.
        pages_.clear();
    }
}

TEST_F(PageControlTest, FirstPageActiveFillingTheDisplayRect) {
    Make({"Progress", "Logs"});
    ASSERT_EQ(pc_->PageCount(), 2);
    EXPECT_EQ(pc_->ActivePageIndex(), 0);
    EXPECT_EQ(pc_->ActivePage(), pages_[0]);
    EXPECT_EQ(SendMessageA(Tabs(), TCM_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(IsWindowVisible(pages_[0]->Handle()));
    EXPECT_FALSE(IsWindowVisible(pages_[1]->Handle()));
    EXPECT_EQ(GetParent(pages_[0]->Handle()), Tabs());
    const TRect display = DisplayRect();
    EXPECT_GT(display.Height(), 0);
    // The hidden second page is sized to the display area too, not just the visible one.
    EXPECT_EQ(pages_[0]->BoundsRect(), display);
    EXPECT_EQ(pages_[1]->BoundsRect(), display);
    EXPECT_EQ(pages_[1]->PageIndex(), 1);

    // Reads the second tab's caption back from the tab control into a 32-char buffer.
    char text[32] = {};
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(Tabs(), TCM_GETITEMA, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(text, "Logs");

    // The pages follow a resize of the page control.
    form_->SetClientHeight(200);
    // The height goes from 300 to 200, so the display area and the first page must both shrink.
    PumpPending();
    EXPECT_EQ(pages_[0]->BoundsRect(), DisplayRect());
    EXPECT_LT(pages_[0]->Height(), display.Height());
}

TEST_F(PageControlTest, ClickingATabSwitchesPagesAndRunsOnChange) {
    Make({"Progress", "Logs"});
    int changes = 0;
    int activeSeen = -1;
    // Records the active index inside the handler, which shows the page had already switched when
    // OnChange ran.
    pc_->OnChange = [&](TObject* sender) {
        ++changes;
        EXPECT_EQ(sender, pc_);
        activeSeen = pc_->ActivePageIndex();
    };
    ClickTab(1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(activeSeen, 1);
    EXPECT_EQ(pc_->ActivePage(), pages_[1]);
    EXPECT_TRUE(IsWindowVisible(pages_[1]->Handle()));
    EXPECT_FALSE(IsWindowVisible(pages_[0]->Handle()));

    // A click on the active tab changes nothing.
    ClickTab(1);
    EXPECT_EQ(changes, 1);

    // Choosing a page from code shows it without OnChange.
    pc_->SetActivePage(pages_[0]);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(SendMessageA(Tabs(), TCM_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(IsWindowVisible(pages_[0]->Handle()));
    EXPECT_FALSE(IsWindowVisible(pages_[1]->Handle()));
}

TEST_F(PageControlTest, OwnerDrawnTabsGoThroughOnDrawTab) {
    struct Drawn {
        int index;
        TRect rect;
        bool active;
    };
    std::vector<Drawn> drawn;
    Make({"Progress", "Logs"}, [&](TPageControl* pc) {
        pc->TabPosition = tpBottom;
        pc->MultiLine = true;
        pc->OwnerDraw = true;
        pc->OnDrawTab = [&](TObject* control, int index, const TRect& rect, bool active, HDC dc) {
            EXPECT_EQ(control, pc_);
            EXPECT_NE(dc, nullptr);
            drawn.push_back(Drawn{index, rect, active});
        };
    });
    // Discards the draws made while the control was created, so only the forced redraw below is
    // counted.
    drawn.clear();
    // RDW_UPDATENOW paints before RedrawWindow returns, so drawn is complete right after this
    // call.
    RedrawWindow(Tabs(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    bool seen[2] = {false, false};
    for (const Drawn& d : drawn) {
        ASSERT_GE(d.index, 0);
        ASSERT_LT(d.index, 2);
        seen[d.index] = true;
        EXPECT_EQ(d.active, d.index == pc_->ActivePageIndex()) << "tab " << d.index;
        // The tab's rectangle lies within the tab control's item rectangle, at the bottom.
        RECT item = ItemRect(d.index);
        // A 2-pixel slack on each side allows for the drawn rectangle differing slightly from the
        // item rectangle.
        EXPECT_GE(d.rect.Left, item.left - 2);
        EXPECT_LE(d.rect.Right, item.right + 2);
        // With tabs at the bottom, each tab must start below the display area; 4 pixels of slack
        // are allowed.
        EXPECT_GT(d.rect.Top, DisplayRect().Bottom - 4) << "tabs are at the bottom";
    }
    EXPECT_TRUE(seen[0]);
    EXPECT_TRUE(seen[1]);

    // After a switch the other tab is drawn as the active one.
    ClickTab(1);
    drawn.clear();
    RedrawWindow(Tabs(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    bool activeOne = false;
    // activeOne ends up reflecting the last tab drawn as active, which must be index 1.
    for (const Drawn& d : drawn)
        if (d.active) activeOne = d.index == 1;
    EXPECT_TRUE(activeOne);
}

TEST_F(PageControlTest, ButtonTabsWithPicturesAndHeight) {
    test_support::EnsureApplication();
    auto* images = new TImageList(nullptr, 24, 24);
    HDC screen = GetDC(nullptr);
    // A 48x24 bitmap is two pictures of the list's 24x24 size side by side. AddMasked returns the
    // index of the first picture, 0.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 48, 24);
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(images->AddMasked(bmp, RGB(255, 0, 255)), 0);
    EXPECT_EQ(images->Count(), 2) << "a strip of two pictures of the list's size";
    DeleteObject(bmp);

    Make({"Options", "About"}, [&](TPageControl* pc) {
        pc->Style = tsButtons;
        pc->TabHeight = 30;
        pc->Images = images;
    });
    pages_[0]->ImageIndex = 0;
    pages_[1]->ImageIndex = 1;
    pages_[1]->SetCaption("About us");  // updates the tabs with their pictures

    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageA(Tabs(), TCM_GETIMAGELIST, 0, 0)), images->Handle());
    TCITEMA item{};
    item.mask = TCIF_IMAGE;
    SendMessageA(Tabs(), TCM_GETITEMA, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.iImage, 1);
    RECT r = ItemRect(0);
    // TabHeight 30 sets the height of each tab item.
    EXPECT_EQ(r.bottom - r.top, 30);
    // The form goes first, then the image list; the list was made with no owner, so it is freed
    // here.
    delete form_;
    form_ = nullptr;
    delete images;
}

TEST_F(PageControlTest, RemovingAPageKeepsTheOthers) {
    Make({"A", "B", "C"});
    pc_->SetActivePageIndex(2);
    // Deleting a sheet directly removes its tab. The erase keeps pages_ in step, so pages_[1] is
    // now page "C" and the active index drops from 2 to 1.
    delete pages_[1];
    pages_.erase(pages_.begin() + 1);
    EXPECT_EQ(pc_->PageCount(), 2);
    EXPECT_EQ(pc_->ActivePage(), pages_[1]) << "the active page stays active";
    EXPECT_EQ(SendMessageA(Tabs(), TCM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageA(Tabs(), TCM_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(IsWindowVisible(pages_[1]->Handle()));
}

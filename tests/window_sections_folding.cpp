// Opening and folding the sections: the layout after an opening, the fold animation, the frame round
// the open section, the hover colours, the progress tabs, and the operation choice with its effect on
// the destination section.
#include "window_layout_fixture.h"

#include <string>

namespace {

constexpr TColor kEvenPanel = 0xAAFFCC, kOddPanel = 0xAACCFF;  // RGB 204 255 170, RGB 255 204 170
constexpr TColor kEvenHover = 0x00FF00, kOddHover = 0x8888FF;  // RGB 0 255 0, RGB 255 136 136

class SectionFoldingTest : public layout_test::LayoutWindowTest {
protected:
    // The sections stand in index order without gaps, the open one filling what the others leave, and
    // every other one folded to its title (the destination to a pixel when `destinationHidden`).
    void ExpectLaidOutWithOpen(int open, bool destinationHidden = false) {
        SCOPED_TRACE("open section " + std::to_string(open));
        EXPECT_EQ(win->ScrollBox2->Tag, open);
        int total = 0;
        for (int i = 0; i < 6; ++i) {
            TPanel* p = win->FSectionPanels[i];
            const TAlign expected = i < open ? alTop : i == open ? alClient : alBottom;
            EXPECT_EQ(p->Align(), expected) << p->Name();
            if (i != open) {
                const int folded = (i == 3 && destinationHidden) ? 1 : win->FSectionLabels[i]->Height();
                EXPECT_EQ(p->Height(), folded) << p->Name();
            }
            if (i > 0) {
                TPanel* above = win->FSectionPanels[i - 1];
                EXPECT_EQ(p->Top(), above->Top() + above->Height()) << p->Name();
            }
            total += p->Height();
        }
        EXPECT_EQ(win->FSectionPanels[0]->Top(), 0);
        EXPECT_EQ(total, win->ScrollBox2->ClientHeight());
        EXPECT_GT(win->FSectionPanels[open]->Height(), win->FSectionLabels[open]->Height());
        ExpectFrameRound(win->FSectionPanels[open]);
    }

    // The four 2-pixel strips lie on the edges of the panel, green for an even section, red for an odd one.
    void ExpectFrameRound(TPanel* p) {
        const TColor colour = p->Tag % 2 == 0 ? clGreen : clRed;
        const TRect edges[4] = {
            Bounds(p->Left(), p->Top(), p->Width(), 2),
            Bounds(p->Left() + p->Width() - 2, p->Top(), 2, p->Height()),
            Bounds(p->Left(), p->Top() + p->Height() - 2, p->Width(), 2),
            Bounds(p->Left(), p->Top(), 2, p->Height()),
        };
        TPanel* strips[4] = {win->pr0, win->pr1, win->pr2, win->pr3};
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(strips[i]->Visible()) << strips[i]->Name();
            EXPECT_EQ(strips[i]->BoundsRect(), edges[i]) << strips[i]->Name();
            EXPECT_EQ(strips[i]->Color(), colour) << strips[i]->Name();
        }
        // In front of the section: the strip is the window seen at the middle of the top edge.
        POINT pt{p->Left() + p->Width() / 2, p->Top()};
        MapWindowPoints(win->ScrollBox2->Handle(), nullptr, &pt, 1);
        EXPECT_EQ(WindowFromPoint(pt), win->pr0->Handle());
    }

    void Choose(TControl* sender) {
        win->rbCopyClick(sender);
        ASSERT_TRUE(FinishAnimation());
    }
};

}  // namespace

TEST_F(SectionFoldingTest, TheWindowStartsWithTheProgressSectionOpenAndFramed) {
    ExpectLaidOutWithOpen(4);
    EXPECT_EQ(win->Timer3->Tag, -1);
    EXPECT_EQ(win->CopyCutLabel->Caption(), "Copy\n");
    EXPECT_EQ(win->SourceLabel->Caption(), "None\n");
}

TEST_F(SectionFoldingTest, EachTitleOpensItsSectionAndTheOthersFoldAroundIt) {
    win->sourceList->AddItem("C:\\one");  // the filters and destination titles take clicks
    for (int index : {0, 5, 2, 1, 3, 4, 0}) {
        win->FSectionLabels[index]->OnClick(win->FSectionLabels[index]);
        ASSERT_TRUE(FinishAnimation());
        ExpectLaidOutWithOpen(index);
    }
}

TEST_F(SectionFoldingTest, TheAnimationRunsOnItsTimerAndEndsWithTheSectionOpen) {
    ASSERT_FALSE(win->Timer3->Enabled());
    win->CopyCutLabelClick(win->SourceLabel);
    EXPECT_TRUE(win->Timer3->Enabled());
    EXPECT_EQ(win->Timer3->Interval(), 1u);
    EXPECT_EQ(win->Timer3->Tag, 1);
    // The timer's own ticks, delivered by the message loop.
    ASSERT_TRUE(test_support::PumpUntil([&] { return !win->Timer3->Enabled(); }, 10000));
    ExpectLaidOutWithOpen(1);
    EXPECT_EQ(win->SourceLabel->Caption(), "Select the source folders and files\n");
}

TEST_F(SectionFoldingTest, ASectionShrinksFortyPixelsATickWhileTheNewOneGrows) {
    TPanel* progress = win->ProgressPanel;
    const int start = progress->Height();
    const int title = win->ProgressLabel->Height();
    ASSERT_GT(start, title + 80);
    win->CopyCutLabelClick(win->CopyCutLabel);
    EXPECT_EQ(progress->Height(), start);  // the opening itself moves nothing yet
    win->Timer3Timer(win->Timer3);
    EXPECT_EQ(progress->Height(), start - 40);
    EXPECT_EQ(win->CopyCutPanel->Align(), alClient);
    // The frame already goes round the growing section.
    ExpectFrameRound(win->CopyCutPanel);
    win->Timer3Timer(win->Timer3);
    EXPECT_EQ(progress->Height(), start - 80);
    EXPECT_EQ(win->ScrollBox2->Tag, 4);  // still the old one until the end
    int ticks = 2;
    while (win->Timer3->Enabled() && ticks < 100) {
        win->Timer3Timer(win->Timer3);
        ++ticks;
    }
    EXPECT_EQ(ticks, 2 + (start - 80 - title + 39) / 40);
    EXPECT_EQ(progress->Height(), title);
    ExpectLaidOutWithOpen(0);
}

TEST_F(SectionFoldingTest, AnOpeningDuringTheAnimationTakesItsTargetAndHoverIsDropped) {
    win->sourceList->AddItem("C:\\one");
    win->CopyCutLabelClick(win->SettingsLabel);
    win->Timer3Timer(win->Timer3);
    ASSERT_TRUE(win->Timer3->Enabled());
    win->CopyCutLabelClick(win->ToLabel);
    EXPECT_EQ(win->Timer3->Tag, 3);
    EXPECT_EQ(win->ToLabel->Caption(), "Select the destination folder\n");
    const TColor before = win->CopyCutLabel->Color();
    win->CopyCutLabelMouseMove(win->CopyCutLabel, 0, 1, 1);
    EXPECT_EQ(win->CopyCutLabel->Color(), before);
    ASSERT_TRUE(FinishAnimation());
    ExpectLaidOutWithOpen(3);
}

TEST_F(SectionFoldingTest, TheFirstClickOnProgressOpensItAtOnceAndASecondClickOnlyResetsTheFilterBox) {
    win->CopyCutLabelClick(win->ProgressLabel);
    EXPECT_EQ(win->Timer3->Tag, 4);
    EXPECT_TRUE(win->Timer3->Enabled());
    win->Timer3Timer(win->Timer3);  // the open section is the target: the animation ends at once
    EXPECT_FALSE(win->Timer3->Enabled());
    ExpectLaidOutWithOpen(4);

    win->sourceList->AddItem("C:\\one");
    Open(2);
    win->ScrollBox1->SetVertScrollPosition(60);
    ASSERT_GT(win->ScrollBox1->VertScrollPosition(), 0);
    win->CopyCutLabelClick(win->NameFilterLabel);
    EXPECT_FALSE(win->Timer3->Enabled());
    EXPECT_EQ(win->ScrollBox1->VertScrollPosition(), 0);
    ExpectLaidOutWithOpen(2);
}

TEST_F(SectionFoldingTest, OperationsWithoutDestinationFoldTheDestinationToAPixelAndDisableIt) {
    win->sourceList->AddItem("C:\\one");
    win->cbPath->SetText("C:\\Target");
    struct Case {
        TControl* chosen;
        const char* name;
    };
    const Case cases[] = {{win->imtrash, "picture of Move to trash"},
                          {win->imdelete, "picture of Delete"},
                          {win->imcrash, "picture of Crush"},
                          {win->rbDelete, "radio button of Delete"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Choose(win->imcopy);
        ASSERT_EQ(win->ToPanel->Height(), win->ToLabel->Height());
        if (auto* rb = dynamic_cast<TRadioButton*>(c.chosen))
            rb->SetChecked(true);  // checking the button clicks it
        else
            c.chosen->OnClick(c.chosen);
        ASSERT_TRUE(FinishAnimation());
        ExpectLaidOutWithOpen(0, true);
        EXPECT_EQ(win->ToPanel->Height(), 1);
        EXPECT_FALSE(win->ToPanel->Enabled());
        EXPECT_EQ(win->ToLabel->Caption(), "\n\n");

        // Back to Cut by its radio button: the destination comes back at its title's height.
        win->rbCut->SetChecked(true);
        ASSERT_TRUE(FinishAnimation());
        EXPECT_TRUE(win->rbCut->Checked());
        EXPECT_TRUE(win->ToPanel->Enabled());
        EXPECT_EQ(win->ToLabel->Caption(), "To:\nC:\\Target\n");
        EXPECT_EQ(win->ToPanel->Height(), win->ToLabel->Height());
        ExpectLaidOutWithOpen(0);
    }
}

TEST_F(SectionFoldingTest, ChangesWithinOneGroupOfOperationsLayNothingOut) {
    Choose(win->imcut);  // Copy to Cut: the sections stay as they are
    EXPECT_FALSE(win->Timer3->Enabled());
    EXPECT_EQ(win->ScrollBox2->Tag, 4);
    EXPECT_TRUE(win->rbCut->Checked());

    Choose(win->imdelete);  // Cut to Delete: the operation section opens
    EXPECT_EQ(win->ScrollBox2->Tag, 0);
    Open(4);
    Choose(win->imcrash);  // Delete to Crush: nothing moves
    EXPECT_FALSE(win->Timer3->Enabled());
    EXPECT_EQ(win->ScrollBox2->Tag, 4);
    EXPECT_EQ(win->ToPanel->Height(), 1);
    Choose(win->rbTrash);
    EXPECT_EQ(win->ScrollBox2->Tag, 4);
    EXPECT_TRUE(win->rbTrash->Checked());
}

TEST_F(SectionFoldingTest, ExactlyOneOperationIsCheckedAndItsSmallPictureShows) {
    TRadioButton* buttons[] = {win->rbCopy, win->rbCut, win->rbTrash, win->rbDelete, win->rbCrush};
    TImage* small[] = {win->imcopy1, win->imcut1, win->imtrash1, win->imdelete1, win->imcrash1};
    TControl* senders[] = {win->imcrash, win->rbCut, win->imtrash, win->Panel10, win->rbDelete, win->imcopy};
    const int expected[] = {4, 1, 2, 0, 3, 0};
    for (int k = 0; k < 6; ++k) {
        if (auto* rb = dynamic_cast<TRadioButton*>(senders[k]))
            rb->SetChecked(true);
        else
            senders[k]->OnClick(senders[k]);
        FinishAnimation();
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(buttons[i]->Checked(), i == expected[k]) << senders[k]->Name() << " " << i;
            EXPECT_EQ(small[i]->Visible(), i == expected[k]) << senders[k]->Name() << " " << i;
        }
    }
    // Another sender than a picture or a radio button chooses Copy (as the clipboard monitor does).
    Choose(win->imcut);
    win->rbCopyClick(win->ScrollBox3);
    EXPECT_TRUE(win->rbCopy->Checked());
    EXPECT_FALSE(win->rbCut->Checked());
}

TEST_F(SectionFoldingTest, WithoutDestinationTheDestinationSectionStillOpensFromCode) {
    win->sourceList->AddItem("C:\\one");
    Choose(win->imtrash);
    win->CopyCutLabelClick(win->ToLabel);  // as the source list does after its sources change
    ASSERT_TRUE(FinishAnimation());
    EXPECT_EQ(win->ScrollBox2->Tag, 3);
    EXPECT_EQ(win->ToPanel->Align(), alClient);
    EXPECT_GT(win->ToPanel->Height(), win->ToLabel->Height());
    EXPECT_FALSE(win->ToPanel->Enabled());
    EXPECT_EQ(win->ToLabel->Caption(), "\n\n");
}

TEST_F(SectionFoldingTest, TheChosenOperationNamesTheFoldedOperationTitle) {
    Open(0);
    EXPECT_EQ(win->CopyCutLabel->Caption(), "Select operation\n");
    Choose(win->imcrash);
    Open(4);
    EXPECT_EQ(win->CopyCutLabel->Caption(), "Crush\n");
}

TEST_F(SectionFoldingTest, HoverColoursAFoldedTitleAndItsIconAndTheOpenTitleClearsThem) {
    struct Case {
        int index;
        TColor hover;
    };
    for (const Case& c : {Case{0, kEvenHover}, Case{1, kOddHover}, Case{5, kOddHover}, Case{2, kEvenHover}}) {
        TLabel* title = win->FSectionLabels[c.index];
        win->CopyCutLabelMouseMove(title, 0, 3, 3);
        for (int i = 0; i < 6; ++i) {
            const TColor wanted = i == c.index ? c.hover : win->FSectionPanels[i]->Color();
            EXPECT_EQ(win->FSectionLabels[i]->Color(), wanted) << c.index << " " << i;
            EXPECT_EQ(win->FSectionIcons[i]->Color(), wanted) << c.index << " " << i;
        }
    }
    // The mouse over the open section's title: every title shows its section's colour again.
    win->CopyCutLabelMouseMove(win->ProgressLabel, 0, 3, 3);
    for (int i = 0; i < 6; ++i) {
        const TColor panel = i % 2 ? kOddPanel : kEvenPanel;
        EXPECT_EQ(win->FSectionLabels[i]->Color(), panel) << i;
        EXPECT_EQ(win->FSectionIcons[i]->Color(), panel) << i;
    }
    // Opening a hovered section clears its hover colour.
    win->CopyCutLabelMouseMove(win->SettingsLabel, 0, 3, 3);
    Open(5);
    EXPECT_EQ(win->SettingsLabel->Color(), kOddPanel);
    EXPECT_EQ(win->SettingsSubPanel2->Color(), kOddPanel);
}

TEST_F(SectionFoldingTest, DrawingTheFrameWithoutAPanelHidesTheStripsInFrontOfTheSections) {
    ExpectFrameRound(win->ProgressPanel);
    win->DrawSectionFrame(nullptr);
    for (TPanel* strip : {win->pr0, win->pr1, win->pr2, win->pr3}) EXPECT_FALSE(strip->Visible());
    EXPECT_EQ(GetWindow(win->ScrollBox2->Handle(), GW_CHILD), win->pr3->Handle());
    win->DrawSectionFrame(win->SourcePanel);
    ExpectFrameRound(win->SourcePanel);
}

TEST_F(SectionFoldingTest, ProgressTabsAreFilledWithTheSectionColourAndCentredCaptions) {
    // Draw the "Logs" tab into a picture of our own, white beforehand.
    const int w = 80, h = 24;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT all{0, 0, w, h};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SelectObject(dc, win->PageControl1->Font().Handle());
    SetTextColor(dc, RGB(0, 0, 0));
    win->PageControl1DrawTab(win->PageControl1, 1, TRect{0, 0, w, h}, true, dc);

    const COLORREF face = ColorToRGB(win->ProgressSubPanel->Color());
    EXPECT_EQ(face, RGB(204, 255, 170));
    // Edges and corners in the section colour: no visible outline.
    for (POINT p : {POINT{0, 0}, POINT{w - 1, 0}, POINT{0, h - 1}, POINT{w - 1, h - 1}, POINT{w / 2, 0}})
        EXPECT_EQ(GetPixel(dc, p.x, p.y), face) << p.x << "," << p.y;
    // The caption: dark pixels in the middle, none near the left and right ends.
    int dark = 0, darkLeft = 0, minX = w, maxX = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (GetRValue(GetPixel(dc, x, y)) < 100) {
                ++dark;
                if (x < 8) ++darkLeft;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    EXPECT_GT(dark, 10);
    EXPECT_EQ(darkLeft, 0);
    EXPECT_NEAR((minX + maxX) / 2.0, w / 2.0, 3.0);
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
}

// The six folding sections: their titles and summaries, the opening of a section with its fold
// animation, the frame round the open section, the hover colours of the titles, the tabs of the
// progress section, and the choice of the operation.
#include "Mainfrm.h"

#include "Redrawhold.h"

#include <initializer_list>
#include <iterator>
#include <string>

namespace {

constexpr int kOperationSection = 0;
constexpr int kSourcesSection = 1;
constexpr int kFiltersSection = 2;
constexpr int kDestinationSection = 3;

// Colours of the sections by the parity of their index (TColor is 0x00BBGGRR).
constexpr TColor kEvenPanel = 0xAAFFCC;  // red 204, green 255, blue 170
constexpr TColor kOddPanel = 0xAACCFF;   // red 255, green 204, blue 170
constexpr TColor kEvenHover = 0x00FF00;  // red 0, green 255, blue 0
constexpr TColor kOddHover = 0x8888FF;   // red 255, green 136, blue 136
constexpr TColor kEvenFrame = clGreen;
constexpr TColor kOddFrame = clRed;

constexpr int kFrameWidth = 2;
constexpr int kFoldStep = 40;  // pixels a tick of the fold animation

// The filters summary shows the unchecked extensions whole up to this length, and at most this many
// characters of a longer list.
constexpr size_t kExtensionListWhole = 33;
constexpr size_t kExtensionListCut = 60;
// A maximum size above this counts as no maximum (7 times 2 to the power 56).
constexpr long long kNoMaximumSize = 504403158265495552LL;
// A picker end more than this many days after now counts as no end.
constexpr double kNoEndDays = 52533 - 1;

TColor PanelColor(int index) { return index % 2 == 0 ? kEvenPanel : kOddPanel; }
TColor HoverColor(int index) { return index % 2 == 0 ? kEvenHover : kOddHover; }
TColor FrameColor(int index) { return index % 2 == 0 ? kEvenFrame : kOddFrame; }

long long WholeDays(TDateTime v) { return static_cast<long long>(v); }

// Brings each control to the front of its siblings in turn (the last one ends on top), unless they
// lie so already: moving a window in the z-order costs milliseconds here, even a hidden one.
void BringToFrontInTurn(std::initializer_list<TControl*> controls) {
    HWND above = nullptr;  // the window that the next one (from the last back) must lie right below
    bool inOrder = true;
    for (auto it = std::rbegin(controls); inOrder && it != std::rend(controls); ++it) {
        const HWND window = (*it)->HandleOrNull();
        inOrder = window && GetWindow(window, GW_HWNDPREV) == above;
        above = window;
    }
    if (inOrder) return;
    for (TControl* control : controls) control->BringToFront();
}

// Sets the height of a section while its container's alignment is held, keeping its place in the
// stack: a section at the bottom keeps its lower edge, one at the top its upper edge. The pass at the
// end stacks the sections in the order of those edges.
void SetHeightInStack(TPanel* panel, int height) {
    if (panel->Align() == alBottom)
        panel->SetBounds(panel->Left(), panel->Top() + panel->Height() - height, panel->Width(), height);
    else
        panel->SetHeight(height);
}

// Sets a colour of a control's own unless it has that one already (a change repaints the control).
void SetOwnColor(TControl* control, TColor color) {
    if (control->ParentColor() || control->Color() != color) control->SetColor(color);
}

}  // namespace

void TQuorCopyPasteWin::RefreshSectionTitles(int open) {
    // 1. The section tables, and the index of each section in its controls' Tag.
    FSectionCount = 6;
    TPanel* panels[6] = {CopyCutPanel, SourcePanel, NameFilterPanel, ToPanel, ProgressPanel, SettingsPanel};
    TLabel* titles[6] = {CopyCutLabel, SourceLabel, NameFilterLabel, ToLabel, ProgressLabel, SettingsLabel};
    TPanel* bodies[6] = {CopyCutSubPanel, SourceSubPanel,   NameFilterSubPanel,
                         ToSubPanel,      ProgressSubPanel, SettingsSubPanel};
    TPanel* icons[6] = {CopyCutSubPanel2, SourceSubPanel2,   NameFilterSubPanel2,
                        ToSubPanel2,      ProgressSubPanel2, SettingsSubPanel2};
    for (int i = 0; i < FSectionCount; ++i) {
        FSectionPanels[i] = panels[i];
        FSectionLabels[i] = titles[i];
        FSectionBodies[i] = bodies[i];
        FSectionIcons[i] = icons[i];
        panels[i]->Tag = i;
        titles[i]->Tag = i;
        bodies[i]->Tag = i;
    }

    // 2. The operation.
    if (open == kOperationSection) {
        CopyCutLabel->SetCaption("Select operation\n");
    } else {
        CopyCutLabel->SetCaption(OperationButton(ChosenOperation())->Caption() + "\n");
    }

    // 3. The sources.
    const int sources = sourceList->ItemCount();
    if (open == kSourcesSection) {
        SourceLabel->SetCaption("Select the source folders and files\n");
    } else if (sources == 0) {
        SourceLabel->SetCaption("None\n");
    } else {
        std::string text = "Following folders and files:";
        if (sources <= 3) {
            for (int i = 0; i < sources; ++i) text += "\n" + sourceList->Item(i);
        } else {
            text += "\n" + sourceList->Item(0) + "\n" + sourceList->Item(1);
            text += "\n...  " + std::to_string(sources - 2) + " items hided";
        }
        SourceLabel->SetCaption(text + "\n");
    }

    // 4. The filters: one rule a line for the names, the extensions, the times and the sizes.
    if (open == kFiltersSection) {
        NameFilterLabel->SetCaption("Files filtering\n");
    } else {
        std::string text = "Files should meet following rules:";
        const std::string mask = cbFName->Text();
        text += mask.empty() ? "\nAny file name;" : "\nFile name must match " + mask + ";";

        std::string excluded;
        for (int i = 0; i < ExtList->ItemCount(); ++i)
            if (!ExtList->Checked(i)) excluded += ExtList->Item(i) + ";";
        if (excluded.size() > kExtensionListWhole) excluded = excluded.substr(0, kExtensionListCut) + "...";
        text += excluded.empty() ? "\nAny extension name;" : "\nExtension name must exclude \"" + excluded + "\";";

        const TDateTime from = dtp1->DateTime(), before = dtp2->DateTime();
        const bool anyTime = WholeDays(from) == 0 && (before > Now() + kNoEndDays || WholeDays(before) == 0);
        text += anyTime ? "\nAny modification time;"
                        : "\nModification time must be between " + DateTimeToStr(from) + " and " +
                              DateTimeToStr(before) + ";";

        const std::string minText = EditFSMin->Text(), maxText = EditFSMax->Text();
        const bool anySize = minText == "0" && (maxText == "0" || StrToInt64Def(maxText, 0) > kNoMaximumSize);
        text += anySize ? "\nAny size;" : "\nSize must be between " + minText + "B and " + maxText + "B;";
        NameFilterLabel->SetCaption(text);
    }

    // 5. The destination: no destination for the operations that leave nothing behind.
    if (!NeedsDestination(ChosenOperation())) {
        ToPanel->SetEnabled(false);
        ToLabel->SetCaption("\n\n");
    } else {
        ToPanel->SetEnabled(true);
        ToLabel->SetCaption(open == kDestinationSection ? "Select the destination folder\n"
                                                        : "To:\n" + cbPath->Text() + "\n");
    }

    // 6. The fixed titles.
    ProgressLabel->SetCaption("Progress\n");
    SettingsLabel->SetCaption("Settings\n");

    // 7. Without sources there is nothing to filter and nowhere to go yet.
    const bool haveSources = sources > 0;
    for (TLabel* l : {ToLabel, NameFilterLabel, ModificationTimeFilterLabel, SizeFilterLabel})
        l->SetEnabled(haveSources);

    // 8. The section colours; the icon panels sit one pixel below the top of their sections.
    for (int i = 0; i < FSectionCount; ++i) {
        SetOwnColor(panels[i], PanelColor(i));
        icons[i]->SetTop(1);
        BringToFrontInTurn({icons[i]});
    }

    // 9. The lists and pickers take the colour of what holds them.
    for (TControl* c : std::initializer_list<TControl*>{sourceList, cbFName, ExtList, dtp1, dtp2, cbTL1, cbTL2})
        if (c->Parent()) SetOwnColor(c, c->Parent()->Color());

    // 10. No frame until a section is open again.
    DrawSectionFrame(nullptr);
}

void TQuorCopyPasteWin::OpenSection(int index) {
    if (index < 0 || index > 5) return;
    RefreshSectionTitles(index);

    // Every section but the open one folds to its title; the destination section to a pixel when
    // the operation has no destination.
    const int open = ScrollBox2->Tag;
    const bool noDestination = !NeedsDestination(ChosenOperation());
    // One pass lays the sections out once all of them have folded, and one once all have their new
    // places: a section that is laid out anew lays out all it holds, which costs tens of milliseconds
    // for the progress section. The section that was open fills what the others leave until the
    // animation folds it.
    {
        const TAlignLock folding(*ScrollBox2);
        for (int i = 0; i < FSectionCount; ++i) {
            if (i == open) continue;
            const int height = (i == kDestinationSection && noDestination) ? 1 : FSectionLabels[i]->Height();
            // The section an animation was opening fills the space: it folds only once it stops filling it.
            if (FSectionPanels[i]->Align() == alClient) FSectionPanels[i]->SetAlign(alTop);
            SetHeightInStack(FSectionPanels[i], height);
        }
    }

    // The sections above the new one stack at the top, those below it at the bottom, and the new one
    // takes the space between them. Top and bottom sections keep their heights, so this one pass
    // places them as a pass after each change would.
    {
        const TAlignLock stacking(*ScrollBox2);
        for (int i = 0; i < FSectionCount; ++i) FSectionPanels[i]->SetAlign(alTop);
        for (int i = FSectionCount - 1; i > index; --i) FSectionPanels[i]->SetAlign(alBottom);
        FSectionPanels[index]->SetAlign(alClient);
    }

    Timer3->Tag = index;
    Timer3->SetEnabled(true);
}

void TQuorCopyPasteWin::Timer3Timer(TObject* Sender) {
    (void)Sender;
    const int cur = ScrollBox2->Tag;
    const int target = Timer3->Tag;
    if (cur < 0 || cur >= FSectionCount || !FSectionPanels[cur] || target < 0 || target >= FSectionCount) {
        Timer3->SetEnabled(false);
        return;
    }

    // The section that was open shrinks toward its title; the new one grows into the space it leaves.
    TPanel* panel = FSectionPanels[cur];
    const int t = FSectionLabels[cur]->Height();
    int h = panel->Height();
    if (t < h) h -= kFoldStep;
    if (h < t) h = t;
    panel->SetHeight(h);
    if (h != t && cur != target) {
        DrawSectionFrame(FSectionPanels[target]);
        return;
    }

    panel->SetHeight(t);
    ScrollBox2->Tag = target;
    Timer3->SetEnabled(false);
    FormResize(this);
    if (target == kOperationSection) {
        // The operation pictures are laid out anew in the grown section.
        ScrollBox3->SetAlign(alNone);
        ScrollBox3->SetAlign(alClient);
    }
}

int TQuorCopyPasteWin::OpenOrOpeningSection() const { return Timer3->Enabled() ? Timer3->Tag : ScrollBox2->Tag; }

void TQuorCopyPasteWin::CopyCutLabelClick(TObject* Sender) {
    // During a fold animation an opening replaces the animation's target, as the operation choice
    // does; the animation goes on from the section that was open.
    {
        const TRedrawHold hold(ScrollBox2);  // the sections are drawn once, as they end up
        if (!Timer3->Enabled()) FormResize(this);
        auto* title = dynamic_cast<TComponent*>(Sender);
        if (title && title->Tag != Timer3->Tag) OpenSection(title->Tag);
    }
    try {
        ScrollBox1->SetVertScrollPosition(0);
    } catch (...) {
        // The filter box keeps its place.
    }
}

void TQuorCopyPasteWin::DrawSectionFrame(TPanel* panel) {
    TPanel* strips[4] = {pr0, pr1, pr2, pr3};
    if (!panel) {
        for (TPanel* strip : strips) strip->SetVisible(false);
        BringToFrontInTurn({pr0, pr1, pr2, pr3});
        return;
    }

    const int left = panel->Left(), top = panel->Top(), width = panel->Width(), height = panel->Height();
    pr0->SetBounds(left, top, width, kFrameWidth);                         // top
    pr1->SetBounds(left + width - kFrameWidth, top, kFrameWidth, height);  // right
    pr2->SetBounds(left, top + height - kFrameWidth, width, kFrameWidth);  // bottom
    pr3->SetBounds(left, top, kFrameWidth, height);                        // left
    const int index = panel->Tag;
    for (TPanel* strip : strips) {
        strip->SetColor(FrameColor(index));
        strip->SetVisible(true);
        strip->BringToFront();
    }

    // The open section's title and icon panel lose a hover colour.
    if (index >= 0 && index < FSectionCount && FSectionLabels[index]) {
        FSectionLabels[index]->SetColor(panel->Color());
        FSectionIcons[index]->SetColor(panel->Color());
    }
}

void TQuorCopyPasteWin::CopyCutLabelMouseMove(TObject* Sender, TShiftState Shift, int X, int Y) {
    (void)Shift;
    (void)X;
    (void)Y;
    if (Timer3->Enabled()) return;
    auto* over = dynamic_cast<TComponent*>(Sender);
    const std::string name = over ? over->Name() : std::string();
    for (int i = 0; i < FSectionCount; ++i) {
        TLabel* title = FSectionLabels[i];
        if (!title) continue;
        const TColor wanted = (title->Name() == name && i != ScrollBox2->Tag)
                                  ? HoverColor(i)
                                  : (title->Parent() ? title->Parent()->Color() : title->Color());
        if (title->ParentColor() || title->Color() != wanted) title->SetColor(wanted);
        if (FSectionIcons[i]->ParentColor() || FSectionIcons[i]->Color() != wanted) FSectionIcons[i]->SetColor(wanted);
    }
}

void TQuorCopyPasteWin::PageControl1DrawTab(TObject* Control, int TabIndex, const TRect& Rect, bool Active, HDC Dc) {
    (void)Control;
    (void)Active;  // the active tab is drawn like the others
    // The tab is filled with the colour of the progress section, without a visible outline.
    const TColor colour = PageControl1->Parent() ? PageControl1->Parent()->Color() : PageControl1->Color();
    const COLORREF rgb = ColorToRGB(colour);
    HPEN pen = CreatePen(PS_SOLID, 1, rgb);
    HGDIOBJ oldPen = SelectObject(Dc, pen);
    HGDIOBJ oldBrush = SelectObject(Dc, ColorBrush(colour));
    Rectangle(Dc, Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
    SelectObject(Dc, oldBrush);
    SelectObject(Dc, oldPen);
    DeleteObject(pen);

    if (TabIndex < 0 || TabIndex >= PageControl1->PageCount()) return;
    const std::string caption = PageControl1->Pages(TabIndex)->Caption();
    RECT r{Rect.Left, Rect.Top + 1, Rect.Right, Rect.Bottom};
    SetBkColor(Dc, rgb);
    SetBkMode(Dc, TRANSPARENT);
    DrawTextA(Dc, caption.c_str(), static_cast<int>(caption.size()), &r,
              DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
}

TRadioButton* TQuorCopyPasteWin::OperationButton(TOperation op) const {
    TRadioButton* const buttons[kOperationCount] = {rbCopy, rbCut, rbTrash, rbDelete, rbCrush};
    return buttons[OperationCode(op)];
}

TImage* TQuorCopyPasteWin::OperationTitlePicture(TOperation op) const {
    TImage* const pictures[kOperationCount] = {imcopy1, imcut1, imtrash1, imdelete1, imcrash1};
    return pictures[OperationCode(op)];
}

void TQuorCopyPasteWin::rbCopyClick(TObject* Sender) {
    // Checking a radio button from code clicks it: those clicks come back here and are left alone.
    if (FChoosingOperation) return;

    // The operation chosen so far. A clicked radio button is already checked when its click arrives,
    // so it counts only when no other button is checked.
    TOperation old = ChosenOperation();
    for (TOperation op : kOperations) {
        if (OperationButton(op)->Checked() && OperationButton(op) != Sender) {
            old = op;
            break;
        }
    }

    // The operation asked for: the Tag of a picture or radio button; anything else means Copy.
    TOperation chosen = TOperation::Copy;
    if (dynamic_cast<TImage*>(Sender) || dynamic_cast<TRadioButton*>(Sender))
        chosen = OperationOfCode(dynamic_cast<TComponent*>(Sender)->Tag);

    {
        FlagScope busy(FChoosingOperation);
        for (TOperation op : kOperations) {
            OperationButton(op)->SetChecked(op == chosen);
            OperationTitlePicture(op)->SetVisible(op == chosen);
        }
    }

    // Between an operation with a destination and one without, the sections are laid out anew.
    if (NeedsDestination(old) != NeedsDestination(chosen)) OpenSection(kOperationSection);
}

void TQuorCopyPasteWin::FinishFoldAnimation() {
    const int cur = ScrollBox2->Tag;
    if (!Timer3->Enabled()) return;
    const TRedrawHold hold(ScrollBox2);  // drawn once, as the animation ends
    // The open section at its title's height: the next tick is the animation's last.
    if (cur >= 0 && cur < FSectionCount && FSectionPanels[cur] && FSectionLabels[cur])
        FSectionPanels[cur]->SetHeight(FSectionLabels[cur]->Height());
    Timer3Timer(Timer3);
}

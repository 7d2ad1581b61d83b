// The section titles: the summaries of the operation, the sources, the filters and the destination,
// the fixed titles, and the states and colours that a title refresh sets.
#include "window_layout_fixture.h"

#include <string>
#include <vector>

namespace {

class SectionTitlesTest : public layout_test::LayoutWindowTest {
protected:
    // Replaces the source list with n entries numbered from 1, so n = 4 gives C:\source1 to
    // C:\source4 and the expected titles can name them by number.
    void SetSources(int n) {
        win->sourceList->ClearItems();
        for (int i = 0; i < n; ++i) win->sourceList->AddItem("C:\\source" + std::to_string(i + 1));
    }

    // The filters as the search leaves them: mask "*.*", every extension checked, no time limits,
    // minimum "0" and the largest maximum.
    void ResetFilters(const std::vector<std::string>& extensions) {
        win->cbFName->SetText("*.*");
        win->ExtList->ClearItems();
        for (const std::string& e : extensions) win->ExtList->SetChecked(win->ExtList->AddItem(e), true);
        // Zero is the date-time base day, which the time rule reads as an open start. The end, now
        // plus 52533, lies beyond the now-plus-52532-days bound that the rule treats as having no
        // end.
        win->dtp1->SetDateTime(0);
        win->dtp2->SetDateTime(Now() + 52533);
        win->EditFSMin->SetText("0");
        // This is the largest signed 64-bit value, well past the bound above which the size rule
        // reads the maximum as open, so the rule comes out as "Any size;".
        win->EditFSMax->SetText("9223372036854775807");
    }

    // Refreshes with -1, which no section's index (0 to 5) matches, so the filters label holds its
    // full summary: the heading on one line, then the four rules on four more.
    std::string FiltersTitle() {
        win->RefreshSectionTitles(-1);
        return win->NameFilterLabel->Caption();
    }

    // Rule k of the filters title (1 names, 2 extensions, 3 times, 4 sizes) with its leading line break.
    std::string Rule(int k) {
        // Splits on every '\n', starting with one empty line. The heading lands in lines[0] and
        // rules 1 to 4 at their own index, so k picks its rule without an offset.
        const std::string title = FiltersTitle();
        std::vector<std::string> lines{""};
        for (char c : title) {
            if (c == '\n')
                lines.emplace_back();
            else
                lines.back() += c;
        }
        // A malformed title comes back inside the marker text, so a failed comparison prints the
        // whole title instead of a single line.
        if (lines.size() != 5) return "(not five lines: " + title + ")";
        // The "\n" is put back so the expected strings keep the break that stands before each rule
        // in the full title.
        return "\n" + lines[static_cast<size_t>(k)];
    }
};

// Counts line breaks plus one. "None\n" gives 2, and the three-entry sources title gives 5.
int Lines(const std::string& text) {
    int n = 1;
    for (char c : text) n += c == '\n';
    return n;
}

}  // namespace

TEST_F(SectionTitlesTest, SourcesTitleListsUpToThreeEntriesAndCountsTheRest) {
    struct Case {
        int entries;
        const char* title;
    };
    // Up to three entries are listed whole. Past three, only the first two are listed, followed by
    // a count of the rest, so 4 entries give "2" and 12 give "10".
    const Case cases[] = {
        {0, "None\n"},
        {1, "Following folders and files:\nC:\\source1\n"},
        {3, "Following folders and files:\nC:\\source1\nC:\\source2\nC:\\source3\n"},
        {4, "Following folders and files:\nC:\\source1\nC:\\source2\n...  2 items hided\n"},
        {5, "Following folders and files:\nC:\\source1\nC:\\source2\n...  3 items hided\n"},
        {12, "Following folders and files:\nC:\\source1\nC:\\source2\n...  10 items hided\n"},
    };
    for (const Case& c : cases) {
        SetSources(c.entries);
        win->RefreshSectionTitles(-1);
        // The sources section is 1 here, so -1 shows its summary. The height check uses the line
        // height pinned by the next test.
        EXPECT_EQ(win->SourceLabel->Caption(), c.title) << c.entries << " entries";
        // The title sizes itself to its text, a line for each line break and one more.
        EXPECT_EQ(win->SourceLabel->Height(), Lines(c.title) * (win->ProgressLabel->Height() / 2))
            << c.entries << " entries";
    }
    // Open, the title asks for sources whatever the list holds.
    win->RefreshSectionTitles(1);
    // Section 1 is the sources section (its Tag, as checked below), so opening it replaces the
    // summary with the prompt.
    EXPECT_EQ(win->SourceLabel->Caption(), "Select the source folders and files\n");
}

TEST_F(SectionTitlesTest, TitlesAreAtLeastTwoLinesOfTheWindowFontHigh) {
    win->RefreshSectionTitles(-1);
    // The line height is derived from the progress title, whose fixed text "Progress\n" has one
    // break and so takes two lines.
    const int line = win->ProgressLabel->Height() / 2;
    EXPECT_EQ(win->ProgressLabel->Height(), 2 * line);
    EXPECT_EQ(win->SettingsLabel->Height(), 2 * line);
    EXPECT_EQ(win->CopyCutLabel->Height(), 2 * line);
    // The filters title holds four breaks between its heading and rules, so it is five lines high.
    EXPECT_EQ(win->NameFilterLabel->Height(), 5 * line);  // the heading and four rules
    // With the system's "MS Sans Serif" a line is 13 pixels high.
    HDC dc = GetDC(nullptr);
    // Selects the title's font into a screen context only to read its face name, then restores the
    // old object before releasing the context. The 13-pixel check runs only under that face, so
    // other system fonts do not fail it.
    HGDIOBJ old = SelectObject(dc, win->ProgressLabel->Font().Handle());
    char face[LF_FACESIZE] = {};
    GetTextFaceA(dc, sizeof face, face);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    if (std::string(face) == "MS Sans Serif") {
        EXPECT_EQ(line, 13);
    }
}

TEST_F(SectionTitlesTest, OperationTitleNamesTheCheckedOperation) {
    TImage* pictures[] = {win->imcopy, win->imcut, win->imtrash, win->imdelete, win->imcrash};
    const char* titles[] = {"Copy\n", "Cut\n", "Move to trash\n", "Delete\n", "Crush\n"};
    // Clicking each picture checks its operation. The summary is the same with nothing open (-1)
    // and with another section open (4), but section 0, the operation section, shows the prompt.
    for (int op = 0; op < 5; ++op) {
        win->rbCopyClick(pictures[op]);
        win->RefreshSectionTitles(-1);
        EXPECT_EQ(win->CopyCutLabel->Caption(), titles[op]);
        win->RefreshSectionTitles(4);
        EXPECT_EQ(win->CopyCutLabel->Caption(), titles[op]);
        win->RefreshSectionTitles(0);
        EXPECT_EQ(win->CopyCutLabel->Caption(), "Select operation\n");
    }
}

TEST_F(SectionTitlesTest, FiltersSummaryAfterASearchResetAllowsEverything) {
    // All three extensions are checked, so the extension rule is open. The mask "*.*" is still
    // quoted as a name rule, not given as "Any file name".
    ResetFilters({"txt", "doc", "(none)"});
    EXPECT_EQ(FiltersTitle(),
              "Files should meet following rules:\nFile name must match *.*;\nAny extension name;"
              "\nAny modification time;\nAny size;");
    // Section 2 is the filters section, so opening it shows the prompt instead of the rules.
    win->RefreshSectionTitles(2);
    EXPECT_EQ(win->NameFilterLabel->Caption(), "Files filtering\n");
}

TEST_F(SectionTitlesTest, NameRuleQuotesTheMaskText) {
    ResetFilters({});
    // Only an empty mask gives the open name rule. Any other text is quoted as it stands, slashes
    // and wildcards included.
    win->cbFName->SetText("");
    EXPECT_EQ(Rule(1), "\nAny file name;");
    win->cbFName->SetText("*.txt/a?c.*");
    EXPECT_EQ(Rule(1), "\nFile name must match *.txt/a?c.*;");
}

TEST_F(SectionTitlesTest, UncheckedExtensionsAreJoinedAndCutPastThirtyThreeCharacters) {
    struct Case {
        std::vector<std::string> unchecked;
        std::string rule;
    };
    const std::string a10(10, 'a'), b10(10, 'b'), c10(10, 'c'), c11(11, 'c'), d10(10, 'd'), e10(10, 'e'), f10(10, 'f');
    const std::string six = a10 + ";" + b10 + ";" + c10 + ";" + d10 + ";" + e10 + ";" + f10 + ";";
    // Each unchecked name is written as "name;". Three ten-letter names make 3 × 11 = 33
    // characters, which are kept as they are. Adding one letter makes 34, which gets "..." but is
    // not cut. Six names make 66 characters, which are cut to 60 and followed by "...".
    const Case cases[] = {
        {{}, "\nAny extension name;"},
        {{"txt"}, "\nExtension name must exclude \"txt;\";"},
        {{"doc", "bak"}, "\nExtension name must exclude \"bak;doc;\";"},  // in list order (sorted)
        // 33 characters: whole, without dots.
        {{a10, b10, c10}, "\nExtension name must exclude \"" + a10 + ";" + b10 + ";" + c10 + ";\";"},
        // 34 characters: whole, with dots.
        {{a10, b10, c11}, "\nExtension name must exclude \"" + a10 + ";" + b10 + ";" + c11 + ";...\";"},
        // 66 characters: the first 60, with dots.
        {{a10, b10, c10, d10, e10, f10}, "\nExtension name must exclude \"" + six.substr(0, 60) + "...\";"},
    };
    for (const Case& c : cases) {
        // The checked "zzz" proves that checked entries are left out. The entries added next stay
        // unchecked because AddItem alone does not check them.
        ResetFilters({"zzz"});  // a checked entry is never listed
        for (const std::string& e : c.unchecked) win->ExtList->AddItem(e);
        EXPECT_EQ(Rule(2), c.rule) << c.unchecked.size() << " unchecked";
    }
    // A mixed list: only the unchecked entries, in the list's order.
    ResetFilters({"jpg", "avi"});
    win->ExtList->AddItem("mp3");
    win->ExtList->AddItem("bmp");
    // The list keeps its own order, so bmp comes before mp3 although mp3 was added first.
    EXPECT_EQ(Rule(2), "\nExtension name must exclude \"bmp;mp3;\";");
}

TEST_F(SectionTitlesTest, TimeRuleNamesBothEndsUnlessTheWindowIsOpenOnBothSides) {
    ResetFilters({});
    // The start on 30 December 1899 and no end (later than now plus 52532 days, or on 30 December 1899).
    EXPECT_EQ(Rule(3), "\nAny modification time;");
    // An end on the base day still counts as no end, even at midday.
    win->dtp2->SetDateTime(0.5);
    EXPECT_EQ(Rule(3), "\nAny modification time;");

    struct Case {
        TDateTime from, before;
    };
    // Each pair closes at least one side, so the rule names both ends. The first case has a time
    // on its start, the second an end within reach of now, the third a start one day after the
    // base, and the fourth the same day at both ends.
    const Case between[] = {
        {EncodeDate(2020, 1, 2) + EncodeTime(3, 4, 5, 0), EncodeDate(2021, 6, 7)},
        {0, Now() + 10},     // an end within reach
        {1, Now() + 52533},  // a start after 30 December 1899
        {EncodeDate(2001, 2, 3), EncodeDate(2001, 2, 3) + EncodeTime(23, 59, 58, 0)},
    };
    for (const Case& c : between) {
        win->dtp1->SetDateTime(c.from);
        win->dtp2->SetDateTime(c.before);
        // The expected text is built from what the pickers read back, so any change a picker makes
        // to the stored value is matched.
        const std::string expected = "\nModification time must be between " + DateTimeToStr(win->dtp1->DateTime()) +
                                     " and " + DateTimeToStr(win->dtp2->DateTime()) + ";";
        EXPECT_EQ(Rule(3), expected);
    }
    // The texts are the class library's date-time texts: no time for a midnight.
    win->dtp1->SetDateTime(EncodeDate(2020, 1, 2));
    win->dtp2->SetDateTime(EncodeDate(2020, 1, 3) + EncodeTime(12, 0, 0, 0));
    EXPECT_EQ(Rule(3), "\nModification time must be between " + DateTimeToStr(EncodeDate(2020, 1, 2)) + " and " +
                           DateTimeToStr(EncodeDate(2020, 1, 3) + EncodeTime(12, 0, 0, 0)) + ";");
    // This shows the midnight text really lacks a time part, so the expectation above does differ
    // from one carrying a time.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2020, 1, 2)).find(' '), std::string::npos);
}

TEST_F(SectionTitlesTest, SizeRuleIsOpenForZeroToZeroOrAMaximumPastSevenTimesTwoToTheFiftySix) {
    struct Case {
        const char* min;
        const char* max;
        const char* rule;
    };
    // The rule is open only when the minimum reads exactly "0" and the maximum is 0 or above
    // 504403158265495552, which is seven times two to the fifty-sixth. A maximum of exactly that
    // value still gives a bounded rule, and "00" as the minimum closes it. Texts are quoted as
    // typed, with "B" appended.
    const Case cases[] = {
        {"0", "0", "\nAny size;"},
        {"0", "9223372036854775807", "\nAny size;"},
        {"0", "504403158265495553", "\nAny size;"},
        {"0", "504403158265495552", "\nSize must be between 0B and 504403158265495552B;"},
        {"0", "1024", "\nSize must be between 0B and 1024B;"},
        {"1", "0", "\nSize must be between 1B and 0B;"},
        {"10", "9223372036854775807", "\nSize must be between 10B and 9223372036854775807B;"},
        {"0", "abc", "\nSize must be between 0B and abcB;"},  // not a number: read as 0
        {"00", "0", "\nSize must be between 00B and 0B;"},    // the minimum must read "0" exactly
    };
    for (const Case& c : cases) {
        ResetFilters({});
        win->EditFSMin->SetText(c.min);
        win->EditFSMax->SetText(c.max);
        EXPECT_EQ(Rule(4), c.rule) << c.min << " to " << c.max;
    }
}

TEST_F(SectionTitlesTest, DestinationTitleShowsThePathOrNothingForOperationsWithoutDestination) {
    win->cbPath->SetText("C:\\Target\\Here");
    win->RefreshSectionTitles(-1);
    EXPECT_EQ(win->ToLabel->Caption(), "To:\nC:\\Target\\Here\n");
    EXPECT_TRUE(win->ToPanel->Enabled());
    // Section 3 is the destination section, so opening it shows the prompt instead of the path.
    win->RefreshSectionTitles(3);
    EXPECT_EQ(win->ToLabel->Caption(), "Select the destination folder\n");

    // Trash, delete and crush have no destination. For each, the title becomes two bare line
    // breaks, and the panel is disabled both as an object and as a window, whether section 3 is
    // open or not.
    TImage* without[] = {win->imtrash, win->imdelete, win->imcrash};
    for (TImage* picture : without) {
        win->rbCopyClick(picture);
        for (int open : {-1, 3}) {
            win->RefreshSectionTitles(open);
            EXPECT_EQ(win->ToLabel->Caption(), "\n\n") << picture->Name();
            EXPECT_FALSE(win->ToPanel->Enabled()) << picture->Name();
            EXPECT_FALSE(IsWindowEnabled(win->ToPanel->Handle())) << picture->Name();
        }
    }
    // Choosing cut again brings back both the path and the enabled panel, so nothing from the
    // previous operation is left behind.
    win->rbCopyClick(win->imcut);
    win->RefreshSectionTitles(-1);
    EXPECT_EQ(win->ToLabel->Caption(), "To:\nC:\\Target\\Here\n");
    EXPECT_TRUE(win->ToPanel->Enabled());
}

TEST_F(SectionTitlesTest, FixedTitlesComeBackAtEveryRefresh) {
    // These captions are replaced on purpose, so the refresh is seen to rewrite them even while
    // section 4 is open.
    win->ProgressLabel->SetCaption("Searching... 120 files\n");
    win->SettingsLabel->SetCaption("x");
    win->RefreshSectionTitles(4);
    EXPECT_EQ(win->ProgressLabel->Caption(), "Progress\n");
    EXPECT_EQ(win->SettingsLabel->Caption(), "Settings\n");
}

TEST_F(SectionTitlesTest, FilterAndDestinationTitlesTakeClicksOnlyWithSources) {
    // These four titles follow the source list at each refresh. They are disabled while the list
    // is empty, and the check covers the underlying window as well as the object's flag.
    TLabel* gated[] = {win->ToLabel, win->NameFilterLabel, win->ModificationTimeFilterLabel, win->SizeFilterLabel};
    SetSources(0);
    win->RefreshSectionTitles(-1);
    for (TLabel* l : gated) {
        EXPECT_FALSE(l->Enabled()) << l->Name();
        EXPECT_FALSE(IsWindowEnabled(l->Handle())) << l->Name();
    }
    for (TLabel* l : {win->CopyCutLabel, win->SourceLabel, win->ProgressLabel, win->SettingsLabel})
        EXPECT_TRUE(l->Enabled()) << l->Name();
    SetSources(1);
    win->RefreshSectionTitles(-1);
    for (TLabel* l : gated) EXPECT_TRUE(IsWindowEnabled(l->Handle())) << l->Name();
    // Emptying the list again disables them again, so the gating is worked out at each refresh and
    // does not stay on once set.
    SetSources(0);
    win->RefreshSectionTitles(-1);
    for (TLabel* l : gated) EXPECT_FALSE(l->Enabled()) << l->Name();
}

TEST_F(SectionTitlesTest, RefreshFillsTheTablesTagsAndColoursAndHidesTheFrame) {
    // The strip is shown first, so the last check proves that the refresh hides it.
    win->pr0->SetVisible(true);
    win->RefreshSectionTitles(-1);
    // The refresh fills six parallel tables in panel order. Each table index equals the Tag given
    // to that panel, its title and its body.
    EXPECT_EQ(win->FSectionCount, 6);
    TPanel* panels[] = {win->CopyCutPanel, win->SourcePanel,   win->NameFilterPanel,
                        win->ToPanel,      win->ProgressPanel, win->SettingsPanel};
    TLabel* titles[] = {win->CopyCutLabel, win->SourceLabel,   win->NameFilterLabel,
                        win->ToLabel,      win->ProgressLabel, win->SettingsLabel};
    TPanel* bodies[] = {win->CopyCutSubPanel, win->SourceSubPanel,   win->NameFilterSubPanel,
                        win->ToSubPanel,      win->ProgressSubPanel, win->SettingsSubPanel};
    TPanel* icons[] = {win->CopyCutSubPanel2, win->SourceSubPanel2,   win->NameFilterSubPanel2,
                       win->ToSubPanel2,      win->ProgressSubPanel2, win->SettingsSubPanel2};
    // Colours alternate by index, matching the Tag-parity colours that the redraw test expects on
    // screen.
    const TColor even = 0xAAFFCC, odd = 0xAACCFF;  // RGB 204 255 170 and RGB 255 204 170
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(win->FSectionPanels[i], panels[i]);
        EXPECT_EQ(win->FSectionLabels[i], titles[i]);
        EXPECT_EQ(win->FSectionBodies[i], bodies[i]);
        EXPECT_EQ(win->FSectionIcons[i], icons[i]);
        EXPECT_EQ(panels[i]->Tag, i);
        EXPECT_EQ(titles[i]->Tag, i);
        EXPECT_EQ(bodies[i]->Tag, i);
        EXPECT_EQ(panels[i]->Color(), i % 2 ? odd : even) << panels[i]->Name();
        EXPECT_EQ(icons[i]->Top(), 1);
    }
    // The bodies follow their sections' colours, except the settings body.
    EXPECT_EQ(win->ProgressSubPanel->Color(), even);
    EXPECT_EQ(win->SourceSubPanel->Color(), odd);
    EXPECT_EQ(win->SettingsSubPanel->Color(), clBtnFace);
    // The lists and pickers take the colour of what holds them.
    for (TControl* c : std::initializer_list<TControl*>{win->sourceList, win->cbFName, win->ExtList, win->dtp1,
                                                        win->dtp2, win->cbTL1, win->cbTL2})
        EXPECT_EQ(c->Color(), c->Parent()->Color()) << c->Name();
    EXPECT_EQ(win->sourceList->Color(), odd);
    // Each of the four strips is left hidden after the refresh.
    for (TPanel* strip : {win->pr0, win->pr1, win->pr2, win->pr3}) EXPECT_FALSE(strip->Visible());
}

// The size edits (bounds, their breakdown, typing and the arrow keys), the lists of times that set
// the pickers, and the wheel over the filters section.
#include "window_search_fixture.h"

#include <climits>

namespace {

class BoundsTest : public SearchTest {
protected:
    // true selects the max side's edit, breakdown display and bound; false selects the min side's.
    TEdit* Edit(bool max) const { return max ? Win->EditFSMax : Win->EditFSMin; }
    TEdit* Display(bool max) const { return max ? Win->maxEdit3 : Win->minEdit3; }
    int64_t Bound(bool max) const { return max ? Win->FMaxSize : Win->FMinSize; }

    // Writes the text as a paste would (nothing filters it) and returns the bound it sets.
    void Paste(bool max, const std::string& text) { Edit(max)->SetText(text); }

    // The same KeyDown handler serves both edits, so it is called with whichever edit is chosen.
    void Key(bool max, WORD key, TShiftState shift) {
        WORD k = key;
        Win->EditFSMinKeyDown(Edit(max), k, shift);
        EXPECT_EQ(key, k);  // the key is not consumed
    }

    // Lists the entry in both time lists and chooses it in both, as the user's choice leaves them.
    void ChooseTimeInBoth(const std::string& entry) {
        // The entry is added to each list before its text is set, so that the list holds it.
        // Setting the text runs the change handler.
        Win->cbTL1->AddItem(entry);
        Win->cbTL2->AddItem(entry);
        Win->cbTL1->SetText(entry);
        Win->cbTL2->SetText(entry);
    }
};

// Holds the text pasted, the bound it should give, and the breakdown the display should show.
struct SizeCase {
    const char* text;
    int64_t bound;
    const char* display;
};

class SizeTextTable : public BoundsTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(SizeTextTable, EitherEditSetsItsBoundAndShowsItsBreakdown) {
    for (bool max : {false, true}) {
        Paste(max, "1");  // a change to start from
        Paste(max, GetParam().text);
        EXPECT_EQ(GetParam().bound, Bound(max)) << (max ? "max " : "min ") << GetParam().text;
        EXPECT_EQ(GetParam().display, Display(max)->Text()) << (max ? "max " : "min ") << GetParam().text;
    }
}

// Example: 1234567 is 1×1048576 plus 181×1024 plus 647. A text that does not read, including one
// too large for a 64-bit value, gives 0 and a breakdown of zeros.
INSTANTIATE_TEST_SUITE_P(
    Texts, SizeTextTable,
    testing::Values(SizeCase{"1234567", 1234567, "= 1M 181K 647B"}, SizeCase{"", 0, "= 0M 0K 0B"},
                    SizeCase{"0", 0, "= 0M 0K 0B"},
                    SizeCase{"-5", 0x0FFFFFFFFFFFFFFFLL, "= 0M 0K -5B"},  // a negative bound: 2^60 - 1
                    SizeCase{"abc", 0, "= 0M 0K 0B"}, SizeCase{"12x", 0, "= 0M 0K 0B"},
                    SizeCase{"9223372036854775807", LLONG_MAX, "= 8796093022207M 1023K 1023B"},
                    SizeCase{"99999999999999999999", 0, "= 0M 0K 0B"}, SizeCase{"1048576", 1048576, "= 1M 0K 0B"}));

// The unit lists are hidden and stay at "B". Firing their OnChange recomputes both bounds from the
// edits' texts, so the 99s are overwritten with 3 and 4.
TEST_F(BoundsTest, TheUnitListsStayAtBytesAndTheirChangeRefreshesTheBound) {
    Paste(false, "3");
    Paste(true, "4");
    EXPECT_EQ("B", Win->cbFSMin->Text());
    EXPECT_EQ("B", Win->cbFSMax->Text());
    EXPECT_FALSE(Win->cbFSMin->Visible());
    Win->FMinSize = Win->FMaxSize = 99;
    Win->cbFSMin->OnChange(Win->cbFSMin);
    Win->cbFSMax->OnChange(Win->cbFSMax);
    EXPECT_EQ(3, Win->FMinSize);
    EXPECT_EQ(4, Win->FMaxSize);
}

struct StepCase {
    bool max;
    const char* from;
    WORD key;
    TShiftState shift;
    const char* to;
};

class StepTable : public BoundsTest, public testing::WithParamInterface<StepCase> {};

// The expected bound and breakdown are derived from the resulting text, so the display must follow
// the stepped text.
TEST_P(StepTable, ArrowKeysStepTheTextAndTheBoundFollows) {
    const StepCase& c = GetParam();
    Paste(c.max, c.from);
    Key(c.max, c.key, c.shift);
    EXPECT_EQ(c.to, Edit(c.max)->Text()) << c.from;
    EXPECT_EQ(SizeTextValue(c.to), Bound(c.max));
    EXPECT_EQ(SizeBreakdownText(SizeTextValue(c.to)), Display(c.max)->Text());
}

// A plain step is 1, Ctrl is 1024, Ctrl+Shift is 1048576, and Alt leaves the step at 1. Going down
// stops at 0, and 5000 less 1024 gives 3976. Both the largest text and -5 step up to
// 576460752303423487.
INSTANTIATE_TEST_SUITE_P(
    Keys, StepTable,
    testing::Values(StepCase{true, "9223372036854775807", VK_UP, 0, "576460752303423487"},
                    StepCase{false, "0", VK_UP, ssCtrl, "1024"},
                    StepCase{true, "0", VK_UP, ssShift | ssCtrl, "1048576"}, StepCase{false, "0", VK_DOWN, 0, "0"},
                    StepCase{true, "100", VK_DOWN, ssShift, "0"}, StepCase{false, "5000", VK_DOWN, ssCtrl, "3976"},
                    StepCase{true, "41", VK_UP, ssAlt, "42"},
                    StepCase{false, "", VK_UP, 0, "1"},      // an empty text counts as 0
                    StepCase{true, "abc", VK_DOWN, 0, "0"},  // so does a pasted text that does not read
                    StepCase{false, "-5", VK_UP, 0, "576460752303423487"}, StepCase{true, "-5", VK_DOWN, 0, "0"}));

// A digit's key code with Shift, and the navigation keys, leave the text as it is. Key also checks
// that none of them is consumed.
TEST_F(BoundsTest, OtherKeysLeaveTheText) {
    Paste(false, "12");
    for (WORD key : {WORD(VK_LEFT), WORD(VK_RIGHT), WORD(VK_HOME), WORD(VK_PRIOR), WORD('5')}) {
        Key(false, key, ssShift);
        EXPECT_EQ("12", Win->EditFSMin->Text()) << key;
    }
}

// EditFSMax is passed as the sender to the min side's handler, and the filter depends only on the
// character. Any other character is replaced by '\0'.
TEST_F(BoundsTest, KeyPressLetsOnlyDigitsAndBackspaceThrough) {
    for (int c = 1; c < 256; ++c) {
        char key = static_cast<char>(c);
        Win->EditFSMinKeyPress(Win->EditFSMax, key);
        const bool passes = (c >= '0' && c <= '9') || c == 8;
        EXPECT_EQ(passes ? static_cast<char>(c) : '\0', key) << c;
    }
}

// The characters arrive as WM_CHAR through the edit's window, so the KeyPress filter applies. The
// caret is placed at the end of "12".
TEST_F(BoundsTest, TypedLettersMinusAndBlanksChangeNothingAndBackspaceDeletes) {
    for (bool max : {false, true}) {
        TEdit* edit = Edit(max);
        Paste(max, "12");
        SendMessageA(edit->Handle(), EM_SETSEL, 2, 2);
        for (char c : {'a', '-', ' ', 'Z', '.'})
            SendMessageA(edit->Handle(), WM_CHAR, static_cast<unsigned char>(c), 0);
        EXPECT_EQ("12", edit->Text());
        SendMessageA(edit->Handle(), WM_CHAR, '7', 0);
        EXPECT_EQ("127", edit->Text());
        EXPECT_EQ(127, Bound(max));
        // Two backspaces remove the 7 and then the 2, leaving "1", a bound of 1, and a breakdown
        // of one byte.
        SendMessageA(edit->Handle(), WM_CHAR, '\b', 0);
        SendMessageA(edit->Handle(), WM_CHAR, '\b', 0);
        EXPECT_EQ("1", edit->Text());
        EXPECT_EQ(1, Bound(max));
        EXPECT_EQ("= 0M 0K 1B", Display(max)->Text());
    }
}

// ---- the lists of times ----

TEST_F(BoundsTest, ChoosingTheFirstStartEntryOpensTheLowerSide) {
    Win->ResetScanState();
    // A non-zero date is set first, so that the reset to 0 can be seen.
    Win->dtp1->SetDateTime(EncodeDate(2005, 5, 5));
    Win->cbTL1->SetText(Win->cbTL1->Item(0));  // as the user's choice leaves it; runs the handler
    EXPECT_DOUBLE_EQ(0, Win->dtp1->DateTime());
}

TEST_F(BoundsTest, ChoosingAnEntrySetsThePickerToThatSecond) {
    Win->ResetScanState();
    // The entry's text is built by the shared helper, and the picker must match it to the second.
    const std::string entry = search_test::EntryText(2021, 7, 8, 10, 15, 30);
    ChooseTimeInBoth(entry);

    const TDateTime expected = EncodeDate(2021, 7, 8) + EncodeTime(10, 15, 30, 0);
    EXPECT_DOUBLE_EQ(expected, Win->dtp1->DateTime());
    EXPECT_DOUBLE_EQ(expected, Win->dtp2->DateTime());
}

TEST_F(BoundsTest, ChoosingTheLastEndEntryOpensTheUpperSide) {
    Win->ResetScanState();
    const std::string last = Win->cbTL2->Item(Win->cbTL2->ItemCount() - 1);
    Win->dtp2->SetDateTime(EncodeDate(2005, 5, 5));
    Win->cbTL2->SetText(last);
    // Reading the picker back with TimeEntryText gives the same text as the entry, so the value
    // makes the round trip.
    EXPECT_EQ(last, TimeEntryText(Win->dtp2->DateTime()));
    EXPECT_GT(Win->dtp2->DateTime(), Now() + 52532);
}

TEST_F(BoundsTest, TextsThatDoNotReadOpenThatSideAndEmptyTextsDoNothing) {
    Win->cbTL1->AddItem("not a time");
    Win->cbTL2->AddItem("not a time");
    Win->dtp1->SetDateTime(EncodeDate(2005, 5, 5));
    Win->dtp2->SetDateTime(EncodeDate(2006, 6, 6));

    Win->cbTL1->SetText("not a time");
    Win->cbTL2->SetText("not a time");

    // A start text that does not read sets the picker to 0. An end text that does not read sets it
    // close to Now() + 52533, within two seconds.
    EXPECT_DOUBLE_EQ(0, Win->dtp1->DateTime());
    EXPECT_NEAR(Now() + 52533, Win->dtp2->DateTime(), 2.0 / SecsPerDay);

    Win->dtp1->SetDateTime(EncodeDate(2005, 5, 5));
    Win->dtp2->SetDateTime(EncodeDate(2006, 6, 6));
    Win->cbTL1->SetText("");
    Win->cbTL2->SetText("");
    // With empty texts the handlers are run directly, and the pickers keep their dates.
    Win->cbTL1Change(Win->cbTL1);
    Win->cbTL2Change(Win->cbTL2);
    EXPECT_DOUBLE_EQ(EncodeDate(2005, 5, 5), Win->dtp1->DateTime());
    EXPECT_DOUBLE_EQ(EncodeDate(2006, 6, 6), Win->dtp2->DateTime());
}

// ---- the wheel ----

TEST_F(BoundsTest, EachNotchScrollsTheSectionByTenPixelsWithinItsRange) {
    Win->OpenSection(2);
    TScrollBox* box = Win->ScrollBox1;
    box->SetHeight(100);  // shorter than what it holds
    // At least 25 pixels of scrolling are needed, so that two notches down and the clamp at the
    // top can both be seen.
    ASSERT_GT(box->VertScrollRange() - box->ClientHeight(), 25) << "the section must be able to scroll";
    box->SetVertScrollPosition(0);
    bool handled = false;

    // Each notch down adds 10 and each notch up takes 10 away. Two notches up from 10 would give
    // -10, which is kept at 0.
    Win->ScrollBox1MouseWheelDown(box, 0, TPoint{}, handled);
    EXPECT_EQ(10, box->VertScrollPosition());
    Win->ScrollBox1MouseWheelDown(box, 0, TPoint{}, handled);
    EXPECT_EQ(20, box->VertScrollPosition());
    Win->ScrollBox1MouseWheelUp(box, 0, TPoint{}, handled);
    EXPECT_EQ(10, box->VertScrollPosition());
    Win->ScrollBox1MouseWheelUp(box, 0, TPoint{}, handled);
    Win->ScrollBox1MouseWheelUp(box, 0, TPoint{}, handled);
    EXPECT_EQ(0, box->VertScrollPosition());  // kept within the range
    EXPECT_TRUE(handled);                     // nothing under the pointer takes the wheel as well

    const int bottom = box->VertScrollRange() - box->ClientHeight();
    // Three pixels above the bottom, one notch would go 7 past the end, so the position stops at
    // the bottom.
    box->SetVertScrollPosition(bottom - 3);
    handled = false;
    Win->ScrollBox1MouseWheelDown(box, 0, TPoint{}, handled);
    EXPECT_EQ(bottom, box->VertScrollPosition());
    EXPECT_TRUE(handled);
}

TEST_F(BoundsTest, TheWheelMessageReachesTheHandlers) {
    TScrollBox* box = Win->ScrollBox1;
    box->SetHeight(100);
    ASSERT_GT(box->VertScrollRange() - box->ClientHeight(), 25);
    box->SetVertScrollPosition(30);
    // A positive delta in the high word is one notch up, taking 30 to 20. A negative delta takes
    // it back to 30.
    SendMessageA(box->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(20, box->VertScrollPosition());
    SendMessageA(box->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(30, box->VertScrollPosition());
}

// The wheel over a list of the section (a time list, a size unit) scrolls the section; the list's
// choice, and with it the filter, stays.
TEST_F(BoundsTest, TheWheelOverAListScrollsTheSectionAndChangesNoFilter) {
    // The choices and bounds are set first, so the loop can compare them afterwards.
    Win->ResetScanState();
    const std::string entry = search_test::EntryText(2021, 7, 8, 10, 15, 30);
    ChooseTimeInBoth(entry);
    Paste(false, "5");
    Paste(true, "50");
    TScrollBox* box = Win->ScrollBox1;
    box->SetHeight(100);
    ASSERT_GT(box->VertScrollRange() - box->ClientHeight(), 85);

    for (TComboBox* list : {Win->cbTL1, Win->cbTL2, Win->cbFSMin, Win->cbFSMax}) {
        SCOPED_TRACE(list->Name());
        const std::string text = list->Text();
        const int index = list->ItemIndex();
        const TDateTime from = Win->dtp1->DateTime(), to = Win->dtp2->DateTime();
        const int64_t min = Win->FMinSize, max = Win->FMaxSize;
        // Starting from 40, the deltas give three notches down and one up, a net two notches of 10
        // each, so the position ends at 60.
        box->SetVertScrollPosition(40);
        for (const short delta : {-WHEEL_DELTA, -WHEEL_DELTA, WHEEL_DELTA, -WHEEL_DELTA}) {
            // The message goes to the list's own window, not to the scroll box.
            SendMessageA(list->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), 0);
        }
        EXPECT_EQ(60, box->VertScrollPosition()) << "the section scrolls";
        EXPECT_EQ(text, list->Text());
        EXPECT_EQ(index, list->ItemIndex());
        EXPECT_DOUBLE_EQ(from, Win->dtp1->DateTime());
        EXPECT_DOUBLE_EQ(to, Win->dtp2->DateTime());
        EXPECT_EQ(min, Win->FMinSize);
        EXPECT_EQ(max, Win->FMaxSize);
    }
}

}  // namespace

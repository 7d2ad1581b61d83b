// The event rules of check boxes, radio buttons, edits and memos: a change made from code runs the
// handler when the state or text changes and not otherwise; the user's actions run it too.
#include "winlib_stdctrls_fixture.h"

#include <string>
#include <vector>

namespace {

using CheckBoxTest = StdCtrlsTest;
using RadioButtonTest = StdCtrlsTest;
using EditTest = StdCtrlsTest;
using MemoTest = StdCtrlsTest;

// Reads the check state straight from the native button with BM_GETCHECK, so a test can compare
// the window's own state with what the wrapper reports. The result is BST_CHECKED, BST_UNCHECKED
// or BST_INDETERMINATE.
LRESULT CheckOf(HWND h) { return SendMessageA(h, BM_GETCHECK, 0, 0); }

}  // namespace

// Every case is run twice: once on a box whose window is first made after the change, and once on
// a box that already has one. This way both the stored path and the window path keep the rule of
// one click per real change.
TEST_F(CheckBoxTest, SettingTheStateFromCodeClicksOnlyOnAChange) {
    // from is applied before OnClick is set, so only the change from from to to is counted. clicks
    // is 1 exactly when the two states differ.
    struct Case {
        TCheckBoxState from;
        TCheckBoxState to;
        int clicks;
    } cases[] = {
        {cbUnchecked, cbUnchecked, 0}, {cbUnchecked, cbChecked, 1}, {cbChecked, cbChecked, 0},
        {cbChecked, cbUnchecked, 1},   {cbUnchecked, cbGrayed, 1},  {cbGrayed, cbGrayed, 0},
        {cbGrayed, cbChecked, 1},
    };
    // With withWindow false, the window is first made by Handle() in the CheckOf call at the end.
    // That call then checks that the state stored without a window is carried into it.
    for (bool withWindow : {false, true}) {
        for (const Case& c : cases) {
            auto* box = Place<TCheckBox>(8, 8, 120, 17);
            box->SetCaption("Select All");
            box->SetState(c.from);
            if (withWindow) box->Handle();
            int clicks = 0;
            bool seenInHandler = false;
            // The handler captures box and c by reference and runs inside SetState. It can
            // therefore compare the state it sees with the case's target.
            box->OnClick = [&](TObject*) {
                ++clicks;
                seenInHandler = box->State() == c.to;  // the handler sees the new state
            };
            box->SetState(c.to);
            EXPECT_EQ(clicks, c.clicks) << c.from << "->" << c.to << " window " << withWindow;
            // seenInHandler stays false when no click is expected, so it is only checked for the
            // cases that should run the handler.
            if (c.clicks) {
                EXPECT_TRUE(seenInHandler);
            }
            EXPECT_EQ(box->State(), c.to);
            EXPECT_EQ(box->Checked(), c.to == cbChecked);
            // Maps the wrapper's state to the native one. For example, {cbGrayed, cbChecked, 1}
            // wants BST_CHECKED, and {cbUnchecked, cbGrayed, 1} wants BST_INDETERMINATE.
            const LRESULT want = c.to == cbChecked ? BST_CHECKED : c.to == cbGrayed ? BST_INDETERMINATE : BST_UNCHECKED;
            EXPECT_EQ(CheckOf(box->Handle()), want);  // a window created later shows the stored state
            // Each case gets a new box, so a state left over from the previous case cannot hide a
            // missing click.
            delete box;
        }
    }
}

TEST_F(CheckBoxTest, SetCheckedRepeatedRaisesNothingMore) {
    auto* box = Place<TCheckBox>(8, 8, 120, 17);
    box->Handle();
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    // Only the first call changes the state from unchecked, so three calls give one click. The two
    // false calls then add exactly one more, for a total of 2.
    box->SetChecked(true);
    box->SetChecked(true);
    box->SetChecked(true);
    EXPECT_EQ(clicks, 1);
    box->SetChecked(false);
    box->SetChecked(false);
    EXPECT_EQ(clicks, 2);
}

TEST_F(CheckBoxTest, UserClickTogglesAndRunsOnClick) {
    auto* box = Place<TCheckBox>(8, 8, 120, 17);
    // The form's window is made first, so the box's window has a real parent when BM_CLICK acts as
    // the user would.
    form->Handle();
    std::vector<bool> seen;
    // Records Checked() as the handler sees it. Each entry therefore shows the state after the
    // toggle: true for the first click, false for the second.
    box->OnClick = [&](TObject*) { seen.push_back(box->Checked()); };
    SendMessageA(box->Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(CheckOf(box->Handle()), BST_CHECKED);
    SendMessageA(box->Handle(), BM_CLICK, 0, 0);
    EXPECT_FALSE(box->Checked());
    EXPECT_EQ(CheckOf(box->Handle()), BST_UNCHECKED);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    // A greyed box becomes checked by a click.
    box->SetState(cbGrayed);
    SendMessageA(box->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(box->State(), cbChecked);
}

TEST_F(CheckBoxTest, HandlerThatResetsTheBoxFromCodeDoesNotRecurse) {
    // The filters' "Select All" pattern: a handler that changes the box again from code.
    auto* box = Place<TCheckBox>(8, 8, 120, 17);
    box->Handle();
    int clicks = 0;
    // Tag serves as a guard against re-entry. SetChecked(true) runs the handler with clicks 1 and
    // sets Tag to 1. The inner SetChecked(false) runs it again with clicks 2, and that run returns
    // at once. Tag then goes back to 0, leaving the box unchecked with two clicks.
    box->OnClick = [&](TObject*) {
        ++clicks;
        if (box->Tag == 1) return;
        box->Tag = 1;
        box->SetChecked(false);  // runs the handler once more, which returns at once
        // Resetting Tag lets the next change from code or from the user run the full handler
        // again.
        box->Tag = 0;
    };
    box->SetChecked(true);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(box->Checked());
}

TEST_F(CheckBoxTest, TakesItsParentsColour) {
    form->SetColor(RGB(0xDD, 0xFF, 0xDD));
    auto* box = Place<TCheckBox>(8, 8, 120, 17);
    box->Handle();
    EXPECT_EQ(box->Color(), RGB(0xDD, 0xFF, 0xDD));
    HDC dc = GetDC(box->Handle());
    // Sends WM_CTLCOLORSTATIC to the form, as the system does for a check box. The form must
    // answer with the brush that ColorBrush gives for its colour. The handles are compared, so the
    // exact same brush has to come back.
    auto brush = reinterpret_cast<HBRUSH>(SendMessageA(form->Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                       reinterpret_cast<LPARAM>(box->Handle())));
    EXPECT_EQ(brush, ColorBrush(RGB(0xDD, 0xFF, 0xDD)));
    // Answering the colour request must also set the text colour on the DC from the box's own
    // font.
    EXPECT_EQ(GetTextColor(dc), ColorToRGB(box->Font().Color()));
    ReleaseDC(box->Handle(), dc);
}

TEST_F(RadioButtonTest, CheckingFromCodeClicksOnceAndUnchecksSiblingsSilently) {
    auto* a = Place<TRadioButton>(8, 8, 113, 17);
    auto* b = Place<TRadioButton>(8, 30, 113, 17);
    // The panel gives c a different parent, so checking c must not uncheck a.
    auto* other = new TPanel(form);  // a radio button in a cell of its own is not a sibling
    other->SetParent(form);
    other->SetBounds(200, 8, 128, 91);
    auto* c = Place<TRadioButton>(8, 8, 113, 17, other);
    // Only a's window is made here. The CheckOf calls below make b's window on first use, so the
    // state b stored before then must reach its window.
    a->Handle();
    int ca = 0, cb = 0, cc = 0;
    a->OnClick = [&](TObject*) { ++ca; };
    b->OnClick = [&](TObject*) { ++cb; };
    c->OnClick = [&](TObject*) { ++cc; };

    a->SetChecked(true);
    a->SetChecked(true);
    EXPECT_EQ(ca, 1);
    c->SetChecked(true);
    EXPECT_TRUE(a->Checked());  // another parent: untouched
    // Checking b unchecks a, its sibling on the form, without running a's OnClick, so ca stays 1.
    b->SetChecked(true);
    EXPECT_FALSE(a->Checked());
    EXPECT_EQ(CheckOf(a->Handle()), BST_UNCHECKED);
    EXPECT_EQ(CheckOf(b->Handle()), BST_CHECKED);
    EXPECT_EQ(ca, 1);  // unchecking raises nothing
    EXPECT_EQ(cb, 1);
    EXPECT_EQ(cc, 1);
    // Unchecking from code does not click, so cb stays at 1.
    b->SetChecked(false);
    EXPECT_EQ(cb, 1);
    EXPECT_FALSE(b->Checked());
}

TEST_F(RadioButtonTest, UserClickChecksAndRunsOnClickOnlyWhenItWasUnchecked) {
    auto* a = Place<TRadioButton>(8, 8, 113, 17);
    auto* other = new TPanel(form);
    other->SetParent(form);
    other->SetBounds(200, 8, 128, 91);
    auto* b = Place<TRadioButton>(8, 8, 113, 17, other);
    form->Handle();
    // a is checked before its handler is set, so ca only counts what the clicks on b cause.
    a->SetChecked(true);
    int ca = 0, cb = 0;
    a->OnClick = [&](TObject*) { ++ca; };
    b->OnClick = [&](TObject*) { ++cb; };
    // b is alone on its panel. The user's click checks it and runs its handler, but it does not
    // touch a, which sits on the form.
    SendMessageA(b->Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(b->Checked());
    EXPECT_EQ(CheckOf(b->Handle()), BST_CHECKED);
    EXPECT_EQ(cb, 1);
    EXPECT_TRUE(a->Checked());  // each stands alone: the program keeps one checked itself
    // A click on a radio button that is already checked changes nothing, so neither handler runs
    // again.
    SendMessageA(b->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(cb, 1);
    EXPECT_EQ(ca, 0);
}

TEST_F(EditTest, SettingTheTextFromCodeRunsOnChangeOnlyWhenItChanges) {
    for (bool withWindow : {false, true}) {
        auto* edit = Place<TEdit>(16, 32, 137, 21);
        if (withWindow) edit->Handle();
        std::vector<std::string> seen;
        edit->OnChange = [&](TObject*) { seen.push_back(edit->Text()); };
        // The trace gives "0" (a change from empty), a skipped repeat, "1234567", "" (a change)
        // and a skipped repeat. That is three entries.
        edit->SetText("0");
        edit->SetText("0");
        edit->SetText("1234567");
        edit->SetText("");
        edit->SetText("");
        EXPECT_EQ(seen, (std::vector<std::string>{"0", "1234567", ""})) << "window " << withWindow;
        edit->SetText("= 0M 0K 0B");
        // When withWindow is false, Handle() makes the window at this point, and the window must
        // show the text stored before it existed. The fourth call to OnChange comes from the
        // SetText just above.
        EXPECT_EQ(test_support::TextOf(edit->Handle()), "= 0M 0K 0B");
        EXPECT_EQ(seen.size(), 4u);
        delete edit;
    }
}

TEST_F(EditTest, SameTextKeepsTheCaretAndSelection) {
    auto* edit = Place<TEdit>(16, 32, 137, 21);
    edit->SetText("9223372036854775807");
    edit->Handle();
    // EM_SETSEL 3, 7 selects the characters from 3 to 6, which is a length of 4. Setting the same
    // text again must not rewrite the window, since that would move the caret.
    SendMessageA(edit->Handle(), EM_SETSEL, 3, 7);
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    edit->SetText("9223372036854775807");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(edit->SelStart(), 3);
    EXPECT_EQ(edit->SelLength(), 4);
}

TEST_F(EditTest, TypingRunsOnChangeOncePerChangeAndKeyEventsSeeTheKeys) {
    auto* edit = Place<TEdit>(16, 32, 137, 21);
    form->Handle();
    std::vector<std::string> seen;
    std::string pressed;
    edit->OnChange = [&](TObject*) { seen.push_back(edit->Text()); };
    // OnKeyPress sees every character, including the one it drops. Setting key to 0 keeps 'x' out
    // of the text.
    edit->OnKeyPress = [&](TObject*, char& key) {
        pressed += key;
        if (key < '0' || key > '9') key = 0;  // only digits pass
    };
    // The cast to unsigned char keeps characters above 127 from being sign-extended into wParam.
    // An lParam of 1 is a repeat count of one.
    for (char ch : std::string("1x2")) SendMessageA(edit->Handle(), WM_CHAR, static_cast<unsigned char>(ch), 1);
    EXPECT_EQ(pressed, "1x2");
    EXPECT_EQ(edit->Text(), "12");
    // OnChange runs once for each character that gets through and never for the dropped 'x'.
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "12"}));
}

TEST_F(EditTest, ReadOnlyAndLimitAreAppliedBeforeAndAfterTheWindow) {
    auto* edit = Place<TEdit>(170, 32, 169, 21);
    edit->SetReadOnly(true);
    edit->SetMaxLength(5);
    // ReadOnly and MaxLength are set before the window exists. They must show up as the
    // ES_READONLY style and as a limit of 5 once Handle() creates it.
    HWND h = edit->Handle();
    EXPECT_TRUE(GetWindowLongPtrA(h, GWL_STYLE) & ES_READONLY);
    EXPECT_EQ(SendMessageA(h, EM_GETLIMITTEXT, 0, 0), 5);
    edit->SetReadOnly(false);
    EXPECT_FALSE(GetWindowLongPtrA(h, GWL_STYLE) & ES_READONLY);
    edit->SetText("abc");  // text set from code ignores the typing limit but keeps the rules
    // SelectAll on "abc" gives a start of 0 and a length of 3.
    edit->SelectAll();
    EXPECT_EQ(edit->SelStart(), 0);
    EXPECT_EQ(edit->SelLength(), 3);
    edit->SetSelStart(1);
    // The start is set first and the length after it, which selects only the second character,
    // from 1 up to 2.
    edit->SetSelLength(1);
    EXPECT_EQ(edit->SelStart(), 1);
    EXPECT_EQ(edit->SelLength(), 1);
}

TEST_F(MemoTest, AddLineAndAppendTextFollowTheLineBreakRules) {
    for (bool withWindow : {false, true}) {
        auto* memo = Place<TMemo>(0, 0, 300, 200);
        memo->ScrollBars = ssVertical;
        if (withWindow) memo->Handle();
        // AddLine on an empty memo adds the line followed by "\r\n".
        memo->AddLine("first");
        EXPECT_EQ(memo->Text(), "first\r\n");
        memo->AddLine("\r\nBecause it failed");  // a log entry that starts with a line break
        EXPECT_EQ(memo->Text(), "first\r\n\r\nBecause it failed\r\n");
        memo->AppendText("tail");
        // Because "tail" has no final break, AddLine puts "\r\n" before "next" and none after it.
        // The text then splits into first, an empty line, Because it failed, tail and next, which
        // is the five lines checked below.
        memo->AddLine("next");  // after a text without a final break the break comes first
        EXPECT_EQ(memo->Text(), "first\r\n\r\nBecause it failed\r\ntail\r\nnext");
        EXPECT_EQ(memo->LineCount(), 5);
        EXPECT_EQ(memo->Line(0), "first");
        EXPECT_EQ(memo->Line(1), "");
        EXPECT_EQ(memo->Line(2), "Because it failed");
        EXPECT_EQ(memo->Line(4), "next");
        // Index 5 is past the last line, and the memo returns an empty string for it.
        EXPECT_EQ(memo->Line(5), "");
        memo->Clear();
        EXPECT_EQ(memo->LineCount(), 0);
        EXPECT_EQ(memo->Text(), "");
        delete memo;
    }
}

TEST_F(MemoTest, KeepsAppendingPastTheDefaultTextLimit) {
    auto* memo = Place<TMemo>(0, 0, 300, 200);
    memo->ScrollBars = ssVertical;
    HWND h = memo->Handle();
    EXPECT_TRUE(GetWindowLongPtrA(h, GWL_STYLE) & WS_VSCROLL);
    EXPECT_TRUE(GetWindowLongPtrA(h, GWL_STYLE) & ES_MULTILINE);
    const std::string line(60, 'x');
    // Each line adds its number, 60 characters and 2 for the break. The numbers take 10·1 + 90·2 +
    // 900·3 = 2,890 characters, so the expected total is 2,890 + 1,000·62 = 64,890.
    const int lines = 1000;  // about 64,000 characters, far past 32K
    for (int i = 0; i < lines; ++i) memo->AddLine(std::to_string(i) + line);
    const std::string text = memo->Text();
    size_t expected = 0;
    for (int i = 0; i < lines; ++i) expected += std::to_string(i).size() + line.size() + 2;
    EXPECT_EQ(text.size(), expected);
    // The trailing "\r\n" after the last AddLine does not count as an extra empty line in
    // LineCount.
    EXPECT_EQ(memo->LineCount(), lines);
    EXPECT_EQ(memo->Line(lines - 1), std::to_string(lines - 1) + line);
    // The last line is in view.
    const int first = static_cast<int>(SendMessageA(h, EM_GETFIRSTVISIBLELINE, 0, 0));
    // EM_GETFIRSTVISIBLELINE above 960 shows that the window has scrolled to the end of the 1,000
    // lines.
    EXPECT_GT(first, lines - 40);
}

TEST_F(MemoTest, AddedLinesReachTheWindowSoonWithoutAnyRead) {
    auto* memo = Place<TMemo>(0, 0, 300, 200);
    HWND h = memo->Handle();
    for (int i = 0; i < 50; ++i) memo->AddLine("\r\nBecause the file " + std::to_string(i) + " is locked");
    // Each entry becomes "\r\n", the text and "\r\n", which is 33 characters with a two-digit
    // number. For 0 to 9 the number has one digit, so the total is 50·33 − 10 = 1,640.
    const int expected = 50 * static_cast<int>(std::string("\r\nBecause the file 00 is locked\r\n").size()) - 10;
    // Only the message loop runs: the window's own text fills up within a bound.
    const DWORD start = GetTickCount();
    // The loop stops as soon as the length matches, so the 3-second bound only matters when the
    // text never arrives. The unsigned DWORD subtraction copes with the tick counter wrapping.
    while (GetWindowTextLengthA(h) != expected && GetTickCount() - start < 3000) {
        // With no handles, MsgWaitForMultipleObjects only waits up to 50 ms for input.
        // ProcessMessages then handles whatever is queued.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        Application->ProcessMessages();
    }
    EXPECT_EQ(GetWindowTextLengthA(h), expected);
    // Each entry adds an empty line and a text line, which makes 100. The final break adds an
    // empty last line, for 101 as the native control counts them.
    EXPECT_EQ(SendMessageA(h, EM_GETLINECOUNT, 0, 0), 101);  // two lines each, and the empty last one
}

TEST_F(MemoTest, ChangesFromCodeAndAppendsRunOnChange) {
    auto* memo = Place<TMemo>(0, 0, 300, 200);
    memo->Handle();
    int changes = 0;
    memo->OnChange = [&](TObject*) { ++changes; };
    memo->SetText("a");
    // Setting the same text again is not a change, so only the first SetText counts.
    memo->SetText("a");
    EXPECT_EQ(changes, 1);
    memo->AddLine("b");
    EXPECT_EQ(changes, 2);
    // Appending an empty string changes nothing, so OnChange does not run.
    memo->AppendText("");
    EXPECT_EQ(changes, 2);
}

// Combo boxes, list boxes and check lists: item APIs with and without a window, sorting, selection,
// the change events of the user's actions and of code, and the check list's toggles.
#include "winlib_stdctrls_fixture.h"

#include <string>
#include <vector>

namespace {

using ComboBoxTest = StdCtrlsTest;
using ListBoxTest = StdCtrlsTest;
using CheckListBoxTest = StdCtrlsTest;

using Texts = std::vector<std::string>;

// Reads every item straight from the native window, given its count, length and text messages, so
// the result does not depend on the wrapper's own copy. The buffer holds length + 1 characters to
// leave room for the terminating NUL, which is then cut off.
Texts WindowItems(HWND h, UINT countMsg, UINT lenMsg, UINT textMsg) {
    Texts out;
    const int n = static_cast<int>(SendMessageA(h, countMsg, 0, 0));
    for (int i = 0; i < n; ++i) {
        std::string s(static_cast<size_t>(SendMessageA(h, lenMsg, i, 0)) + 1, '\0');
        SendMessageA(h, textMsg, i, reinterpret_cast<LPARAM>(&s[0]));
        s.resize(s.size() - 1);
        out.push_back(s);
    }
    return out;
}

// r starts zeroed, so an index the list does not accept gives an empty rectangle at 0,0.
RECT ItemRect(HWND list, int index) {
    RECT r{};
    SendMessageA(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
    return r;
}

}  // namespace

// ---- combo box ----

TEST_F(ComboBoxTest, ItemsBeforeAndAfterTheWindowAgree) {
    // The sorted order ignores letter case: a, b, GB, KB, MB. The unsorted order is the order of
    // insertion.
    struct Case {
        bool sorted;
        Texts expect;
    } cases[] = {
        {false, {"MB", "b", "KB", "GB", "a"}},
        {true, {"a", "b", "GB", "KB", "MB"}},
    };
    for (const Case& c : cases) {
        // With windowFirst false, the items are kept without a window and passed into it when
        // Handle() is called further down. Both orders must give the same result.
        for (bool windowFirst : {false, true}) {
            auto* combo = Place<TComboBox>(40, 39, 184, 21);
            combo->SetStyle(csDropDownList);
            combo->SetSorted(c.sorted);
            if (windowFirst) combo->Handle();
            for (const char* s : {"MB", "b", "KB", "GB"}) combo->AddItem(s);
            // AddItem returns the index at which the item was placed. "a" sorts to 0 but is
            // appended at 4.
            const int at = combo->AddItem("a");
            EXPECT_EQ(at, c.sorted ? 0 : 4);
            EXPECT_EQ(combo->Items(), c.expect);
            EXPECT_EQ(combo->ItemCount(), 5);
            // "kb" matches "KB", which is at 3 in {a,b,GB,KB,MB} and at 2 in {MB,b,KB,GB,a}.
            EXPECT_EQ(combo->IndexOfItem("kb"), c.sorted ? 3 : 2);  // letter case ignored
            EXPECT_EQ(combo->IndexOfItem("K"), -1);                 // whole text only
            combo->SetItemIndex(combo->IndexOfItem("GB"));
            EXPECT_EQ(combo->Text(), "GB");
            // This deletes "a" (sorted) or "MB" (unsorted), and in both cases "GB" moves down by
            // one. The selection has to follow it for the text to stay "GB".
            combo->DeleteItem(0);
            EXPECT_EQ(combo->Text(), "GB");  // the selection moves with its item
            EXPECT_EQ(combo->ItemCount(), 4);
            HWND h = combo->Handle();
            // The window must hold the expected list without its first entry, whether the deletion
            // happened before or after the window was made.
            EXPECT_EQ(WindowItems(h, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT),
                      Texts(c.expect.begin() + 1, c.expect.end()));
            EXPECT_EQ(combo->Item(combo->ItemIndex()), "GB");
            EXPECT_EQ(test_support::TextOf(h), "GB");
            delete combo;
        }
    }
}

TEST_F(ComboBoxTest, SortingLaterAndRecreatingKeepItemsTextAndSelection) {
    auto* combo = Place<TComboBox>(0, 0, 200, 21);
    // The items are given unsorted. Sorting comes later, after the window exists.
    combo->SetItems({"c:\\b", "c:\\a", "c:\\c"});
    combo->SetText("typed path");
    HWND first = combo->Handle();
    int changes = 0;
    combo->OnChange = [&](TObject*) { ++changes; };
    // Sorting a live combo box makes a new window with CBS_SORT, and the items and the typed text
    // are carried into it.
    combo->SetSorted(true);
    EXPECT_NE(combo->Handle(), first);  // the window is made anew with the sorting style
    EXPECT_TRUE(GetWindowLongPtrA(combo->Handle(), GWL_STYLE) & CBS_SORT);
    EXPECT_EQ(combo->Items(), (Texts{"c:\\a", "c:\\b", "c:\\c"}));
    EXPECT_EQ(combo->Text(), "typed path");
    // "c:\\aa" sorts between "c:\\a" and "c:\\b", so it lands at index 1. This leaves a, aa, b, c.
    EXPECT_EQ(combo->AddItem("c:\\aa"), 1);
    combo->SetStyle(csDropDownList);
    // Index 2 is "c:\\b". The style is changed twice more, and each change must keep both the
    // index and the text.
    combo->SetItemIndex(2);
    combo->SetStyle(csDropDown);
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(combo->Text(), "c:\\b");
    EXPECT_EQ(changes, 0);  // nothing of this is a change by the user
}

TEST_F(ComboBoxTest, ClosedBoxKeepsItsHeightAndTheListOpensToDropDownCountItems) {
    // The three styles below are each checked with 20 items, which is more than the drop-down
    // shows at once.
    for (TComboBoxStyle style : {csDropDown, csDropDownList, csOwnerDrawFixed}) {
        auto* combo = Place<TComboBox>(0, 0, 200, 21);
        combo->SetStyle(style);
        for (int i = 0; i < 20; ++i) combo->AddItem("C:\\dest\\" + std::to_string(i));
        HWND h = combo->Handle();
        const int closed = combo->Height();
        // The closed box must stay at most 24 pixels high, whatever the drop-down size.
        EXPECT_LE(closed, 24) << style;
        combo->SetBounds(0, 0, 180, closed);  // as a layout places it
        EXPECT_EQ(combo->Height(), closed);
        // Setting the same bounds again must not grow or shrink the closed height.
        combo->SetBounds(0, 0, 180, closed);  // a layout pass that moves nothing
        EXPECT_EQ(combo->Height(), closed);
        const int item = static_cast<int>(SendMessageA(h, CB_GETITEMHEIGHT, 0, 0));
        SendMessageA(h, CB_SHOWDROPDOWN, TRUE, 0);
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetComboBoxInfo(h, &info));
        RECT r;
        GetWindowRect(info.hwndList, &r);
        // When open, the list must be at least DropDownCount items high but less than all 20. This
        // shows that DropDownCount, and not the item count, limits it.
        EXPECT_GE(r.bottom - r.top, combo->DropDownCount * item) << style;
        EXPECT_LT(r.bottom - r.top, 20 * item) << style;
        // The list is closed before the delete, so no open drop-down outlives its combo box.
        SendMessageA(h, CB_SHOWDROPDOWN, FALSE, 0);
        delete combo;
    }
}

TEST_F(ComboBoxTest, ClearingItemsKeepsTheEditText) {
    auto* combo = Place<TComboBox>(0, 0, 200, 21);
    combo->SetItems({"*.*", "*.txt"});
    combo->Handle();
    combo->SetText("*.doc/");
    int changes = 0;
    combo->OnChange = [&](TObject*) { ++changes; };
    // Clearing the items must keep the edit text and must not run OnChange.
    combo->ClearItems();
    EXPECT_EQ(combo->ItemCount(), 0);
    EXPECT_EQ(combo->Text(), "*.doc/");
    EXPECT_EQ(changes, 0);
    combo->InsertItem(0, "*.bak");
    // Each InsertItem at 0 goes in front of the one before, so the newest comes first.
    combo->InsertItem(0, "*.tmp");
    EXPECT_EQ(combo->Items(), (Texts{"*.tmp", "*.bak"}));
}

// Items and texts far longer than a path (history lines of thousands of characters) come back whole
// when read, chosen by the user, typed, and kept over a new window and the window's end.
TEST_F(ComboBoxTest, LongItemsAndTextsAreReadWhole) {
    const std::string shortItem = "*.txt";
    // These items are 604 and 5,005 characters long. Each ends with a marker, so a cut-off read
    // would fail the comparison.
    const std::string items[] = {std::string(600, 'a') + "|600", std::string(5000, 'b') + "|5000"};
    auto* combo = Place<TComboBox>(0, 0, 200, 21);
    combo->SetItems({shortItem, items[0], items[1]});
    combo->Handle();
    EXPECT_EQ(combo->Items(), (Texts{shortItem, items[0], items[1]}));

    combo->SetItemIndex(0);
    Texts changes;
    combo->OnChange = [&](TObject*) { changes.push_back(combo->Text()); };
    HWND edit = ComboEdit(combo->Handle());
    // Each down arrow in the edit moves the selection by one, from 0 to 1 and then to 2. OnChange
    // must see each long text whole.
    SendMessageA(edit, WM_KEYDOWN, VK_DOWN, 1);
    SendMessageA(edit, WM_KEYDOWN, VK_DOWN, 1);
    EXPECT_EQ(changes, (Texts{items[0], items[1]}));
    EXPECT_EQ(combo->Text(), items[1]);

    const std::string typed = std::string(3000, 'c') + "|typed";
    combo->SetText(typed);
    EXPECT_EQ(combo->Text(), typed);
    // The long item is still found at index 2 after the edit text is replaced.
    EXPECT_EQ(combo->IndexOfItem(items[1]), 2);
    combo->InsertItem(0, typed);
    EXPECT_EQ(combo->Item(0), typed);

    // A new window: the old one's items are kept when it is destroyed (as at the program's end) and
    // pass into the new one.
    combo->SetStyle(csSimple);
    EXPECT_EQ(combo->Items(), (Texts{typed, shortItem, items[0], items[1]}));
    delete combo;
}

TEST_F(ComboBoxTest, SettingTheTextFromCodeRunsOnChangeOnlyWhenItChanges) {
    for (TComboBoxStyle style : {csDropDown, csDropDownList, csOwnerDrawFixed}) {
        for (bool withWindow : {false, true}) {
            auto* combo = Place<TComboBox>(0, 0, 200, 21);
            combo->SetStyle(style);
            combo->SetItems({"B", "KB", "MB"});
            if (withWindow) combo->Handle();
            Texts seen;
            combo->OnChange = [&](TObject*) { seen.push_back(combo->Text()); };
            // The first "KB" is a change from empty and the second is not.
            combo->SetText("KB");
            combo->SetText("KB");
            // csDropDown keeps "mb" as it is typed. The list styles select the item "MB" and
            // report its text.
            combo->SetText("mb");    // the list styles pick the item of that text
            // Selecting from code does not run OnChange, yet the text still follows the item to
            // "B".
            combo->SetItemIndex(0);  // selecting from code raises nothing
            EXPECT_EQ(combo->Text(), "B");
            if (style == csDropDown) {
                EXPECT_EQ(seen, (Texts{"KB", "mb"})) << "window " << withWindow;
            } else {
                EXPECT_EQ(seen, (Texts{"KB", "MB"})) << style << " window " << withWindow;
                // In a list style the text can only be an item's text, so an unknown text is
                // ignored.
                combo->SetText("no such item");  // no item of that text: nothing changes
                EXPECT_EQ(combo->Text(), "B");
                EXPECT_EQ(seen.size(), 2u);
                // The empty text clears the selection to -1, and this counts as a change.
                combo->SetText("");
                EXPECT_EQ(combo->ItemIndex(), -1);
                EXPECT_EQ(seen.size(), 3u);
            }
            delete combo;
        }
    }
}

TEST_F(ComboBoxTest, UserSelectionRunsOnClickThenOnChangeWithTheNewText) {
    for (TComboBoxStyle style : {csDropDown, csDropDownList}) {
        auto* combo = Place<TComboBox>(0, 0, 200, 21);
        combo->SetStyle(style);
        combo->SetItems({"*.*", "*.txt", "*.doc"});
        form->Handle();
        combo->SetItemIndex(0);
        Texts events;
        combo->OnClick = [&](TObject*) { events.push_back("click " + combo->Text()); };
        combo->OnChange = [&](TObject*) { events.push_back("change " + combo->Text()); };
        // The down arrow moves the selection as a choice in the list does.
        HWND target = style == csDropDown ? ComboEdit(combo->Handle()) : combo->Handle();
        SendMessageA(target, WM_KEYDOWN, VK_DOWN, 1);
        EXPECT_EQ(combo->ItemIndex(), 1) << style;
        // The selection moves from *.* to *.txt. OnClick runs first, then OnChange, and both
        // already see the new text.
        EXPECT_EQ(events, (Texts{"click *.txt", "change *.txt"})) << style;
        // With OnSelect set, it runs in place of OnChange.
        int selects = 0;
        combo->OnSelect = [&](TObject*) { ++selects; };
        events.clear();
        SendMessageA(target, WM_KEYDOWN, VK_DOWN, 1);
        EXPECT_EQ(selects, 1);
        // OnSelect takes the place of OnChange, while OnClick still runs first with the new text
        // "*.doc".
        EXPECT_EQ(events, (Texts{"click *.doc"}));
        delete combo;
    }
}

TEST_F(ComboBoxTest, TypingIntoTheEditRunsOnChangeAndTheKeyEvents) {
    auto* combo = Place<TComboBox>(0, 0, 200, 21);
    form->Handle();
    Texts seen;
    std::vector<WORD> ups;
    combo->OnChange = [&](TObject*) { seen.push_back(combo->Text()); };
    combo->OnKeyUp = [&](TObject*, WORD& key, TShiftState) { ups.push_back(key); };
    combo->OnKeyPress = [&](TObject*, char& key) {
        if (key == '#') key = 0;  // a key event may drop the character
    };
    HWND edit = ComboEdit(combo->Handle());
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(edit, combo->Handle());
    for (char ch : std::string("a#.")) {
        SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(ch), 1);
        // The lParam 0xC0000001 sets bits 30 and 31, the key-up flags, with a repeat count of 1.
        // Each character's key-up is sent whether or not the character was dropped.
        SendMessageA(edit, WM_KEYUP, ch == '.' ? VK_OEM_PERIOD : 'A', 0xC0000001);
    }
    EXPECT_EQ(combo->Text(), "a.");
    // The dropped '#' causes no change, so OnChange runs twice: for "a" and for "a.".
    EXPECT_EQ(seen, (Texts{"a", "a."}));
    // OnKeyUp runs for all three keys, including the one whose '#' character was dropped.
    EXPECT_EQ(ups, (std::vector<WORD>{'A', 'A', VK_OEM_PERIOD}));
}

TEST_F(ComboBoxTest, FocusOfTheEditIsTheComboBoxsEnterAndExit) {
    auto* combo = Place<TComboBox>(0, 0, 200, 21);
    auto* other = Place<TEdit>(0, 40, 100, 21);
    form->Handle();
    Texts events;
    combo->OnEnter = [&](TObject*) { events.push_back("enter"); };
    combo->OnExit = [&](TObject*) { events.push_back("exit"); };
    other->SetFocus();
    // When focus passes from the combo box to its edit child, only one OnEnter runs. No exit and
    // re-enter happens in between.
    combo->SetFocus();  // the combo box hands the focus to its edit at once
    ASSERT_EQ(GetFocus(), ComboEdit(combo->Handle()));
    other->SetFocus();
    ASSERT_EQ(GetFocus(), other->Handle());
    EXPECT_EQ(events, (Texts{"enter", "exit"}));
    // After the combo box loses focus, the form's active control is the other edit.
    EXPECT_EQ(form->ActiveControl(), other);
}

TEST_F(ComboBoxTest, OwnerDrawFixedHasItsItemHeightAndDrawsTheTextByDefault) {
    auto* combo = Place<TComboBox>(40, 39, 184, 19);
    combo->SetStyle(csOwnerDrawFixed);
    combo->SetSorted(true);
    combo->SetItems({"2024-05-01 10:00:00", "1899-12-30 00:00:00"});
    HWND h = combo->Handle();
    // Owner-drawn items get a fixed height of 13, separate from the closed height of 19 given in
    // the bounds.
    EXPECT_EQ(SendMessageA(h, CB_GETITEMHEIGHT, 0, 0), 13);
    // Sorting puts "1899…" before "2024…", since '1' is less than '2'.
    EXPECT_EQ(combo->Item(0), "1899-12-30 00:00:00");

    const COLORREF window = ColorToRGB(clWindow), highlight = ColorToRGB(clHighlight);
    // The canvas is filled with RGB(1,2,3), a colour that drawing is not expected to produce. A
    // count of 0 then shows that every pixel was painted.
    PixelCanvas canvas(184, 13, RGB(1, 2, 3));
    RECT rc{0, 0, 184, 13};
    DrawItemInto(h, ODT_COMBOBOX, 0, 0, canvas.Dc(), rc);
    EXPECT_EQ(canvas.Count(rc, RGB(1, 2, 3)), 0);  // the whole entry is painted
    EXPECT_GT(canvas.Count(rc, window), 0);
    EXPECT_GT(canvas.Count(rc, ColorToRGB(combo->Font().Color())), 0);  // the text
    DrawItemInto(h, ODT_COMBOBOX, 0, ODS_SELECTED, canvas.Dc(), rc);
    // More than half of the 184·13 = 2,392 pixels, that is more than 1,196, must carry the
    // highlight colour.
    EXPECT_GT(canvas.Count(rc, highlight), 184 * 13 / 2);  // a highlighted background
    EXPECT_GT(canvas.Count(rc, ColorToRGB(clHighlightText)), 0);

    // A handler of its own draws in place of the default.
    int drawn = -1;
    // Once OnDrawItem is set, the default drawing is skipped. All 2,392 pixels of the second
    // canvas keep the colour they were filled with.
    combo->OnDrawItem = [&](TObject*, int index, const TRect&, UINT, HDC) { drawn = index; };
    PixelCanvas untouched(184, 13, RGB(1, 2, 3));
    DrawItemInto(h, ODT_COMBOBOX, 1, 0, untouched.Dc(), rc);
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(untouched.Count(rc, RGB(1, 2, 3)), 184 * 13);
}

TEST_F(ComboBoxTest, ColoursComeFromTheControlAndItsFont) {
    auto* combo = Place<TComboBox>(0, 0, 200, 21);
    combo->SetColor(RGB(0x20, 0x40, 0x60));
    combo->Font().SetColor(clRed);
    HWND h = combo->Handle();
    HWND edit = ComboEdit(h);
    HDC dc = GetDC(edit);
    // The edit's colour request reaches the combo box first.
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageA(h, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit)));
    EXPECT_EQ(brush, ColorBrush(RGB(0x20, 0x40, 0x60)));
    EXPECT_EQ(GetTextColor(dc), ColorToRGB(clRed));
    ReleaseDC(edit, dc);
}

// ---- list box ----

TEST_F(ListBoxTest, ItemsAndSelectionBeforeAndAfterTheWindowAgree) {
    for (bool sorted : {false, true}) {
        auto* list = Place<TListBox>(0, 0, 200, 73);
        // Multi-select lets two entries be selected at once, and those selections must survive
        // into the window.
        list->SetMultiSelect(true);
        list->SetSorted(sorted);
        for (const char* s : {"D:\\x", "C:\\Data", "E:"}) list->AddItem(s);
        // In a sorted list the inserted entry also goes to its sorted place. "A:\first" comes
        // first in both orders.
        list->InsertItem(0, "A:\\first");
        const Texts expect =
            sorted ? Texts{"A:\\first", "C:\\Data", "D:\\x", "E:"} : Texts{"A:\\first", "D:\\x", "C:\\Data", "E:"};
        EXPECT_EQ(list->Items(), expect);
        // The lower-case name still finds "C:\Data", because the match ignores letter case.
        list->SetSelected(list->IndexOfItem("c:\\data"), true);
        list->SetSelected(list->IndexOfItem("E:"), true);
        EXPECT_EQ(list->SelCount(), 2);
        // The item index is moved without clearing the other selections, so SelCount stays at 2
        // after the window is made.
        list->SetItemIndex(list->IndexOfItem("E:"));
        HWND h = list->Handle();
        EXPECT_EQ(WindowItems(h, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT), expect);
        EXPECT_EQ(list->SelCount(), 2);
        EXPECT_TRUE(list->Selected(list->IndexOfItem("C:\\Data")));
        EXPECT_TRUE(list->Selected(list->IndexOfItem("E:")));
        EXPECT_FALSE(list->Selected(0));
        EXPECT_EQ(list->Item(list->ItemIndex()), "E:");
        // Deleting a selected entry removes its selection, leaving only E:.
        list->DeleteItem(list->IndexOfItem("C:\\Data"));
        EXPECT_EQ(list->SelCount(), 1);
        list->ClearSelection();
        EXPECT_EQ(list->SelCount(), 0);
        list->ClearItems();
        EXPECT_EQ(list->ItemCount(), 0);
        // With no items left, the item index falls back to -1.
        EXPECT_EQ(list->ItemIndex(), -1);
        delete list;
    }
}

TEST_F(ListBoxTest, StylesOfTheSourceList) {
    auto* list = Place<TListBox>(0, 0, 200, 73);
    list->SetMultiSelect(true);
    HWND h = list->Handle();
    const LONG_PTR style = GetWindowLongPtrA(h, GWL_STYLE);
    EXPECT_TRUE(style & LBS_EXTENDEDSEL);
    // LBS_NOINTEGRALHEIGHT keeps the height at 73 (5·13 + 8) instead of cutting it down to 65.
    EXPECT_TRUE(style & LBS_NOINTEGRALHEIGHT);
    EXPECT_FALSE(style & LBS_SORT);
    EXPECT_EQ(SendMessageA(h, LB_GETITEMHEIGHT, 0, 0), 13);
    EXPECT_EQ(list->Height(), 73);  // not cut to whole items
    // Changing the item height of a live list reaches the window.
    list->SetItemHeight(16);
    EXPECT_EQ(SendMessageA(h, LB_GETITEMHEIGHT, 0, 0), 16);
}

TEST_F(ListBoxTest, SingleSelectionItemIndexIsTheSelection) {
    auto* list = Place<TListBox>(0, 0, 200, 73);
    list->AddItem("a");
    list->AddItem("b");
    EXPECT_EQ(list->ItemIndex(), -1);
    // The item index is set before the window exists and must become the window's selection.
    list->SetItemIndex(1);
    list->Handle();
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_TRUE(list->Selected(1));
    EXPECT_EQ(list->SelCount(), 1);
    // In single selection, clearing the selected entry also clears the item index.
    list->SetSelected(1, false);
    EXPECT_EQ(list->ItemIndex(), -1);
    list->SetItem(0, "A");
    EXPECT_EQ(list->Items(), (Texts{"A", "b"}));
}

TEST_F(ListBoxTest, UserClickSelectsAndRunsOnClick) {
    auto* list = Place<TListBox>(0, 0, 200, 73);
    list->SetMultiSelect(true);
    for (const char* s : {"one", "two", "three"}) list->AddItem(s);
    form->Handle();
    int clicks = 0, seenIndex = -2;
    list->OnClick = [&](TObject*) {
        ++clicks;
        seenIndex = list->ItemIndex();
    };
    // The click lands 20 pixels into item 1, at its middle row. That is away from its edges.
    RECT r = ItemRect(list->Handle(), 1);
    ClickAt(list->Handle(), r.left + 20, (r.top + r.bottom) / 2);
    EXPECT_EQ(clicks, 1);
    // OnClick runs once, and the item index is already updated when it does.
    EXPECT_EQ(seenIndex, 1);
    EXPECT_TRUE(list->Selected(1));
    list->SetSelected(2, true);  // from code: no click
    EXPECT_EQ(clicks, 1);
}

TEST_F(ListBoxTest, ColumnsShareTheClientWidth) {
    auto* list = Place<TListBox>(0, 0, 402, 120);
    list->SetColumns(4);
    list->SetSorted(true);
    // The texts .100 to .129 sort in the order they were added.
    for (int i = 0; i < 30; ++i) list->AddItem("." + std::to_string(100 + i));
    HWND h = list->Handle();
    EXPECT_TRUE(GetWindowLongPtrA(h, GWL_STYLE) & LBS_MULTICOLUMN);
    RECT r = ItemRect(h, 0);
    // The column width is ClientWidth / 4 with integer division, and it is worked out again after
    // SetWidth.
    EXPECT_EQ(r.right - r.left, list->ClientWidth() / 4);
    list->SetWidth(602);
    r = ItemRect(h, 0);
    EXPECT_EQ(r.right - r.left, list->ClientWidth() / 4);
    // Entries run down the first column, then on in the next.
    const int perColumn = list->ClientHeight() / 13;
    ASSERT_GT(perColumn, 0);
    EXPECT_EQ(ItemRect(h, perColumn).left, r.right);
}

// ---- check list ----

TEST_F(CheckListBoxTest, ChecksFromCodeRaiseNoEventAndSurviveSortingAndTheWindow) {
    auto* list = Place<TCheckListBox>(0, 0, 300, 120);
    list->SetSorted(true);
    int events = 0;
    list->OnClickCheck = [&](TObject*) { ++events; };
    for (const char* s : {".txt", ".doc", "."}) list->AddItem(s);
    // ".txt" is the third entry in sorted order (".", ".doc", ".txt"), so the check lands on index
    // 2 before any window exists.
    list->SetChecked(list->IndexOfItem(".txt"), true);
    EXPECT_TRUE(list->Checked(2));
    list->Handle();
    EXPECT_EQ(list->Items(), (Texts{".", ".doc", ".txt"}));
    EXPECT_TRUE(list->Checked(list->IndexOfItem(".txt")));
    EXPECT_FALSE(list->Checked(list->IndexOfItem(".doc")));
    // ".bak" sorts to index 1, which moves ".txt" to 3. The check must stay with the entry and not
    // with the index.
    list->AddItem(".bak");  // sorts in before the checked entry, which keeps its check
    EXPECT_EQ(list->IndexOfItem(".txt"), 3);
    EXPECT_TRUE(list->Checked(3));
    EXPECT_FALSE(list->Checked(1));
    for (int i = 0; i < list->ItemCount(); ++i) list->SetChecked(i, true);
    // Checks from code run no OnClickCheck, whether or not they change the state. The loop, the
    // repeated check of 0 and the uncheck of 0 all leave events at 0.
    list->SetChecked(0, true);
    list->SetChecked(0, false);
    EXPECT_EQ(events, 0);
    EXPECT_FALSE(list->Checked(0));
    EXPECT_TRUE(list->Checked(1));
}

TEST_F(CheckListBoxTest, ClickOnTheBoxTogglesAndRaisesTheEventClickOnTheTextDoesNot) {
    auto* list = Place<TCheckListBox>(0, 0, 300, 120);
    for (const char* s : {".a", ".b", ".c"}) list->AddItem(s);
    form->Handle();
    HWND h = list->Handle();
    std::vector<bool> seen;
    // The handler records entry 1's state as it is after the toggle, so the two box clicks give
    // true and then false.
    list->OnClickCheck = [&](TObject*) { seen.push_back(list->Checked(1)); };
    RECT r = ItemRect(h, 1);
    const int y = (r.top + r.bottom) / 2;
    // Six pixels from the left edge lands on the check box of entry 1.
    ClickAt(h, r.left + 6, y);
    EXPECT_TRUE(list->Checked(1));
    ClickAt(h, r.left + 80, y);  // the text: selects, no toggle
    EXPECT_TRUE(list->Checked(1));
    EXPECT_EQ(list->ItemIndex(), 1);
    ClickAt(h, r.left + 6, y);
    EXPECT_FALSE(list->Checked(1));
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    RECT below = ItemRect(h, 2);
    // A click 30 pixels below the last entry hits no entry, so it neither toggles nor runs the
    // handler.
    ClickAt(h, below.left + 6, below.bottom + 30);  // under the last entry: nothing
    EXPECT_FALSE(list->Checked(2));
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(CheckListBoxTest, SpaceTogglesTheFocusedEntry) {
    auto* list = Place<TCheckListBox>(0, 0, 300, 120);
    for (const char* s : {".a", ".b", ".c"}) list->AddItem(s);
    form->Handle();
    list->SetItemIndex(2);
    int events = 0;
    list->OnClickCheck = [&](TObject*) { ++events; };
    // Space toggles the entry that has focus, which is index 2.
    SendMessageA(list->Handle(), WM_KEYDOWN, VK_SPACE, 1);
    EXPECT_TRUE(list->Checked(2));
    // Bit 30 of lParam marks a key that was already down. A repeating space must not toggle again.
    SendMessageA(list->Handle(), WM_KEYDOWN, VK_SPACE, 1 | (1 << 30));  // the key repeating: no toggle
    EXPECT_TRUE(list->Checked(2));
    SendMessageA(list->Handle(), WM_KEYDOWN, VK_SPACE, 1);
    EXPECT_FALSE(list->Checked(2));
    EXPECT_EQ(events, 2);
    EXPECT_FALSE(list->Checked(0));
}

TEST_F(CheckListBoxTest, WorksInColumns) {
    auto* list = Place<TCheckListBox>(0, 0, 400, 60);
    list->SetColumns(4);
    list->SetSorted(true);
    for (int i = 0; i < 12; ++i) list->AddItem("." + std::string(1, static_cast<char>('a' + i)));
    form->Handle();
    HWND h = list->Handle();
    // Entry 7 must sit in a later column, so the test shows that clicks on the box are located by
    // column too.
    RECT r = ItemRect(h, 7);
    ASSERT_GT(r.left, 0);  // not in the first column
    int events = 0;
    list->OnClickCheck = [&](TObject*) { ++events; };
    ClickAt(h, r.left + 6, (r.top + r.bottom) / 2);
    EXPECT_TRUE(list->Checked(7));
    EXPECT_EQ(events, 1);
    for (int i = 0; i < 12; ++i) {
        if (i != 7) {
            EXPECT_FALSE(list->Checked(i)) << i;
        }
    }
}

TEST_F(CheckListBoxTest, DrawsACheckedAndAnUncheckedBox) {
    auto* list = Place<TCheckListBox>(0, 0, 300, 120);
    list->AddItem(".txt");
    list->AddItem(".doc");
    list->SetChecked(0, true);
    HWND h = list->Handle();
    EXPECT_TRUE(GetWindowLongPtrA(h, GWL_STYLE) & LBS_OWNERDRAWFIXED);
    // The owner-drawn height must be at least 13, which leaves room for the box.
    EXPECT_GE(SendMessageA(h, LB_GETITEMHEIGHT, 0, 0), 13);
    const COLORREF tick = ColorToRGB(clWindowText);
    auto tickPixels = [&](int index) {
        PixelCanvas canvas(200, 13, RGB(1, 2, 3));
        RECT rc{0, 0, 200, 13};
        // The draw request carries the item data that the window holds for the entry, as a request
        // sent by the system would.
        const ULONG_PTR data = static_cast<ULONG_PTR>(SendMessageA(h, LB_GETITEMDATA, index, 0));
        DrawItemInto(h, ODT_LISTBOX, index, 0, canvas.Dc(), rc, data);
        EXPECT_EQ(canvas.Count(rc, RGB(1, 2, 3)), 0);
        // Inside the box, away from its frame.
        return canvas.Count(RECT{5, 3, 13, 11}, tick);
    };
    EXPECT_GT(tickPixels(0), 0);
    EXPECT_EQ(tickPixels(1), 0);
}

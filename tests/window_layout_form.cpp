// The main window's stored form: every control under its name, kind and parent, its texts, its start
// properties and its designed place; the window's own properties; the events that reach the handlers.
#include "window_layout_fixture.h"

#include "Newfolder.h"
#include "Scanutil.h"
#include "TestFiles.h"
#include "window_settings_sandbox.h"

#include <commctrl.h>
#include <shlobj.h>

#include <functional>
#include <typeindex>
#include <typeinfo>
#include <vector>

using layout_test::LayoutWindowTest;

namespace {

// A stand-in for a browse dialog: the folder each selection request names.
std::vector<std::string> SelectionRequests;
// Window procedure of the recorder window. When a BFFM_SETSELECTIONA message carries a non-null
// lParam, lParam is read as a zero-terminated char string and appended to SelectionRequests,
// whatever wParam says. Every message, including that one, still goes on to DefWindowProcA, so the
// sender gets the default result back. A test clears SelectionRequests itself before firing an
// event and compares the whole vector afterwards, so each request it sees counts as one entry.
LRESULT CALLBACK RecordSelectionRequests(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // A null lParam is skipped because building a std::string from a null pointer is undefined;
    // the list then holds only the folders actually named.
    if (msg == BFFM_SETSELECTIONA && lp) SelectionRequests.push_back(reinterpret_cast<const char*>(lp));
    return DefWindowProcA(h, msg, wp, lp);
}

// The wheel turned over a control, as the system sends it to the window under the pointer.
void Wheel(TControl* over, int delta) { SendMessageA(over->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, delta), 0); }

// A click on a check box, as the system notifies it.
void Click(TCheckBox* box) { SendMessageA(box->Handle(), BM_CLICK, 0, 0); }

// The first tab of the page control is filled with the colour (inside its outline, off its text).
bool TabFilledWith(TPageControl* pages, TColor colour) {
    // TCM_GETITEMRECT fills the rectangle of tab 0 in the page control's client coordinates. A
    // zero result, as with no tab at all, makes the check fail instead of reading an empty
    // rectangle.
    RECT tab{};
    if (!SendMessageA(pages->Handle(), TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab))) return false;
    // The capture covers the whole window, frame included, so the point has to be moved from
    // client coordinates to window coordinates before it is read.
    const layout_test::Capture c = layout_test::CaptureWindow(pages->Handle());
    // The point 3 pixels in from the tab's top-left corner lies inside the outline but clear of
    // the caption text, so it shows only the fill.
    POINT at{tab.left + 3, tab.top + 3};
    // Client to screen, then minus the window rectangle's corner, gives the offset within the
    // capture. For example, tab corner (2, 2) becomes client point (5, 5); with a client origin at
    // screen (103, 203) and the window at (100, 200), that is screen (108, 208) and capture pixel
    // (8, 8).
    ClientToScreen(pages->Handle(), &at);
    RECT w{};
    GetWindowRect(pages->Handle(), &w);
    // The colour goes through ColorToRGB so that a system colour such as a parent's clBtnFace
    // compares as the RGB value actually painted.
    return c.At(at.x - w.left, at.y - w.top) == ColorToRGB(colour);
}

// Creates the window whose procedure records selection requests. It stands in for a browse dialog:
// a test assigns the handle to SourceBrowseDialog or DestBrowseDialog, and the handlers then send
// it their selection messages.
HWND MakeSelectionRecorder() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordSelectionRequests;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "LayoutTestSelectionRecorder";
    // A later call from another test gets a failure here because the class already exists for this
    // module. That is harmless: the class stays registered, so CreateWindowExA below still finds
    // it.
    RegisterClassA(&wc);
    // HWND_MESSAGE makes a message-only window: it is never shown or painted but still receives
    // sent messages. The Restore guard of the events test destroys it.
    return CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

// One expected fact per control. It holds the form's field, the component name the control must
// carry, its parent given by that parent's component name (the form itself is "QuorCopyPasteWin"),
// and the exact class of the object.
struct ControlRow {
    TControl* control;
    const char* name;
    const char* parent;
    // Compared with the typeid of the object itself, so a control of a derived class fails its row
    // just as a wrong class does.
    std::type_index kind;
};

// The stored form's whole tree of windowed and graphic controls. The rows go section by section
// (operation, sources, filters, destination, progress, settings), then the bottom row. Parents are
// given as names rather than pointers, so a failure reports which container a control sits in.
// Components without a window, such as timers, menus and image lists, are not listed here; the
// next test covers them.
std::vector<ControlRow> Inventory(TQuorCopyPasteWin* w) {
    // Shorthands for the classes used in many rows; a class used only once is written inline in
    // its row.
    const std::type_index panel = typeid(TPanel), label = typeid(TLabel), image = typeid(TImage),
                          scroll = typeid(TScrollBox), radio = typeid(TRadioButton), bitbtn = typeid(TBitBtn),
                          button = typeid(TButton), edit = typeid(TEdit), combo = typeid(TComboBox),
                          check = typeid(TCheckBox), anim = typeid(TAnimate), bar = typeid(TProgressBar),
                          sheet = typeid(TTabSheet), pages = typeid(TPageControl), picker = typeid(TDateTimePicker);
    // The row order only decides the order of the reported failures; each row is checked on its
    // own under its name.
    return {
        {w->Panel18, "Panel18", "QuorCopyPasteWin", panel},
        {w->ScrollBox2, "ScrollBox2", "Panel18", scroll},
        {w->Panel19, "Panel19", "Panel18", panel},
        {w->pExists, "pExists", "QuorCopyPasteWin", panel},
        {w->Label10, "Label10", "pExists", label},
        {w->pr0, "pr0", "ScrollBox2", panel},
        {w->pr1, "pr1", "ScrollBox2", panel},
        {w->pr2, "pr2", "ScrollBox2", panel},
        {w->pr3, "pr3", "ScrollBox2", panel},
        // Section 0, operation.
        {w->CopyCutPanel, "CopyCutPanel", "ScrollBox2", panel},
        {w->CopyCutLabel, "CopyCutLabel", "CopyCutPanel", label},
        {w->CopyCutSubPanel, "CopyCutSubPanel", "CopyCutPanel", panel},
        {w->CopyCutSubPanel2, "CopyCutSubPanel2", "CopyCutPanel", panel},
        {w->imcopy1, "imcopy1", "CopyCutSubPanel2", image},
        {w->imcut1, "imcut1", "CopyCutSubPanel2", image},
        {w->imtrash1, "imtrash1", "CopyCutSubPanel2", image},
        {w->imdelete1, "imdelete1", "CopyCutSubPanel2", image},
        {w->imcrash1, "imcrash1", "CopyCutSubPanel2", image},
        {w->ScrollBox3, "ScrollBox3", "CopyCutSubPanel", scroll},
        {w->Panel6, "Panel6", "ScrollBox3", panel},
        {w->Panel7, "Panel7", "ScrollBox3", panel},
        {w->Panel10, "Panel10", "Panel6", panel},
        {w->Panel15, "Panel15", "Panel6", panel},
        {w->Panel16, "Panel16", "Panel7", panel},
        {w->Panel20, "Panel20", "Panel7", panel},
        {w->Panel17, "Panel17", "Panel7", panel},
        {w->rbCopy, "rbCopy", "Panel10", radio},
        {w->rbCut, "rbCut", "Panel15", radio},
        {w->rbTrash, "rbTrash", "Panel16", radio},
        {w->rbDelete, "rbDelete", "Panel20", radio},
        {w->rbCrush, "rbCrush", "Panel17", radio},
        {w->imcopy, "imcopy", "Panel10", image},
        {w->imcut, "imcut", "Panel15", image},
        {w->imtrash, "imtrash", "Panel16", image},
        {w->imdelete, "imdelete", "Panel20", image},
        {w->imcrash, "imcrash", "Panel17", image},
        // Section 1, sources.
        {w->SourcePanel, "SourcePanel", "ScrollBox2", panel},
        {w->SourceLabel, "SourceLabel", "SourcePanel", label},
        {w->SourceSubPanel, "SourceSubPanel", "SourcePanel", panel},
        {w->SourceSubPanel2, "SourceSubPanel2", "SourcePanel", panel},
        {w->Image7, "Image7", "SourceSubPanel2", image},
        {w->sourceList, "sourceList", "SourceSubPanel", typeid(TListBox)},
        {w->Splitter1, "Splitter1", "SourceSubPanel", typeid(TSplitter)},
        {w->Panel22, "Panel22", "SourceSubPanel", panel},
        {w->sourceSubPanel3, "sourceSubPanel3", "Panel22", panel},
        {w->sourceEdit, "sourceEdit", "sourceSubPanel3", edit},
        {w->sourceButtonAdd, "sourceButtonAdd", "sourceSubPanel3", bitbtn},
        {w->sourceButtonRemove, "sourceButtonRemove", "sourceSubPanel3", bitbtn},
        {w->Panel8, "Panel8", "Panel22", panel},
        {w->BitBtn6, "BitBtn6", "Panel8", button},
        // Section 2, filters.
        {w->NameFilterPanel, "NameFilterPanel", "ScrollBox2", panel},
        {w->NameFilterLabel, "NameFilterLabel", "NameFilterPanel", label},
        {w->Panel9, "Panel9", "NameFilterPanel", panel},
        {w->NameFilterSubPanel, "NameFilterSubPanel", "NameFilterPanel", panel},
        {w->NameFilterSubPanel2, "NameFilterSubPanel2", "NameFilterPanel", panel},
        {w->Image11, "Image11", "NameFilterSubPanel2", image},
        {w->ScrollBox1, "ScrollBox1", "NameFilterSubPanel", scroll},
        {w->Panel2, "Panel2", "ScrollBox1", panel},
        {w->Label1, "Label1", "Panel2", label},
        {w->FNamePanel, "FNamePanel", "Panel2", panel},
        {w->cbFName, "cbFName", "FNamePanel", combo},
        {w->NameFilterSubPanel3, "NameFilterSubPanel3", "Panel2", panel},
        {w->Label6, "Label6", "NameFilterSubPanel3", label},
        {w->cbSelAll, "cbSelAll", "NameFilterSubPanel3", check},
        {w->ExtList, "ExtList", "Panel2", typeid(TCheckListBox)},
        {w->ModificationTimeFilterPanel, "ModificationTimeFilterPanel", "ScrollBox1", panel},
        {w->ModificationTimeFilterLabel, "ModificationTimeFilterLabel", "ModificationTimeFilterPanel", label},
        {w->Label2, "Label2", "ModificationTimeFilterPanel", label},
        {w->Image6, "Image6", "ModificationTimeFilterPanel", image},
        {w->Image4, "Image4", "ModificationTimeFilterPanel", image},
        {w->cbTL1, "cbTL1", "ModificationTimeFilterPanel", combo},
        {w->dtp1, "dtp1", "ModificationTimeFilterPanel", picker},
        {w->Label3, "Label3", "ModificationTimeFilterPanel", label},
        {w->cbTL2, "cbTL2", "ModificationTimeFilterPanel", combo},
        {w->dtp2, "dtp2", "ModificationTimeFilterPanel", picker},
        {w->SizeFilterPanel, "SizeFilterPanel", "ScrollBox1", panel},
        {w->SizeFilterLabel, "SizeFilterLabel", "SizeFilterPanel", label},
        {w->Label4, "Label4", "SizeFilterPanel", label},
        {w->EditFSMin, "EditFSMin", "SizeFilterPanel", edit},
        {w->Edit1, "Edit1", "SizeFilterPanel", edit},
        {w->minEdit3, "minEdit3", "SizeFilterPanel", edit},
        {w->Label5, "Label5", "SizeFilterPanel", label},
        {w->EditFSMax, "EditFSMax", "SizeFilterPanel", edit},
        {w->Edit2, "Edit2", "SizeFilterPanel", edit},
        {w->maxEdit3, "maxEdit3", "SizeFilterPanel", edit},
        {w->cbFSMin, "cbFSMin", "SizeFilterPanel", combo},
        {w->cbFSMax, "cbFSMax", "SizeFilterPanel", combo},
        // Section 3, destination.
        {w->ToPanel, "ToPanel", "ScrollBox2", panel},
        {w->ToLabel, "ToLabel", "ToPanel", label},
        {w->ToSubPanel, "ToSubPanel", "ToPanel", panel},
        {w->ToSubPanel2, "ToSubPanel2", "ToPanel", panel},
        {w->Image9, "Image9", "ToSubPanel2", image},
        {w->Panel26, "Panel26", "ToSubPanel", panel},
        {w->cbPath, "cbPath", "Panel26", combo},
        {w->Panel1, "Panel1", "ToSubPanel", panel},
        {w->Panel3, "Panel3", "Panel1", panel},
        {w->BitBtn3, "BitBtn3", "Panel3", button},
        {w->Panel14, "Panel14", "Panel3", panel},
        {w->Panel4, "Panel4", "Panel1", panel},
        {w->cbIgnorSubDir, "cbIgnorSubDir", "Panel4", check},
        {w->BitBtn2, "BitBtn2", "Panel4", bitbtn},
        {w->BitBtn4, "BitBtn4", "Panel4", bitbtn},
        // Section 4, progress.
        {w->ProgressPanel, "ProgressPanel", "ScrollBox2", panel},
        {w->ProgressLabel, "ProgressLabel", "ProgressPanel", label},
        {w->ProgressSubPanel, "ProgressSubPanel", "ProgressPanel", panel},
        {w->ProgressSubPanel2, "ProgressSubPanel2", "ProgressPanel", panel},
        {w->Shape1, "Shape1", "ProgressSubPanel2", typeid(TShape)},
        {w->aniSearch, "aniSearch", "ProgressSubPanel2", anim},
        {w->aniProgressBar, "aniProgressBar", "ProgressSubPanel2", bar},
        {w->PageControl1, "PageControl1", "ProgressSubPanel", pages},
        {w->TabSheet1, "TabSheet1", "PageControl1", sheet},
        {w->Panel11, "Panel11", "TabSheet1", panel},
        {w->Panel13, "Panel13", "Panel11", panel},
        {w->AllProgressLabel, "AllProgressLabel", "Panel13", label},
        {w->TimeLabel, "TimeLabel", "Panel13", label},
        {w->LabelSpeed, "LabelSpeed", "Panel13", label},
        {w->AllProgressBar, "AllProgressBar", "Panel11", bar},
        {w->Panel12, "Panel12", "TabSheet1", panel},
        {w->FileProgressLabel, "FileProgressLabel", "Panel12", label},
        {w->FileProgressBar, "FileProgressBar", "Panel12", bar},
        {w->Panel5, "Panel5", "Panel12", panel},
        {w->aniDelete, "aniDelete", "Panel5", anim},
        {w->aniTrash, "aniTrash", "Panel5", anim},
        {w->aniCopy, "aniCopy", "Panel5", anim},
        {w->bbPause, "bbPause", "Panel5", bitbtn},
        {w->TabSheet2, "TabSheet2", "PageControl1", sheet},
        {w->Memo1, "Memo1", "TabSheet2", typeid(TMemo)},
        // Section 5, settings.
        {w->SettingsPanel, "SettingsPanel", "ScrollBox2", panel},
        {w->SettingsLabel, "SettingsLabel", "SettingsPanel", label},
        {w->SettingsSubPanel, "SettingsSubPanel", "SettingsPanel", panel},
        {w->SettingsSubPanel2, "SettingsSubPanel2", "SettingsPanel", panel},
        {w->Image1, "Image1", "SettingsSubPanel2", image},
        {w->ScrollBox4, "ScrollBox4", "SettingsSubPanel", scroll},
        {w->PageControl2, "PageControl2", "ScrollBox4", pages},
        {w->tsOptions, "tsOptions", "PageControl2", sheet},
        {w->cbStart, "cbStart", "tsOptions", check},
        {w->cbContext, "cbContext", "tsOptions", check},
        {w->cbMonitorClipboard, "cbMonitorClipboard", "tsOptions", check},
        {w->tsAbout, "tsAbout", "PageControl2", sheet},
        {w->Label7, "Label7", "tsAbout", label},
        {w->Label8, "Label8", "tsAbout", label},
        {w->Label9, "Label9", "tsAbout", label},
        {w->Label11, "Label11", "tsAbout", label},
        {w->Image2, "Image2", "tsAbout", image},
        // The bottom row.
        {w->StopSearch, "StopSearch", "Panel19", bitbtn},
        {w->aniSearch2, "aniSearch2", "Panel19", anim},
        {w->bbBegin, "bbBegin", "Panel19", bitbtn},
        {w->bbCancel, "bbCancel", "Panel19", bitbtn},
        {w->BitBtn1, "BitBtn1", "Panel19", button},
    };
}

}  // namespace

// Walks the inventory and checks each control's name, class, parent and owner, and that its window
// can be found by that name from the form's window down.
TEST_F(LayoutWindowTest, EveryControlHasItsNameKindAndParentAndItsWindowCarriesTheName) {
    // The search for each component name starts at the form's own window handle.
    const HWND root = win->Handle();
    for (const ControlRow& row : Inventory(win)) {
        SCOPED_TRACE(row.name);
        // ASSERT here, not EXPECT, because the next lines dereference the control; a missing field
        // ends the test instead of crashing it.
        ASSERT_NE(row.control, nullptr);
        EXPECT_EQ(row.control->Name(), row.name);
        // typeid of the dereferenced pointer gives the class of the object behind it, not the
        // TControl it is declared as.
        EXPECT_EQ(std::type_index(typeid(*row.control)), row.kind);
        // Checked before its Name() is read, for the same reason as the null check of the control.
        ASSERT_NE(row.control->Parent(), nullptr);
        EXPECT_EQ(row.control->Parent()->Name(), row.parent);
        // The owner is the form for every control, however deep its parent chain runs. Parent and
        // owner are two separate links, and both are pinned.
        EXPECT_EQ(row.control->Owner(), win);
        // A test driving the program from outside finds the window by its component name.
        EXPECT_EQ(FindWindowByComponentName(root, row.name), row.control->Handle());
    }
    // The form's own component name, the one that rows with a top-level parent refer to.
    EXPECT_EQ(win->Name(), "QuorCopyPasteWin");
    // The class name the form reports, separate from its component name.
    EXPECT_EQ(win->FormClassName(), "TQuorCopyPasteWin");
}

// Covers the form's components that have no window: the timers, the tray icon, its menu and the
// two image lists, with their stored settings and wiring.
TEST_F(LayoutWindowTest, ComponentsWithoutAWindowHaveTheirNamesAndSettings) {
    // Name and stored interval expected for one timer field.
    struct TimerRow {
        TTimer* timer;
        const char* name;
        unsigned interval;
    };
    // The stored intervals of the eight timers. Timer3 has the shortest (1), so FinishAnimation's
    // direct calls to its handler stand in for many quick ticks.
    const TimerRow timers[] = {
        {win->Timer1, "Timer1", 50},
        {win->Timer2, "Timer2", 50},
        {win->SysClipTimer, "SysClipTimer", 50},
        {win->SearchTimer, "SearchTimer", 10},
        {win->Timer3, "Timer3", 1},
        {win->ReclickBeginButton, "ReclickBeginButton", 500},
        {win->aniProgressBarTimer, "aniProgressBarTimer", 200},
        {win->ParamTimer4, "ParamTimer4", 1000},
    };
    // Each timer in turn: its name, its interval, a bound OnTimer handler, and a name lookup that
    // returns the same object.
    for (const TimerRow& row : timers) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.timer->Name(), row.name);
        // The interval exactly as stored, compared as unsigned.
        EXPECT_EQ(row.timer->Interval(), row.interval);
        // OnTimer converts to false when no handler is bound, so this shows that each timer has a
        // handler.
        EXPECT_TRUE(static_cast<bool>(row.timer->OnTimer));
        // FindComponent by name must return the field's own object, so a lookup by name and the
        // field agree.
        EXPECT_EQ(win->FindComponent(row.name), row.timer);
    }
    // Started with "new_window": none of the timers runs (the tree timers were stopped by the fixture).
    for (TTimer* t : {win->SysClipTimer, win->SearchTimer, win->Timer3, win->ReclickBeginButton,
                      win->aniProgressBarTimer, win->ParamTimer4})
        EXPECT_FALSE(t->Enabled()) << t->Name();
    // At start Timer3's Tag is -1. The SettingsLabel binding below shows that the Tag holds the
    // target section (0 to 5) while the fold animation runs, so -1 is no section.
    EXPECT_EQ(win->Timer3->Tag, -1);

    // The tray icon and what it is wired to.
    EXPECT_EQ(win->TrayIcon1->Name(), "TrayIcon1");
    // The icon's menu is PopupMenu2, whose three items are checked below.
    EXPECT_EQ(win->TrayIcon1->PopupMenu, win->PopupMenu2);
    // The icon takes its picture from ImageList1 at index 0; the count check further down makes
    // sure that index exists.
    EXPECT_EQ(win->TrayIcon1->Icons, win->ImageList1);
    EXPECT_EQ(win->TrayIcon1->IconIndex, 0);
    EXPECT_TRUE(win->TrayIcon1->RestoreOn);
    EXPECT_TRUE(win->TrayIcon1->PopupMenuOn);
    // The expected empty string comes first here; the comparison is the same either way.
    EXPECT_EQ("", win->TrayIcon1->Hint()) << "the icon has no tool tip";

    // ASSERT because the loop below reads exactly three items by index.
    ASSERT_EQ(win->PopupMenu2->ItemCount(), 3);
    const char* names[] = {"Help1", "Exit1", "About1"};
    const char* captions[] = {"Help", "Exit", "About"};
    TMenuItem* items[] = {win->Help1, win->Exit1, win->About1};
    // Each position in the menu holds the expected item, in order, with its name and caption.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(win->PopupMenu2->Items(i), items[i]);
        EXPECT_EQ(items[i]->Name(), names[i]);
        EXPECT_EQ(items[i]->Caption(), captions[i]);
    }
    EXPECT_TRUE(static_cast<bool>(win->Help1->OnClick));
    EXPECT_TRUE(static_cast<bool>(win->Exit1->OnClick));
    // The stored form binds no click handler to About1, and this line pins that.
    EXPECT_FALSE(static_cast<bool>(win->About1->OnClick));

    // The pictures of the tray icon and of the settings tabs.
    EXPECT_EQ(win->ImageList1->Width(), 16);
    // ImageList1 holds 16 by 16 pictures, the size of a notification-area icon.
    EXPECT_EQ(win->ImageList1->Height(), 16);
    // At least one picture, for the tray icon's index 0.
    EXPECT_GE(win->ImageList1->Count(), 1);
    EXPECT_EQ(win->ImageList2->Width(), 24);
    EXPECT_EQ(win->ImageList2->Height(), 24);
    // Exactly two pictures, one for each settings sheet: tsOptions uses index 0 and tsAbout uses
    // index 1, as checked below.
    EXPECT_EQ(win->ImageList2->Count(), 2);
    // The settings page control draws its tab pictures from ImageList2.
    EXPECT_EQ(win->PageControl2->Images, win->ImageList2);
    EXPECT_EQ(win->tsOptions->ImageIndex, 0);
    EXPECT_EQ(win->tsAbout->ImageIndex, 1);
}

// Compares every stored caption and text character for character, including spelling as stored. It
// then checks the hints that are shown and the hidden size-unit lists.
TEST_F(LayoutWindowTest, TextsAreTheStoredOnesExactly) {
    struct TextRow {
        TControl* control;
        const char* text;
    };
    // Control and exact text, one row each. The empty strings (sourceEdit, Memo1) mean the stored
    // form holds no text for them, and the "..." and "--" rows are the progress placeholders
    // before any run.
    const TextRow rows[] = {
        {win->rbCopy, "Copy"},
        {win->rbCut, "Cut"},
        {win->rbTrash, "Move to trash"},
        {win->rbDelete, "Delete"},
        {win->rbCrush, "Crush"},
        {win->sourceEdit, ""},
        {win->sourceButtonAdd, "Add"},
        {win->sourceButtonRemove, "Remove"},
        {win->BitBtn6, "Select Source Directory"},
        {win->Label1, "Filename masks"},
        {win->Label6, "Extension name match ( Uncheck unwanted types)"},
        {win->cbSelAll, "Select All"},
        {win->ModificationTimeFilterLabel, "File dates"},
        {win->Label2, "Copy files that are modified in last"},
        {win->Label3, "and before"},
        {win->SizeFilterLabel, "File sizes"},
        {win->Label4, "Copy files whose size should be between minimize:"},
        {win->EditFSMin, "0"},
        {win->Edit1, "B"},
        {win->minEdit3, "= 0M 0K 0B"},
        {win->Label5, "and maxmize"},
        {win->EditFSMax, "0"},
        {win->Edit2, "B"},
        {win->maxEdit3, "= 0M 0K 0B"},
        {win->BitBtn3, "Select Destination Directory"},
        {win->cbIgnorSubDir, "Do not create subdirectory"},
        {win->BitBtn2, "New Folder"},
        {win->BitBtn4, "Rename"},
        {win->TabSheet1, "Progress"},
        {win->AllProgressLabel, "..."},
        {win->TimeLabel, "--"},
        {win->LabelSpeed, "--"},
        {win->FileProgressLabel, "..."},
        {win->bbPause, "Pause"},
        {win->TabSheet2, "Logs"},
        {win->Memo1, ""},
        {win->tsOptions, "Options"},
        {win->cbStart, "Start by windows startup"},
        {win->cbContext, "Add into context menu [ Caption: Vandle ]"},
        {win->cbMonitorClipboard, "Monitor the clipboard of file system."},
        {win->tsAbout, "About"},
        {win->Label7, "Tessel"},
        {win->Label11, "Help"},
        {win->StopSearch, "Stop searching..."},
        {win->bbBegin, "Begin"},
        {win->bbCancel, "Cancel"},
        {win->BitBtn1, "BitBtn1"},
        {win->Label10, "Parent folder has already existed in the source list."},
    };
    // Every row compares Caption(), also for the edits and the memo, and names the control on
    // failure.
    for (const TextRow& row : rows) EXPECT_EQ(row.control->Caption(), row.text) << row.control->Name();

    // The "About" page names a web page and a mail address of the product.
    EXPECT_EQ(win->Label8->Caption().rfind("http", 0), 0u) << win->Label8->Caption();
    // Only an '@' somewhere in the text is required; the rest of the address is not pinned.
    EXPECT_NE(win->Label9->Caption().find('@'), std::string::npos) << win->Label9->Caption();

    // The hints that show.
    EXPECT_EQ(win->Label1->Hint(),
              "The mask string may contain the metacharacters '?' which will match exactly 1 character and '*' "
              "which will match zero or more characters and '/' which will seperate matchstring.");
    // The hint of the "Do not create subdirectory" check box.
    EXPECT_EQ(win->cbIgnorSubDir->Hint(), "This will copy all the needed files to the same destination folder.");
    // The hint of "Stop searching...", the same control whose tooltip the drawing tests look up.
    EXPECT_EQ(win->StopSearch->Hint(), "If stop searching, the software can not estimate remaining time.");
    // A hint only shows when ShowHint is on, so each of the three hints above must have it.
    for (TControl* c : std::initializer_list<TControl*>{win->Label1, win->cbIgnorSubDir, win->StopSearch})
        EXPECT_TRUE(c->ShowHint()) << c->Name();

    // The hidden size units.
    for (TComboBox* cb : {win->cbFSMin, win->cbFSMax}) {
        // Unit choices in this order, so index 0 is bytes, index 1 is kilobytes, and so on. The
        // cbFSMin binding below relies on index 1 multiplying by 1024.
        EXPECT_EQ(cb->Items(), (std::vector<std::string>{"B", "KB", "MB", "GB"})) << cb->Name();
        // Bytes are chosen at start, which matches the "B" text of Edit1 and Edit2.
        EXPECT_EQ(cb->ItemIndex(), 0) << cb->Name();
        // csDropDownList allows only a choice from the list, never typed text.
        EXPECT_EQ(cb->Style(), csDropDownList) << cb->Name();
    }
}

// Checks the state the form starts in: the choices made, what is hidden, what is enabled, list and
// picker styles, the progress controls, button pictures, picture sizes, the notice panel and the
// links.
TEST_F(LayoutWindowTest, StartPropertiesAreTheStoredOnes) {
    // Exactly Copy is chosen, and only its small picture shows.
    EXPECT_TRUE(win->rbCopy->Checked());
    // Copy is checked and none of the other four radio buttons is.
    for (TRadioButton* rb : {win->rbCut, win->rbTrash, win->rbDelete, win->rbCrush}) EXPECT_FALSE(rb->Checked());
    // Of the five small pictures in the operation's icon panel, only copy's is visible.
    EXPECT_TRUE(win->imcopy1->Visible());
    for (TImage* im : {win->imcut1, win->imtrash1, win->imdelete1, win->imcrash1}) EXPECT_FALSE(im->Visible());

    // The operation codes in the Tags; the cells other than Panel10 take no clicks.
    TRadioButton* buttons[] = {win->rbCopy, win->rbCut, win->rbTrash, win->rbDelete, win->rbCrush};
    // The large pictures in the same order as the radio buttons, so index op pairs the button and
    // picture of one operation.
    TImage* pictures[] = {win->imcopy, win->imcut, win->imtrash, win->imdelete, win->imcrash};
    // Operations 0 to 4. The button and the picture of one operation carry the same Tag, so the
    // Tag of either names the same operation.
    for (int op = 0; op < 5; ++op) {
        EXPECT_EQ(buttons[op]->Tag, op);
        EXPECT_EQ(pictures[op]->Tag, op);
        // Each large picture has a stored image.
        EXPECT_FALSE(pictures[op]->Picture().Empty()) << pictures[op]->Name();
    }
    // The copy picture is drawn transparently over its cell.
    EXPECT_TRUE(win->imcopy->Transparent);
    // Panel10, copy's cell, is the only cell with a click handler; the Panel10 binding in the
    // events test fires it.
    EXPECT_TRUE(static_cast<bool>(win->Panel10->OnClick));
    // The other four cells have no click handler and keep Tag 0.
    for (TPanel* cell : {win->Panel15, win->Panel16, win->Panel20, win->Panel17}) {
        EXPECT_FALSE(static_cast<bool>(cell->OnClick)) << cell->Name();
        // All four cells have Tag 0, not their operation's number.
        EXPECT_EQ(cell->Tag, 0);
    }

    // Hidden at start.
    for (TControl* c : std::initializer_list<TControl*>{win->pExists, win->Panel14, win->aniDelete, win->aniTrash,
                                                        win->aniCopy, win->bbPause, win->aniProgressBar, win->cbFSMin,
                                                        win->cbFSMax, win->aniSearch2, win->BitBtn1})
        EXPECT_FALSE(c->Visible()) << c->Name();
    // None of the five animations plays at start, including aniSearch, which is visible.
    for (TAnimate* a : {win->aniDelete, win->aniTrash, win->aniCopy, win->aniSearch, win->aniSearch2})
        EXPECT_FALSE(a->Active()) << a->Name();

    // Enabled and checked states.
    EXPECT_FALSE(win->StopSearch->Enabled());
    // Begin is enabled at start, while Stop searching is not.
    EXPECT_TRUE(win->bbBegin->Enabled());
    // Only the first date picker is enabled at start; the second stays disabled.
    EXPECT_TRUE(win->dtp1->Enabled());
    // dtp2 starts disabled even though its cbTL2 binding below still shows its change handler
    // setting the date.
    EXPECT_FALSE(win->dtp2->Enabled());
    // The unit labels and size summaries are output only: disabled and read-only.
    for (TEdit* e : {win->Edit1, win->Edit2, win->minEdit3, win->maxEdit3}) {
        // Disabled, so no focus and no typing.
        EXPECT_FALSE(e->Enabled()) << e->Name();
        // Read-only as well, so the text cannot be changed from the keyboard either.
        EXPECT_TRUE(e->ReadOnly()) << e->Name();
    }
    // The path edit cannot be typed into but stays enabled. The sourceButtonAdd binding sets its
    // text from code instead.
    EXPECT_TRUE(win->sourceEdit->ReadOnly());
    // Enabled, unlike the read-only size edits.
    EXPECT_TRUE(win->sourceEdit->Enabled());
    // Subfolders are created at start (the box is unchecked).
    EXPECT_FALSE(win->cbIgnorSubDir->Checked());
    // Neither settings box is checked at start, so the first click in the events test turns each
    // one on and creates its registry entry.
    EXPECT_FALSE(win->cbStart->Checked());
    // Unchecked, like cbStart.
    EXPECT_FALSE(win->cbContext->Checked());

    // Lists and pickers.
    EXPECT_TRUE(win->sourceList->MultiSelect());
    // The sources keep the order in which they were added.
    EXPECT_FALSE(win->sourceList->Sorted());
    // A fixed item height of 13 pixels.
    EXPECT_EQ(win->sourceList->ItemHeight(), 13);
    // The list cannot shrink below 32 pixels, two items of 13 plus some spare.
    EXPECT_EQ(win->sourceList->Constraints().MinHeight, 32);
    // Empty at start. The sourceButtonAdd binding depends on this when it expects exactly one
    // entry afterwards.
    EXPECT_EQ(win->sourceList->ItemCount(), 0);
    // The extension list is kept sorted and shown in 4 columns.
    EXPECT_TRUE(win->ExtList->Sorted());
    // Four columns.
    EXPECT_EQ(win->ExtList->Columns(), 4);
    // Drawn without a border.
    EXPECT_TRUE(win->ExtList->BorderNone);
    // Free text with a drop-down: masks can be typed.
    EXPECT_EQ(win->cbFName->Style(), csDropDown);
    // Same style for the destination path, so the cbPath binding can set its text directly.
    EXPECT_EQ(win->cbPath->Style(), csDropDown);
    for (TComboBox* cb : {win->cbTL1, win->cbTL2}) {
        // The time lists draw their own items at one fixed height.
        EXPECT_EQ(cb->Style(), csOwnerDrawFixed) << cb->Name();
        // Both time lists keep their entries sorted.
        EXPECT_TRUE(cb->Sorted()) << cb->Name();
    }
    // Both pickers use up-down mode instead of a drop-down calendar.
    for (TDateTimePicker* p : {win->dtp1, win->dtp2}) EXPECT_EQ(p->DateMode, dmUpDown) << p->Name();
    // The splitter between the source list and the tree below it: purple, 3 pixels high, aligned
    // to the top.
    EXPECT_EQ(win->Splitter1->Color(), clPurple);
    // Aligned to the top.
    EXPECT_EQ(win->Splitter1->Align(), alTop);
    // Three pixels high.
    EXPECT_EQ(win->Splitter1->Height(), 3);

    // Progress: bars, animations, pages.
    EXPECT_EQ(win->AllProgressBar->Min(), 0);
    // The overall bar runs from 0 to 100, that is percent.
    EXPECT_EQ(win->AllProgressBar->Max(), 100);
    // Drawn as a continuous bar.
    EXPECT_TRUE(win->AllProgressBar->Smooth);
    // The file bar's maximum is also 100.
    EXPECT_EQ(win->FileProgressBar->Max(), 100);
    // The small animated bar runs from 1 to 10 and starts in the middle at 5.
    EXPECT_EQ(win->aniProgressBar->Min(), 1);
    // Maximum 10.
    EXPECT_EQ(win->aniProgressBar->Max(), 10);
    // Starts at 5.
    EXPECT_EQ(win->aniProgressBar->Position(), 5);
    // Drawn smooth, like the overall bar.
    EXPECT_TRUE(win->aniProgressBar->Smooth);
    // The search animation keeps its stored size instead of fitting its clip.
    EXPECT_FALSE(win->aniSearch->AutoSize);
    // The search animation is driven by timers.
    EXPECT_TRUE(win->aniSearch->Timers);
    // aniSearch2 keeps its stored size too.
    EXPECT_FALSE(win->aniSearch2->AutoSize);
    // aniSearch2 is also driven by timers.
    EXPECT_TRUE(win->aniSearch2->Timers);
    // Shape1 is a green outline with a clear brush, so only its frame is drawn.
    EXPECT_EQ(win->Shape1->PenColor(), clGreen);
    // Clear brush, no fill.
    EXPECT_EQ(win->Shape1->BrushStyle, bsClear);
    // PageControl1's tabs sit at the bottom, may wrap onto several rows, and are painted by the
    // form's OnDrawTab handler (see the PageControl1.OnDrawTab binding).
    EXPECT_EQ(win->PageControl1->TabPosition, tpBottom);
    // Tabs may wrap.
    EXPECT_TRUE(win->PageControl1->MultiLine);
    // Owner-drawn tabs.
    EXPECT_TRUE(win->PageControl1->OwnerDraw);
    // The Progress sheet is the one shown at start.
    EXPECT_EQ(win->PageControl1->ActivePage(), win->TabSheet1);
    // The log memo scrolls vertically only.
    EXPECT_EQ(win->Memo1->ScrollBars, ssVertical);
    // The settings tabs are drawn as buttons 30 pixels high, room for ImageList2's 24-pixel
    // pictures.
    EXPECT_EQ(win->PageControl2->Style, tsButtons);
    // Tab height 30.
    EXPECT_EQ(win->PageControl2->TabHeight, 30);
    // Options is the first sheet shown.
    EXPECT_EQ(win->PageControl2->ActivePage(), win->tsOptions);

    // Buttons with two pictures: normal and disabled side by side.
    for (TBitBtn* b : {win->bbPause, win->StopSearch}) {
        // Two glyph frames in one bitmap: the normal one, then the disabled one.
        EXPECT_EQ(b->NumGlyphs, 2) << b->Name();
        // ASSERT so that an empty glyph does not go on to the width check, which would pass
        // trivially at 0 equals 2 times 0.
        ASSERT_FALSE(b->Glyph().Empty()) << b->Name();
        // Width is twice the height because the frames stand side by side: a glyph 16 high is 32
        // wide, two 16 by 16 frames.
        EXPECT_EQ(b->Glyph().Width(), 2 * b->Glyph().Height()) << b->Name();
    }
    // Pause shows its picture above its caption.
    EXPECT_EQ(win->bbPause->Layout, blGlyphTop);
    for (TBitBtn* b :
         {win->sourceButtonAdd, win->sourceButtonRemove, win->BitBtn2, win->BitBtn4, win->bbBegin, win->bbCancel})
        EXPECT_FALSE(b->Glyph().Empty()) << b->Name();
    // Only Add is bold among the two source buttons.
    EXPECT_TRUE(win->sourceButtonAdd->Font().Style() & fsBold);
    // Remove is not bold.
    EXPECT_FALSE(win->sourceButtonRemove->Font().Style() & fsBold);

    // Section pictures and the product picture.
    for (TImage* im : {win->Image7, win->Image11, win->Image9, win->Image1, win->Image6, win->Image4, win->imcopy1,
                       win->imcut1, win->imtrash1, win->imdelete1, win->imcrash1}) {
        // Every section picture and small operation picture is 24 by 24, the size of the icon
        // panels they sit in.
        EXPECT_EQ(im->Picture().Width(), 24) << im->Name();
        // 24 high.
        EXPECT_EQ(im->Picture().Height(), 24) << im->Name();
        // Transparent, so the icon panel's colour shows around the drawing, which is what the
        // drawing test reads for the hover colour.
        EXPECT_TRUE(im->Transparent) << im->Name();
    }
    // The product picture is 128 pixels wide.
    EXPECT_EQ(win->Image2->Picture().Width(), 128);
    // Placed at x 208, so the "About" labels, which start at x 24, have to end before 208; the
    // place test checks that.
    EXPECT_EQ(win->Image2->BoundsRect(), Bounds(208, 0, 128, 128));

    // The notice and the links.
    EXPECT_EQ(win->pExists->Color(), clHighlight);
    // Lowered inner bevel.
    EXPECT_EQ(win->pExists->BevelInner(), bvLowered);
    // A bevel width of 5.
    EXPECT_EQ(win->pExists->BevelWidth(), 5);
    // No anchors at all: the notice keeps its stored place when the window is resized.
    EXPECT_EQ(win->pExists->Anchors(), 0u);
    // Lime text on the highlight colour.
    EXPECT_EQ(win->Label10->Font().Color(), clLime);
    // A negative font height is a character height in pixels, so -16 is 16-pixel characters.
    EXPECT_EQ(win->Label10->Font().Height(), -16);
    // The notice text wraps.
    EXPECT_TRUE(win->Label10->WordWrap());
    // Centred.
    EXPECT_EQ(win->Label10->Alignment(), taCenter);
    // The label fills the whole notice panel.
    EXPECT_EQ(win->Label10->Align(), alClient);
    // The three links look like links: blue, underlined, with the hand cursor.
    for (TLabel* l : {win->Label8, win->Label9, win->Label11}) {
        // Blue.
        EXPECT_EQ(l->Font().Color(), clBlue) << l->Name();
        // Underlined.
        EXPECT_TRUE(l->Font().Style() & fsUnderline) << l->Name();
        // The hand cursor.
        EXPECT_EQ(l->Cursor(), crHandPoint) << l->Name();
    }
    // The title on the "About" page is 13 pixels high and bold.
    EXPECT_EQ(win->Label7->Font().Height(), -13);
    // Bold.
    EXPECT_TRUE(win->Label7->Font().Style() & fsBold);

    // The settings body keeps the window's colour.
    EXPECT_EQ(win->SettingsSubPanel->Color(), clBtnFace);
}

// Checks the window's caption on the real window, its client size, minimum size, border and
// buttons, its font, its centring on the work area, and the clamping to the minimum size.
TEST_F(LayoutWindowTest, TheWindowHasItsCaptionSizeFontAndPlace) {
    // The caption as stored in the form.
    EXPECT_EQ(win->Caption(), "Tessel");
    // 64 characters are enough for the stored caption plus its terminator.
    char text[64] = {};
    // Read from the window itself, so the caption has to have reached the window and not only the
    // form object.
    GetWindowTextA(win->Handle(), text, sizeof text);
    // The window's own title text.
    EXPECT_STREQ(text, "Tessel");
    // The client size as stored, not the outer size.
    EXPECT_EQ(win->ClientWidth(), 453);
    // Client height.
    EXPECT_EQ(win->ClientHeight(), 476);
    // The minimum is 400 by 460; the resize at the end shows that these apply to the outer size.
    EXPECT_EQ(win->Constraints().MinWidth, 400);
    // Minimum height.
    EXPECT_EQ(win->Constraints().MinHeight, 460);
    // A sizeable border.
    EXPECT_EQ(win->BorderStyle(), bsSizeable);
    // The three title-bar buttons as a set; the style bits below show them on the real window.
    EXPECT_EQ(win->BorderIcons(), biSystemMenu | biMinimize | biMaximize);
    // The form's border settings have to show up as the matching window style bits.
    const LONG_PTR style = GetWindowLongPtrA(win->Handle(), GWL_STYLE);
    // A sizing frame.
    EXPECT_TRUE(style & WS_THICKFRAME);
    // A minimize box.
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    // A maximize box.
    EXPECT_TRUE(style & WS_MAXIMIZEBOX);
    // A system menu.
    EXPECT_TRUE(style & WS_SYSMENU);
    // The window uses the button-face colour.
    EXPECT_EQ(win->Color(), clBtnFace);
    // The form's font, with a height of -11, that is 11-pixel characters.
    EXPECT_EQ(win->Font().Name(), "MS Sans Serif");
    // Eleven pixels.
    EXPECT_EQ(win->Font().Height(), -11);
    // The path edit uses the same font name as the form.
    EXPECT_EQ(win->sourceEdit->Font().Name(), "MS Sans Serif");

    // Centred on the screen's work area when first shown.
    RECT area, r;
    // The work area leaves out the taskbar, so "centred" here means within the usable part of the
    // screen.
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    // The outer rectangle, frame included.
    GetWindowRect(win->Handle(), &r);
    // One pixel of slack for rounding when halving an odd width or height: an outer width of 469
    // can put the centre half a pixel either way.
    EXPECT_NEAR((r.left + r.right) / 2, (area.left + area.right) / 2, 1);
    // Same for the vertical centre.
    EXPECT_NEAR((r.top + r.bottom) / 2, (area.top + area.bottom) / 2, 1);

    // The window cannot be made smaller than its minimum.
    ResizeWindow(300, 300);
    // The window was asked for 300 by 300.
    GetWindowRect(win->Handle(), &r);
    // The outer width is clamped up to the 400 minimum.
    EXPECT_EQ(r.right - r.left, 400);
    // The outer height is clamped up to 460.
    EXPECT_EQ(r.bottom - r.top, 460);
}

// Checks the controls that do not follow their parent's size: their stored places and sizes.
// Labels are checked by position only. It then checks the pickers over the time lists, the
// operation cells, and the heights of the filter panels.
TEST_F(LayoutWindowTest, FixedControlsStandAtTheirDesignedPlaces) {
    struct PlaceRow {
        TControl* control;
        TRect bounds;
    };
    // Bounds takes left, top, width and height. Each radio button and large picture shares one
    // place because each sits in its own cell: buttons at (8, 8), pictures at (24, 26), 64 by 64.
    const PlaceRow rows[] = {
        {win->rbCopy, Bounds(8, 8, 113, 17)},        {win->imcopy, Bounds(24, 26, 64, 64)},
        {win->rbCut, Bounds(8, 8, 113, 17)},         {win->imcut, Bounds(24, 26, 64, 64)},
        {win->rbTrash, Bounds(8, 8, 113, 17)},       {win->imtrash, Bounds(24, 26, 64, 64)},
        {win->rbDelete, Bounds(8, 8, 113, 17)},      {win->imdelete, Bounds(24, 26, 64, 64)},
        {win->rbCrush, Bounds(8, 8, 113, 17)},       {win->imcrash, Bounds(24, 26, 64, 64)},
        {win->Image6, Bounds(9, 38, 24, 24)},        {win->Image4, Bounds(9, 78, 24, 24)},
        {win->EditFSMin, Bounds(16, 32, 137, 21)},   {win->Edit1, Bounds(152, 32, 18, 21)},
        {win->minEdit3, Bounds(170, 32, 169, 21)},   {win->EditFSMax, Bounds(16, 78, 137, 21)},
        {win->maxEdit3, Bounds(170, 77, 169, 21)},   {win->StopSearch, Bounds(8, 12, 129, 48)},
        {win->aniSearch2, Bounds(17, 25, 22, 22)},   {win->bbBegin, Bounds(141, 12, 96, 48)},
        {win->bbCancel, Bounds(243, 12, 96, 48)},    {win->BitBtn1, Bounds(8, 12, 57, 25)},
        {win->bbPause, Bounds(3, 6, 44, 53)},        {win->aniSearch, Bounds(1, 1, 22, 22)},
        {win->aniProgressBar, Bounds(3, 7, 18, 11)}, {win->pExists, Bounds(122, 144, 233, 81)},
        {win->cbStart, Bounds(24, 8, 300, 17)},
    };
    // BoundsRect is compared against the stored place, in the parent's coordinates.
    for (const PlaceRow& row : rows) EXPECT_EQ(row.control->BoundsRect(), row.bounds) << row.control->Name();

    // Labels at their places (their sizes follow their texts).
    const std::pair<TLabel*, TPoint> labels[] = {
        {win->Label2, {40, 16}}, {win->Label3, {40, 62}}, {win->Label4, {16, 16}}, {win->Label5, {16, 62}},
        {win->Label7, {24, 8}},  {win->Label8, {24, 32}}, {win->Label9, {24, 56}}, {win->Label11, {24, 80}},
    };
    // Only left and top are checked, since an auto-sized label's size follows its text and font.
    for (const auto& [label, at] : labels) {
        // Left edge.
        EXPECT_EQ(label->Left(), at.X) << label->Name();
        // Top edge.
        EXPECT_EQ(label->Top(), at.Y) << label->Name();
    }
    // The links of the "About" page end before the product picture.
    for (TLabel* l : {win->Label7, win->Label8, win->Label9, win->Label11})
        EXPECT_LE(l->Left() + l->Width(), win->Image2->Left()) << l->Name();

    // The pickers lie over their lists of times, only the lists' drop-down buttons showing at their right.
    for (auto [picker, list] : {std::pair{win->dtp1, win->cbTL1}, std::pair{win->dtp2, win->cbTL2}}) {
        // Each picker and its list share a left edge of 40 and a top. The list is 184 wide against
        // the picker's 168, so the last 16 pixels of the list, from x 208 to 224, stay uncovered,
        // and there its drop-down button shows.
        EXPECT_EQ(picker->Left(), 40);
        // The list's left edge is 40 as well.
        EXPECT_EQ(list->Left(), 40);
        // Same top for picker and list.
        EXPECT_EQ(picker->Top(), list->Top());
        // Picker width 168.
        EXPECT_EQ(picker->Width(), 168);
        // List width 184.
        EXPECT_EQ(list->Width(), 184);
        // dtp1 and cbTL1 at y 39, dtp2 and cbTL2 at y 79.
        EXPECT_EQ(picker->Top(), picker == win->dtp1 ? 39 : 79);
        // In front: the picker's window comes before the list's in the order of their siblings.
        HWND h = GetWindow(picker->Handle(), GW_HWNDNEXT);
        // Set once the list turns up anywhere after the picker.
        bool listBehind = false;
        // GW_HWNDNEXT walks from the picker towards windows lower in the z-order. Finding the list
        // on the way means it lies behind the picker.
        for (; h; h = GetWindow(h, GW_HWNDNEXT))
            if (h == list->Handle()) listBehind = true;
        // Fails when the list is in front of the picker or is not a sibling of it.
        EXPECT_TRUE(listBehind) << picker->Name();
    }

    // Rows and cells of the operation section, the filter panels' heights.
    EXPECT_EQ(win->Panel6->Height(), 91);
    // Both rows of the operation section are 91 high.
    EXPECT_EQ(win->Panel7->Height(), 91);
    // The five cells are each 128 wide and left-aligned, so they pack from the left inside their
    // row.
    for (TPanel* cell : {win->Panel10, win->Panel15, win->Panel16, win->Panel20, win->Panel17}) {
        // 128 wide.
        EXPECT_EQ(cell->Width(), 128) << cell->Name();
        // Left-aligned.
        EXPECT_EQ(cell->Align(), alLeft) << cell->Name();
    }
    // In the first row (Panel6) copy's cell starts at 0 and cut's cell at 128.
    EXPECT_EQ(win->Panel10->Left(), 0);
    // 128, next to copy's cell.
    EXPECT_EQ(win->Panel15->Left(), 128);
    // Panel17 is third in the second row, after Panel16 at 0 and Panel20 at 128, so it starts at 2
    // times 128 = 256.
    EXPECT_EQ(win->Panel17->Left(), 256);
    // Heights of the three filter panels: names 153, dates 146, sizes 122.
    EXPECT_EQ(win->Panel2->Height(), 153);
    // Dates 146.
    EXPECT_EQ(win->ModificationTimeFilterPanel->Height(), 146);
    // Sizes 122.
    EXPECT_EQ(win->SizeFilterPanel->Height(), 122);
    // The bottom row is 74 high. Its buttons are placed at y 12 and are 48 high, which leaves 74 -
    // 60 = 14 pixels below them.
    EXPECT_EQ(win->Panel19->Height(), 74);
    // Bottom-aligned.
    EXPECT_EQ(win->Panel19->Align(), alBottom);
    // The settings scroll box is 428 high.
    EXPECT_EQ(win->ScrollBox4->Height(), 428);
    // A 2-pixel strip.
    EXPECT_EQ(win->Panel9->Height(), 2);
    // The row that holds the check box and the two folder buttons is 34 high.
    EXPECT_EQ(win->Panel4->Height(), 34);
    // The source list is 73 high, above its 32 minimum.
    EXPECT_EQ(win->sourceList->Height(), 73);

    // The filters' content, taller than the open section, stacks: names on top, sizes at the very bottom.
    EXPECT_LT(win->Panel2->Top(), win->ModificationTimeFilterPanel->Top());
    // The size panel starts exactly where the 146-high dates panel ends, with no gap between them.
    EXPECT_EQ(win->ModificationTimeFilterPanel->Top() + 146, win->SizeFilterPanel->Top());
}

// Opens sections one by one and checks that anchored controls keep their stored distances to the
// edges of their parents as those parents take their sizes.
TEST_F(LayoutWindowTest, AnchoredControlsKeepTheirDesignedDistancesOnceTheirSectionIsOpen) {
    // The sources section has to be open for its panels to have their laid-out size.
    Open(1);
    // "Select Source Directory": anchored on all sides, 128 and 29 from the top left, 102 and 20 from
    // the right and the bottom of its 430 by 120 design panel.
    EXPECT_EQ(win->BitBtn6->Left(), 128);
    // At the stored size these four distances give the button's size: 430 - 128 - 102 = 200 wide
    // and 120 - 29 - 20 = 71 high. At any other size the button stretches instead.
    EXPECT_EQ(win->BitBtn6->Top(), 29);
    // Distance from the button's right edge to the panel's right edge.
    EXPECT_EQ(win->Panel8->ClientWidth() - (win->BitBtn6->Left() + win->BitBtn6->Width()), 102);
    // Distance from the button's bottom edge to the panel's bottom.
    EXPECT_EQ(win->Panel8->ClientHeight() - (win->BitBtn6->Top() + win->BitBtn6->Height()), 20);

    // Opening the destination section lays out Panel3 and Panel4.
    Open(3);
    // 120 from the left and 40 from the top.
    EXPECT_EQ(win->BitBtn3->Left(), 120);
    // Top 40.
    EXPECT_EQ(win->BitBtn3->Top(), 40);
    // 110 from the right edge.
    EXPECT_EQ(win->Panel3->ClientWidth() - (win->BitBtn3->Left() + win->BitBtn3->Width()), 110);
    // 41 from the bottom.
    EXPECT_EQ(win->Panel3->ClientHeight() - (win->BitBtn3->Top() + win->BitBtn3->Height()), 41);
    // "New Folder" and "Rename" keep their distance to the right edge of their row.
    for (TBitBtn* b : {win->BitBtn2, win->BitBtn4}) {
        // Top 4 in their row.
        EXPECT_EQ(b->Top(), 4) << b->Name();
        // Width 75 for both.
        EXPECT_EQ(b->Width(), 75) << b->Name();
    }
    // At the stored row width of 430, Rename's right edge is at 394, 36 from the row's end, and
    // that distance is kept. Rename then stands at 394 - 75 = 319.
    EXPECT_EQ(win->Panel4->ClientWidth() - (win->BitBtn4->Left() + 75), 430 - 394);
    // New Folder stays 80 to the left of Rename, at 239 in the stored layout, leaving 5 pixels
    // between the two buttons.
    EXPECT_EQ(win->BitBtn4->Left() - win->BitBtn2->Left(), 80);
    // The check box stays at (8, 8).
    EXPECT_EQ(win->cbIgnorSubDir->Left(), 8);
    // Top 8.
    EXPECT_EQ(win->cbIgnorSubDir->Top(), 8);

    // The icon panels: 24 by 24, one pixel from the top, 5 pixels from the right of their sections.
    for (int i = 0; i < 6; ++i) {
        // FSectionIcons and FSectionPanels are indexed by section, 0 to 5, in the same order as
        // the section titles.
        TPanel* icons = win->FSectionIcons[i];
        // 24 wide.
        EXPECT_EQ(icons->Width(), 24) << icons->Name();
        // 24 high.
        EXPECT_EQ(icons->Height(), 24) << icons->Name();
        // One pixel from the top.
        EXPECT_EQ(icons->Top(), 1) << icons->Name();
        // In a 432-wide stored section the icon panel's right edge is at 427: a 5-pixel margin,
        // with the panel starting at 403.
        EXPECT_EQ(win->FSectionPanels[i]->ClientWidth() - (icons->Left() + 24), 432 - 427) << icons->Name();
    }

    // "Select All" keeps its distance to the right edge of the extension row.
    Open(2);
    // The margin is measured at the current size, before the resize.
    const int margin = win->NameFilterSubPanel3->ClientWidth() - (win->cbSelAll->Left() + win->cbSelAll->Width());
    // Enlarging the window widens the filter rows.
    ResizeWindow(700, 600);
    // The same margin means the check box moved with the right edge instead of keeping its left
    // position.
    EXPECT_EQ(win->NameFilterSubPanel3->ClientWidth() - (win->cbSelAll->Left() + win->cbSelAll->Width()), margin);
}

// Each entry in the table is arranged, fired and checked in turn. The order matters: later entries
// start from the state earlier ones left, such as the source added by sourceButtonAdd, the
// extensions and size text from the filter entries, and pause on before pause off.
TEST_F(LayoutWindowTest, EventsOfTheStoredFormReachTheirHandlers) {
    // Each event fired through its binding, and the effect its handler has on the window (what the
    // handlers do in full is tested with their features). An event bound to another handler, or to
    // none, leaves the effect out.
    struct Binding {
        // The name reported for the entry, including in its failure messages.
        std::string event;
        // Puts the window into a state where the effect can be told apart from what was there
        // before. An ASSERT inside it only leaves this lambda; the loop checks HasFatalFailure
        // afterwards.
        std::function<void()> arrange;  // the state in which the handler's effect shows
        // Usually calls the control's event member directly. An empty one throws
        // std::bad_function_call, which the loop turns into a "bound to no handler" failure.
        std::function<void()> fire;     // the event, as the control raises it
        // Runs after fire and reports whether the handler's effect is there.
        std::function<bool()> acted;    // the handler's effect
    };
    // True when the edit and its two buttons exactly fill their row. The OnResize entry first
    // shrinks the edit to 10 pixels, so only a new layout of the row makes the widths add up
    // again.
    const auto editRowsFit = [this] {
        return win->sourceEdit->Width() + win->sourceButtonAdd->Width() + win->sourceButtonRemove->Width() ==
               win->sourceSubPanel3->Width();
    };
    // The mask text exactly, without the padding that untrimMasks adds.
    const auto trimmedMasks = [this] { return win->cbFName->Text() == "*.txt"; };
    // Two spaces on each side of the mask, which the mask handlers have to remove.
    const auto untrimMasks = [this] { win->cbFName->SetText("  *.txt  "); };
    // Exactly one message box text recorded through the fixture's MessageBoxHook, which answers
    // IDOK.
    const auto askedToRemove = [this] { return messages.size() == 1; };
    // Shared arrangement of the two removal entries.
    const auto selectOneSource = [this] {
        // Clears the message texts left over from earlier entries.
        messages.clear();
        // Relies on the sourceButtonAdd entry before it having added exactly one folder.
        ASSERT_EQ(1, win->sourceList->ItemCount());
        // Selects that one folder, so there is something to remove.
        win->sourceList->SetSelected(0, true);
    };
    // Builds a fire step that sends VK_UP to a size edit's key-down handler.
    const auto keyDown = [](TEdit* edit) {
        // The returned lambda keeps the edit pointer.
        return [edit] {
            // The key is a variable, not a literal, because the handler takes it by reference and
            // may change it.
            WORD key = VK_UP;
            // An empty modifier set.
            edit->OnKeyDown(edit, key, TShiftState());
        };
    };
    // Builds an acted step that does the firing itself. It offers the letter 'x' to the key-press
    // handler, which refuses it by setting the key to 0, so these entries have empty arrange and
    // fire steps.
    const auto refusesLetter = [](TEdit* edit) {
        // The returned lambda keeps the edit pointer.
        return [edit] {
            // A letter, not a digit.
            char key = 'x';
            // The key is passed by reference.
            edit->OnKeyPress(edit, key);
            // Zero means the handler dropped the character.
            return key == 0;
        };
    };
    // The system's temporary folder, used as a folder that exists for sourceButtonAdd.
    const auto tempFolder = [] {
        // A buffer of MAX_PATH characters.
        char path[MAX_PATH] = {};
        // GetTempPathA returns the path with a trailing backslash.
        GetTempPathA(MAX_PATH, path);
        // Copied into a string.
        std::string folder = path;
        // That trailing backslash is removed, so the path added to the list has none; a path
        // without one is left as it is.
        if (!folder.empty() && folder.back() == '\\') folder.pop_back();
        // The folder path.
        return folder;
    };
    // What the handlers reach outside the window: the modal dialogs they show, the shell's "open", the
    // notification area, the registry, the browse dialogs and the tree views.
    RegistrySandbox sandbox;
    // ASSERT because the settings entries would otherwise write into the real registry.
    ASSERT_TRUE(sandbox.Ok());
    // A folder of the test's own for the new-folder and rename entries.
    test_support::TempFolder folder("layout events");
    // Its "Old" subfolder is what the rename dialog is expected to show.
    ASSERT_TRUE(CreateDirectoryA((folder / "Old").c_str(), nullptr));
    // Texts of the modal dialogs shown, and targets handed to the shell's "open".
    std::vector<std::string> asked, opened;
    // Counts NIM_ADD calls to the notification area.
    int iconAdds = 0;
    // Records each modal form as its caption, ": ", and the text of its folder-name edit when it
    // is the new-folder dialog ("?" for any other form). It answers mrCancel.
    TCustomForm::ShowModalHook = [&asked](TCustomForm* form) {
        // Only the new-folder dialog has the folder-name edit.
        auto* d = dynamic_cast<TNewDir*>(form);
        // For example a dialog captioned X whose edit holds Old is recorded as "X: Old", which the
        // rename entry checks by its ending.
        asked.push_back(form->Caption() + ": " + (d ? d->edFolderName->Text() : std::string("?")));
        return mrCancel;
    };
    // Every target the handlers hand to the shell is recorded here.
    ShellOpenHook = [&opened](const std::string& target) { opened.push_back(target); };
    // Counts icon additions and reports success for every call, so the window goes on as though
    // the icon were shown.
    TTrayIcon::NotifyHook = [&iconAdds](DWORD action, NOTIFYICONDATAA*) {
        // Only additions count.
        if (action == NIM_ADD) ++iconAdds;
        // Success for every call.
        return TRUE;
    };
    // Stands in for both browse dialogs in turn, depending on which global points to it.
    const HWND recorder = MakeSelectionRecorder();
    // Created only by the Splitter1 entry.
    HWND standIn = nullptr;
    // A guard whose destructor runs the undo step when the test body ends in any way, including an
    // ASSERT failure or the early return in the loop. The hooks and globals are therefore reset
    // before the next test.
    struct Restore {
        // The step run by the destructor.
        std::function<void()> undo;
        // Runs the undo when the guard goes out of scope.
        ~Restore() { undo(); }
    } restore{[&] {
        // Removes the modal-form hook.
        TCustomForm::ShowModalHook = nullptr;
        // Removes the shell-open hook.
        ShellOpenHook = nullptr;
        // Removes the notification-area hook.
        TTrayIcon::NotifyHook = nullptr;
        // The chained assignment clears all three globals the handlers send to.
        DestBrowseDialog = SourceBrowseDialog = SourceTreeView = nullptr;
        if (standIn) DestroyWindow(standIn);
        // The recorder is created before the guard, so it always exists here.
        DestroyWindow(recorder);
    }};
    // help.chm in the folder of the running program, ParamStr(0).
    const std::string helpFile = ExtractFilePath(ParamStr(0)) + "help.chm";
    // Three days before now, since TDateTime counts in days.
    const TDateTime listed = Now() - 3;
    // Puts the picker on day 1000.0, far from the listed time. The list then holds a single entry,
    // made by TimeEntryText from the listed time, and that entry is selected. Only a copy of the
    // entry's time can bring the picker near the listed time.
    const auto listTime = [listed](TComboBox* list, TDateTimePicker* picker) {
        // The picker starts on day 1000.0.
        picker->SetDateTime(1000.0);
        // The list is emptied.
        list->ClearItems();
        // One entry for the listed time.
        list->AddItem(TimeEntryText(listed));
        // That entry is selected.
        list->SetItemIndex(0);
    };
    // True when the picker is within one minute of the listed time either way; one minute is
    // 1/1440 of a day.
    const auto listedTime = [listed](TDateTimePicker* picker) {
        // Strictly inside that window.
        return picker->DateTime() > listed - 1.0 / 1440 && picker->DateTime() < listed + 1.0 / 1440;
    };
    // The form as a plain TObject, passed as Sender to the form's own events.
    TObject* const w = win;
    // Runs in order. bbBegin starts with the filters open and must fold to section 1. BitBtn1 must
    // start the search timer and fold to section 3. Entries that depend on earlier ones, such as
    // the second bbPause entry and the removal entries, come after them.
    const std::vector<Binding> bindings = {
        {"OnResize", [this] { win->sourceEdit->SetWidth(10); }, [w, this] { win->OnResize(w); }, editRowsFit},
        {"pExists.OnClick", [this] { win->pExists->SetVisible(true); }, [this] { win->pExists->OnClick(win->pExists); },
         [this] { return !win->pExists->Visible(); }},
        {"Label10.OnClick", [this] { win->pExists->SetVisible(true); }, [this] { win->Label10->OnClick(win->Label10); },
         [this] { return !win->pExists->Visible(); }},
        {"StopSearch.OnClick", [this] { win->FStopSearch = false; },
         [this] { win->StopSearch->OnClick(win->StopSearch); }, [this] { return win->FStopSearch; }},
        {"bbPause.OnClick", [this] { ASSERT_FALSE(win->FPaused); }, [this] { win->bbPause->OnClick(win->bbPause); },
         [this] { return win->FPaused && win->bbPause->Caption() == "Go On"; }},
        {"bbPause.OnClick again", [] {}, [this] { win->bbPause->OnClick(win->bbPause); },
         [this] { return !win->FPaused && win->bbPause->Caption() == "Pause"; }},
        {"BitBtn3.OnClick", [this] { win->Timer1->SetEnabled(false); }, [this] { win->BitBtn3->OnClick(win->BitBtn3); },
         [this] { return win->Timer1->Enabled(); }},
        {"BitBtn6.OnClick", [this] { win->Timer2->SetEnabled(false); }, [this] { win->BitBtn6->OnClick(win->BitBtn6); },
         [this] { return win->Timer2->Enabled(); }},
        {"bbBegin.OnClick", [this] { Open(2); }, [this] { win->bbBegin->OnClick(win->bbBegin); },
         [this] { return FinishAnimation() && win->ScrollBox2->Tag == 1; }},
        {"BitBtn1.OnClick", [this] { win->SearchTimer->SetEnabled(false); },
         [this] { win->BitBtn1->OnClick(win->BitBtn1); },
         [this] { return win->SearchTimer->Enabled() && FinishAnimation() && win->ScrollBox2->Tag == 3; }},
        {"sourceButtonAdd.OnClick",
         [this, tempFolder] {
             // The path edit is read-only, so its text is set from code.
             win->sourceEdit->SetEnabled(true);
             // A folder that exists on any machine.
             win->sourceEdit->SetText(tempFolder());
         },
         [this] { win->sourceButtonAdd->OnClick(win->sourceButtonAdd); },
         [this] { return win->sourceList->ItemCount() == 1; }},
        {"sourceList.OnKeyUp", selectOneSource,
         [this] {
             // Delete, released over the selected folder, should ask before removing it.
             WORD key = VK_DELETE;
             // The key is passed by reference.
             win->sourceList->OnKeyUp(win->sourceList, key, TShiftState());
         },
         askedToRemove},
        {"sourceButtonRemove.OnClick", selectOneSource,
         [this] { win->sourceButtonRemove->OnClick(win->sourceButtonRemove); }, askedToRemove},
        {"cbFName.OnExit", untrimMasks, [this] { win->cbFName->OnExit(win->cbFName); }, trimmedMasks},
        {"cbFName.OnClick", untrimMasks, [this] { win->cbFName->OnClick(win->cbFName); }, trimmedMasks},
        {"cbFName.OnKeyUp", untrimMasks,
         [this] {
             // Enter ends the mask text, and the handler trims it.
             WORD key = VK_RETURN;
             // The key is passed by reference.
             win->cbFName->OnKeyUp(win->cbFName, key, TShiftState());
         },
         trimmedMasks},
        {"EditFSMin.OnKeyDown", [this] { win->EditFSMin->SetText("5"); }, keyDown(win->EditFSMin),
         [this] { return win->EditFSMin->Text() != "5"; }},
        {"EditFSMax.OnKeyDown", [this] { win->EditFSMax->SetText("5"); }, keyDown(win->EditFSMax),
         [this] { return win->EditFSMax->Text() != "5"; }},
        {"EditFSMin.OnKeyPress", [] {}, [] {}, refusesLetter(win->EditFSMin)},
        {"EditFSMax.OnKeyPress", [] {}, [] {}, refusesLetter(win->EditFSMax)},
        {"aniSearch.OnStart", [this] { win->aniSearch2->SetLeft(0); },
         [this] { win->aniSearch->OnStart(win->aniSearch); },
         [this] { return win->aniSearch2->Left() == win->StopSearch->Left() + 10; }},
        {"imcut.OnClick", [] {}, [this] { win->imcut->OnClick(win->imcut); }, [this] { return win->rbCut->Checked(); }},
        {"Panel10.OnClick", [] {}, [this] { win->Panel10->OnClick(win->Panel10); },
         [this] { return win->rbCopy->Checked() && !win->rbCut->Checked(); }},
        {"SettingsLabel.OnClick", [] {}, [this] { win->SettingsLabel->OnClick(win->SettingsLabel); },
         [this] {
             // Right after the click the animation runs towards section 5 (Timer3 on, Tag 5).
             // Because && short-circuits, FinishAnimation only runs once that is true, and
             // ScrollBox2's Tag then shows section 5 open.
             return win->Timer3->Enabled() && win->Timer3->Tag == 5 && FinishAnimation() && win->ScrollBox2->Tag == 5;
         }},
        // The filters.
        {"ScrollBox1.OnMouseWheelDown",
         [this] {
             // The filters must be open for their scroll box to scroll.
             Open(2);
             // From the top, a downward turn can only raise the position.
             win->ScrollBox1->SetVertScrollPosition(0);
         },
         [this] { Wheel(win->ExtList, -WHEEL_DELTA); }, [this] { return win->ScrollBox1->VertScrollPosition() > 0; }},
        {"ScrollBox1.OnMouseWheelUp", [this] { win->ScrollBox1->SetVertScrollPosition(60); },
         [this] { Wheel(win->ExtList, WHEEL_DELTA); }, [this] { return win->ScrollBox1->VertScrollPosition() < 60; }},
        {"ExtList.OnClickCheck",
         [this] {
             // Two extensions, both checked, with the masks for both written in. Then .doc is
             // unchecked, so the handler has an unchecked extension whose mask is still in the
             // text.
             win->ExtList->ClearItems();
             // .doc and .txt.
             for (const char* ext : {".doc", ".txt"}) win->ExtList->AddItem(ext);
             // Both checked.
             win->ExtList->SetChecked(0, true);
             // Checked.
             win->ExtList->SetChecked(1, true);
             // The masks for both, separated by '/'.
             win->cbFName->SetText("*.doc/*.txt");
             // .doc is now unchecked while its mask is still in the text.
             win->ExtList->SetChecked(0, false);
         },
         [this] { win->ExtList->OnClickCheck(win->ExtList); },
         [this] {
             // "*.doc" gone and "*.txt" at position 0, so the text starts with the remaining mask.
             return win->cbFName->Text().find("*.doc") == std::string::npos && win->cbFName->Text().find("*.txt") == 0;
         }},
        {"cbSelAll.OnClick", [this] { ASSERT_FALSE(win->cbSelAll->Checked()); }, [this] { Click(win->cbSelAll); },
         [this] {
             // The extension list from the entry before this one, with both items checked again
             // and the .doc mask back in the text.
             return win->ExtList->Checked(0) && win->ExtList->Checked(1) &&
                    win->cbFName->Text().find("*.doc") != std::string::npos;
         }},
        {"cbTL1.OnChange", [this, listTime] { listTime(win->cbTL1, win->dtp1); },
         [this] { win->cbTL1->OnChange(win->cbTL1); }, [this, listedTime] { return listedTime(win->dtp1); }},
        {"cbTL2.OnChange", [this, listTime] { listTime(win->cbTL2, win->dtp2); },
         [this] { win->cbTL2->OnChange(win->cbTL2); }, [this, listedTime] { return listedTime(win->dtp2); }},
        // Text written into a size field notifies the field's change as typing does.
        {"EditFSMin.OnChange", [this] { win->FMinSize = win->FMaxSize = 0; },
         [this] { win->EditFSMin->SetText("2048"); },
         [this] { return win->minEdit3->Text() == "= 0M 2K 0B" && win->FMinSize == 2048 && win->FMaxSize == 0; }},
        {"EditFSMax.OnChange", [this] { win->FMinSize = win->FMaxSize = 0; },
         [this] { win->EditFSMax->SetText("3072"); },
         [this] { return win->maxEdit3->Text() == "= 0M 3K 0B" && win->FMaxSize == 3072 && win->FMinSize == 0; }},
        {"cbFSMin.OnChange", [this] { win->cbFSMin->SetItemIndex(1); },
         [this] { win->cbFSMin->OnChange(win->cbFSMin); }, [this] { return win->FMinSize == 2048 * 1024; }},
        {"cbFSMax.OnChange", [this] { win->cbFSMax->SetItemIndex(1); },
         [this] { win->cbFSMax->OnChange(win->cbFSMax); }, [this] { return win->FMaxSize == 3072 * 1024; }},
        // The sources and the destination: the trees are asked to show the chosen entry.
        {"sourceList.OnClick",
         [this, recorder] {
             // Only requests from this entry are to count.
             SelectionRequests.clear();
             // The source list's click now sends its request to the recorder.
             SourceBrowseDialog = recorder;
             // Item 0 is the folder added by sourceButtonAdd.
             win->sourceList->SetItemIndex(0);
         },
         [this] { win->sourceList->OnClick(win->sourceList); },
         [this] {
             // Cleared before returning, so nothing later sends to the recorder through this
             // global.
             SourceBrowseDialog = nullptr;
             // Exactly one request, naming the selected folder.
             return SelectionRequests == std::vector<std::string>{win->sourceList->Item(0)};
         }},
        {"cbPath.OnChange",
         [this, recorder] {
             // The text is set before the list is cleared, so any request that setting the text
             // itself sets off is dropped, and only the OnChange call below counts.
             DestBrowseDialog = recorder;
             // The new destination path.
             win->cbPath->SetText("C:\\windows");
             // Cleared after the text change.
             SelectionRequests.clear();
         },
         [this] { win->cbPath->OnChange(win->cbPath); },
         [] {
             // Cleared before returning.
             DestBrowseDialog = nullptr;
             // Exactly one request, for the new path.
             return SelectionRequests == std::vector<std::string>{"C:\\windows"};
         }},
        {"Splitter1.OnMoved",
         [this, &standIn] {
             // Opens the sources so that Panel8 has its laid-out size. A 10 by 10 static child of
             // Panel8 then stands in for the source tree view.
             Open(1);
             // A visible 10 by 10 static control in Panel8.
             standIn = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, win->Panel8->Handle(),
                                       nullptr, GetModuleHandleA(nullptr), nullptr);
             // The splitter's handler works on this window.
             SourceTreeView = standIn;
         },
         [this] { win->Splitter1->OnMoved(win->Splitter1); },
         [this, &standIn] {
             RECT r{};
             // The client size after the splitter's handler ran.
             GetClientRect(standIn, &r);
             // Cleared before returning; the Restore guard destroys the window.
             SourceTreeView = nullptr;
             return r.right == win->Panel8->Width() && r.bottom == win->Panel8->Height();
         }},
        {"BitBtn2.OnClick", [this, &folder] { win->cbPath->SetText(folder.Path()); },
         [this] { win->BitBtn2->OnClick(win->BitBtn2); },
         [&asked] { return asked == std::vector<std::string>{"Input New Folder Name: New Folder"}; }},
        {"BitBtn4.OnClick",
         [this, &asked, &folder] {
             // Drops the dialog recorded by the BitBtn2 entry before it.
             asked.clear();
             // The "Old" subfolder made at the start, which is to be renamed.
             win->cbPath->SetText(folder / "Old");
         },
         [this] { win->BitBtn4->OnClick(win->BitBtn4); },
         [&asked] {
             // The single dialog text must end in ": Old", the last five characters. The size
             // check keeps size() - 5 from wrapping around for a short entry: an 11-character
             // entry gives substr(6).
             return asked.size() == 1 && asked[0].size() > 4 && asked[0].substr(asked[0].size() - 5) == ": Old";
         }},
        // The settings, in a registry of the test's own.
        {"cbStart.OnClick", [this] { Open(5); }, [this] { Click(win->cbStart); },
         [] {
             // The value the start-up setting writes under the current user's Run key. The
             // settings section was opened in arrange so that its check box can take the click.
             return RegistrySandbox::ValueExists(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
                                                 "QuorCopy");
         }},
        {"cbContext.OnClick", [] {}, [this] { Click(win->cbContext); },
         [] { return RegistrySandbox::KeyExists(HKEY_CLASSES_ROOT, "Folder\\shell\\Vandle\\command"); }},
        {"cbMonitorClipboard.OnClick", [] {}, [this] { Click(win->cbMonitorClipboard); },
         [] { return RegistrySandbox::ValueExists(HKEY_CURRENT_USER, "SOFTWARE\\QuorVandle", "MonitorClipboard"); }},
        // The links of the "About" page and the help.
        // With a help file beside the program, as the help link then opens it and not the web page.
        {"Label8.OnClick",
         [&opened, helpFile] {
             // The help file exists while the link is clicked, so this shows the link opens its
             // own text either way.
             opened.clear();
             // Writes the help file.
             test_support::WriteBytes(helpFile, "help");
         },
         [this] { win->Label8->OnClick(win->Label8); },
         [this, &opened, helpFile] {
             // The file is removed again before the result is returned.
             DeleteFileA(helpFile.c_str());
             // The link's own caption is the only target opened.
             return opened == std::vector<std::string>{win->Label8->Caption()};
         }},
        {"Label9.OnClick", [&opened] { opened.clear(); }, [this] { win->Label9->OnClick(win->Label9); },
         [&opened] { return opened.size() == 1 && opened[0].rfind("mailto:", 0) == 0; }},
        {"Label11.OnClick",
         [&opened, helpFile] {
             // With a help file present, the help link must open that file.
             opened.clear();
             // Writes the help file.
             test_support::WriteBytes(helpFile, "help");
         },
         [this] { win->Label11->OnClick(win->Label11); },
         [&opened, helpFile] {
             // The file is removed again before the result is returned.
             DeleteFileA(helpFile.c_str());
             // The help file is the only target opened.
             return opened == std::vector<std::string>{helpFile};
         }},
        // The tray icon's click brings the hidden window back; a shown window puts the icon into the
        // notification area.
        {"TrayIcon1.OnMouseDown", [this] { win->Hide(); },
         [this] { win->TrayIcon1->OnMouseDown(win->TrayIcon1, mbLeft, TShiftState(), 0, 0); },
         [this] { return IsWindowVisible(win->Handle()) != FALSE; }},
        {"OnShow",
         [this, &iconAdds] {
             // The icon is hidden and the count reset, so OnShow has to add the icon exactly once.
             win->TrayIcon1->SetVisible(false);
             // The count starts at zero.
             iconAdds = 0;
         },
         [w, this] { win->OnShow(w); }, [&iconAdds] { return iconAdds == 1; }},
        // The progress page's tabs are filled with the section's colour as the page control paints,
        // even when the page control has a colour of its own (which tabs drawn without the handler take).
        {"PageControl1.OnDrawTab",
         [this] {
             // The progress section has to be open for its page control to paint.
             Open(4);
             // A colour of its own, which tabs painted without the handler would take.
             win->PageControl1->SetColor(clRed);
         },
         [this] { RedrawWindow(win->PageControl1->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); },
         [this] {
             // Reads one pixel inside tab 0 and compares it with the parent's colour.
             const bool filled = TabFilledWith(win->PageControl1, win->PageControl1->Parent()->Color());
             // Back to the parent's colour, so later entries see the page control as the form
             // stores it.
             win->PageControl1->SetParentColor(true);
             // The result of the pixel check.
             return filled;
         }},
        {"bbCancel.OnClick", [this] { win->pExists->SetVisible(true); },
         [this] { win->bbCancel->OnClick(win->bbCancel); },
         [this] { return !win->pExists->Visible() && win->Memo1->Text().find("**Report**") != std::string::npos; }},
        // The creation handler again: the hint timing, the trees' timers.
        {"OnCreate", [] { Application->HintPause = 0; }, [w, this] { win->OnCreate(w); },
         [this] { return Application->HintPause == 100 && win->Timer1->Enabled() && win->Timer2->Enabled(); }},
        // Last: closing stops whatever runs and leaves the window closing.
        {"OnClose", [this] { win->SysClipTimer->SetEnabled(true); },
         [w, this] {
             // caHide is the starting value; the handler receives it by reference.
             TCloseAction action = caHide;
             // The form's close event, with the form as Sender.
             win->OnClose(w, action);
         },
         [this] { return win->FClosing && win->FAbort && !win->SysClipTimer->Enabled(); }},
    };
    // Two entries per section, built in a loop rather than written out.
    std::vector<Binding> titles;
    // Sections 0 to 5.
    for (int i = 0; i < 6; ++i) {
        // A click on a title opens its section; the pointer over another title colours it and its icons.
        titles.push_back({"FSectionLabels[" + std::to_string(i) + "].OnClick", [] {},
                          [this, i] { win->FSectionLabels[i]->OnClick(win->FSectionLabels[i]); },
                          [this, i] { return FinishAnimation() && win->ScrollBox2->Tag == i; }});
        // The title after the open one, wrapping round: for i = 5 the hovered title is section
        // 0's. Opening section i first makes sure the hovered title is not the open section's,
        // which shows no hover colour.
        const int other = (i + 1) % 6;
        // Opens section i, then hovers over the other section's title.
        titles.push_back({"FSectionLabels[" + std::to_string(other) + "].OnMouseMove", [this, i] { Open(i); },
                          [this, other] {
                              // The title after the open one.
                              TLabel* title = win->FSectionLabels[other];
                              // A move at (1, 1), inside the title.
                              title->OnMouseMove(title, TShiftState(), 1, 1);
                          },
                          [this, other] {
                              // The hovered title.
                              TLabel* title = win->FSectionLabels[other];
                              // The title's colour must differ from its panel's, and its icon
                              // panel must take the same colour.
                              return title->Color() != title->Parent()->Color() &&
                                     win->FSectionIcons[other]->Color() == title->Color();
                          }});
    }
    // A copy of the fixed table, so the title entries can be inserted.
    std::vector<Binding> all = bindings;
    // The twelve title entries go in right after the first entry (OnResize), so they run before
    // the rest.
    all.insert(all.begin() + 1, titles.begin(), titles.end());
    // Arrange, fire and check, one entry after another.
    for (const Binding& binding : all) {
        // Failures are reported under the entry's name.
        SCOPED_TRACE(binding.event);
        // Sets the state for this entry.
        binding.arrange();
        // An ASSERT inside an arrange step, such as Open's or selectOneSource's, only leaves that
        // lambda. Stopping here keeps later entries from running on a broken state; the Restore
        // guard still resets the hooks.
        if (HasFatalFailure()) return;
        // Only the firing is guarded.
        try {
            // Fires the event.
            binding.fire();
        } catch (const std::bad_function_call&) {
            // An empty event member was called.
            ADD_FAILURE() << binding.event << " is bound to no handler";
            // The check and the timer resets are skipped for that entry.
            continue;
        }
        // Checks the handler's effect.
        EXPECT_TRUE(binding.acted()) << binding.event << " did not reach its handler";
        // No browse dialog and no search from here: their loops would not return.
        win->Timer1->SetEnabled(false);
        // Entries such as BitBtn3, BitBtn6 and OnCreate switch these timers on; they are switched
        // off again after every entry.
        win->Timer2->SetEnabled(false);
        // The BitBtn1 entry starts the search timer, which is switched off here as well.
        win->SearchTimer->SetEnabled(false);
    }
}

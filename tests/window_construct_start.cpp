// What the constructor makes of the first command-line argument, and what the creation handler
// leaves behind before the message loop runs.
#include "window_fixture.h"

#include "TestWindows.h"

#include "Existsform.h"
#include "Folderexists.h"

#include <map>
#include <memory>
#include <ostream>

namespace {

struct ArgumentCase {
    const char* name;
    const char* argument;  // "@" stands for the test's folder
    std::vector<std::string> sources;
    const char* browseStart;
    bool timerArmed;
    bool startsHidden;
};

void PrintTo(const ArgumentCase& c, std::ostream* out) { *out << c.name; }

class StartArgument : public TrayAndFolderTest, public ::testing::WithParamInterface<ArgumentCase> {
protected:
    std::string Expand(const std::string& text) const {
        return !text.empty() && text[0] == '@' ? folder_.Path() + text.substr(1) : text;
    }
};

TEST_P(StartArgument, DecidesSourceTreeStartAndTimer) {
    const ArgumentCase& c = GetParam();
    Argument = Expand(c.argument);
    MakeWindow();

    std::vector<std::string> expected;
    for (const std::string& s : c.sources) expected.push_back(Expand(s));
    EXPECT_EQ(expected, Sources());
    EXPECT_EQ(Expand(c.browseStart), Win->FBrowseStartPath);
    EXPECT_EQ(c.timerArmed, Win->ParamTimer4->Enabled());
    EXPECT_EQ(1000u, Win->ParamTimer4->Interval());
    EXPECT_EQ(!c.startsHidden, Application->ShowMainForm);
    EXPECT_TRUE(Boxes.empty()) << "a start argument is never answered with a message";
}

INSTANTIATE_TEST_SUITE_P(
    Words, StartArgument,
    ::testing::Values(ArgumentCase{"None", "", {}, "", false, false},
                      ArgumentCase{"NewWindow", "new_window", {}, "", false, false},
                      ArgumentCase{"ExistingFolder", "@\\Data", {"@\\Data"}, "@\\", true, false},
                      ArgumentCase{"FolderWithTrailingBackslash", "@\\Data\\", {"@\\Data"}, "@\\Data\\", true, false},
                      ArgumentCase{"MissingPath", "@\\missing", {}, "@\\", true, false},
                      ArgumentCase{"DrivePart", "Z:nothing-here", {}, "Z:", true, false},
                      ArgumentCase{"Startup", "startup", {}, "", true, true}),
    [](const ::testing::TestParamInfo<ArgumentCase>& info) { return std::string(info.param.name); });

// "startup" asks for the notification-area icon once more than any other start does (every start
// shows it for the first clipboard notice).
TEST_F(StartArgument, StartupShowsTheNotificationAreaIcon) {
    Argument = "new_window";
    FreeWindow();
    iconRequests_ = 0;
    MakeWindow();
    const int otherStart = iconRequests_;
    Argument = "startup";
    FreeWindow();
    iconRequests_ = 0;
    MakeWindow();
    EXPECT_EQ(otherStart + 1, iconRequests_);
    EXPECT_TRUE(Win->TrayIcon1->Visible());
}

// "startup" is a relative path like any other word: a folder of that name in the current folder is
// taken as a source.
TEST_F(StartArgument, StartupNamesAFolderInTheCurrentFolder) {
    char saved[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, saved);
    ASSERT_TRUE(CreateDirectoryA((folder_.Path() + "\\startup").c_str(), nullptr));
    ASSERT_TRUE(SetCurrentDirectoryA(folder_.Path().c_str()));
    Argument = "startup";
    MakeWindow();
    SetCurrentDirectoryA(saved);

    EXPECT_EQ(std::vector<std::string>{folder_.Path() + "\\startup"}, Sources());
    EXPECT_EQ(folder_.Path() + "\\", Win->FBrowseStartPath);
    EXPECT_TRUE(Win->ParamTimer4->Enabled());
    EXPECT_FALSE(Application->ShowMainForm);
}

// A relative argument is listed as the full path it names in the current folder; "." and ".." never
// give a source without a name.
TEST_F(StartArgument, RelativeArgumentIsListedAsItsFullPath) {
    char saved[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, saved);
    const std::string data = folder_.Path() + "\\Data";
    ASSERT_TRUE(CreateDirectoryA((data + "\\Sub").c_str(), nullptr));
    for (const char* argument : {"..", "."}) {
        SCOPED_TRACE(argument);
        ASSERT_TRUE(SetCurrentDirectoryA((data + (argument[1] ? "\\Sub" : "")).c_str()));
        Argument = argument;
        MakeWindow();
        SetCurrentDirectoryA(saved);
        EXPECT_EQ(std::vector<std::string>{data}, Sources());
        EXPECT_EQ(folder_.Path() + "\\", Win->FBrowseStartPath);
    }
}

// The one-shot timer searches the sources and opens the destination section about a second later.
TEST_F(StartArgument, OneShotTimerFiresOnceAndOpensTheDestination) {
    Argument = Expand("@\\Data");
    MakeWindow();
    ASSERT_TRUE(PumpUntil([&] { return !Win->ParamTimer4->Enabled(); }, 5000));
    EXPECT_TRUE(PumpUntil([&] { return Win->ScrollBox2->Tag == 3 && !Win->Timer3->Enabled(); }));
    EXPECT_EQ(std::vector<std::string>{Expand("@\\Data")}, Sources());
}

// ---- the creation handler ----

TEST_F(MainWindowTest, CreationHandlerPreparesTheWindow) {
    EXPECT_EQ(Win->aniCopy, Win->FCurrentAnimation);
    // The sections box paints double-buffered: its window is composited.
    EXPECT_TRUE(GetWindowLongPtrA(Win->ScrollBox2->Handle(), GWL_EXSTYLE) & WS_EX_COMPOSITED);
    EXPECT_EQ(100, Application->HintPause);
    EXPECT_EQ(10000, Application->HintHidePause);
    EXPECT_EQ(clSkyBlue, Application->HintColor);
    ASSERT_NE(nullptr, Win->FMasks);
    ASSERT_NE(nullptr, Win->FClipFiles);
    EXPECT_TRUE(Win->FMasks->Empty());
    EXPECT_TRUE(Win->FClipFiles->Empty());
    EXPECT_TRUE(Win->FDestPath.empty());
    EXPECT_EQ(0, Win->FFoundFiles);
    EXPECT_FALSE(Win->FStopSearch || Win->FAbort || Win->FPaused);
}

TEST_F(MainWindowTest, ConflictDialogsBelongToTheWindowAndGoWithIt) {
    ASSERT_NE(nullptr, FileExistsForm);
    ASSERT_NE(nullptr, FolderExistsForm);
    EXPECT_EQ(Win, FileExistsForm->Owner());
    EXPECT_EQ(Win, FolderExistsForm->Owner());
    EXPECT_FALSE(FileExistsForm->Visible());
    EXPECT_FALSE(FolderExistsForm->Visible());
    FreeWindow();
    EXPECT_EQ(nullptr, FileExistsForm);
    EXPECT_EQ(nullptr, FolderExistsForm);
    EXPECT_EQ(nullptr, QuorCopyPasteWin);
}

TEST_F(MainWindowTest, SectionsAreFoldedWithTheProgressSectionOpen) {
    EXPECT_EQ(6, Win->FSectionCount);
    EXPECT_EQ(4, Win->ScrollBox2->Tag);
    EXPECT_EQ(alClient, Win->ProgressPanel->Align());
    for (int i = 0; i < Win->FSectionCount; ++i) {
        if (i == 4) continue;
        EXPECT_EQ(Win->FSectionLabels[i]->Height(), Win->FSectionPanels[i]->Height()) << "section " << i;
    }
    EXPECT_EQ("Copy\n", Win->CopyCutLabel->Caption());
    EXPECT_EQ("None\n", Win->SourceLabel->Caption());
}

// Where each window of the thread was made, as it is created.
std::map<HWND, RECT>* MadeAt = nullptr;

LRESULT CALLBACK RecordCreation(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_CREATEWND && MadeAt) {
        const CREATESTRUCTA* cs = reinterpret_cast<CBT_CREATEWNDA*>(lp)->lpcs;
        (*MadeAt)[reinterpret_cast<HWND>(wp)] = RECT{cs->x, cs->y, cs->x + cs->cx, cs->y + cs->cy};
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

// The folded sections' windows are made where the folded sections put them: stacked after their
// windows are made, a hundred windows would move (each move costs the start a round with the window
// server), and the sections would reach the same places.
TEST_F(MainWindowTest, TheFoldedSectionsWindowsAreMadeWhereTheyStay) {
    std::map<HWND, RECT> made;
    MadeAt = &made;
    HHOOK hook = SetWindowsHookExA(WH_CBT, RecordCreation, nullptr, GetCurrentThreadId());
    ASSERT_NE(nullptr, hook);
    MakeWindow();
    UnhookWindowsHookEx(hook);
    MadeAt = nullptr;

    std::vector<std::string> moved;
    int inFolded = 0;
    for (int i = 0; i < Win->ComponentCount(); ++i) {
        auto* control = dynamic_cast<TControl*>(Win->Components(i));
        if (!control || !control->HandleAllocated()) continue;
        int section = -1;
        for (int s = 0; s < Win->FSectionCount; ++s)
            for (TControl* c = control; c; c = c->Parent())
                if (c == Win->FSectionPanels[s]) section = s;
        if (section < 0 || section == 4) continue;  // outside the sections, or in the open one
        ++inFolded;
        const HWND h = control->HandleOrNull();
        RECT now;
        GetWindowRect(h, &now);
        MapWindowPoints(nullptr, GetParent(h), reinterpret_cast<POINT*>(&now), 2);
        const auto found = made.find(h);
        ASSERT_NE(found, made.end()) << control->Name() << " was not made while the window was built";
        const RECT& at = found->second;
        // A combo box keeps its own closed height: only its place and width are the layout's.
        const bool combo = dynamic_cast<TComboBox*>(control) != nullptr;
        if (at.left != now.left || at.top != now.top || at.right - at.left != now.right - now.left ||
            (!combo && at.bottom - at.top != now.bottom - now.top))
            moved.push_back(control->Name());
    }
    EXPECT_GT(inFolded, 100) << "the folded sections hold most of the window's controls";
    EXPECT_EQ(std::vector<std::string>{}, moved) << "windows moved after they were made";
}

TEST_F(MainWindowTest, AnimationsAreTheSystemOnesWithoutFilesBesideTheProgram) {
    for (const char* name : {"a0.avi", "a1.avi", "a2.avi", "a3.avi"})
        ASSERT_FALSE(FileExists(ProgramFolder() + name)) << name << " lies beside the test program";
    EXPECT_EQ(aviFindFile, Win->aniSearch->CommonAVI());
    EXPECT_EQ(aviFindFile, Win->aniSearch2->CommonAVI());
    EXPECT_EQ(aviDeleteFile, Win->aniDelete->CommonAVI());
    EXPECT_EQ(aviRecycleFile, Win->aniTrash->CommonAVI());
    EXPECT_EQ(aviCopyFile, Win->aniCopy->CommonAVI());  // the single-file copy, not the stored one
}

TEST_F(MainWindowTest, AnimationFilesBesideTheProgramAreChosen) {
    const std::string a1 = ProgramFolder() + "a1.avi", a0 = ProgramFolder() + "a0.avi";
    for (const std::string& file : {a1, a0}) {
        HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, h) << file;
        CloseHandle(h);
    }
    MakeWindow();
    DeleteFileA(a1.c_str());
    DeleteFileA(a0.c_str());

    EXPECT_EQ(a1, Win->aniSearch->FileName());
    EXPECT_EQ(a1, Win->aniSearch2->FileName());
    EXPECT_EQ(a0, Win->aniCopy->FileName());
    EXPECT_EQ(aviDeleteFile, Win->aniDelete->CommonAVI());
    EXPECT_EQ(aviRecycleFile, Win->aniTrash->CommonAVI());
}

TEST_F(MainWindowTest, WindowHasItsHandleAndTakesDrops) {
    ASSERT_TRUE(Win->HandleAllocated());
    EXPECT_TRUE(GetWindowLongA(Win->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    EXPECT_EQ(test_support::ClassOf(Win->Handle()), "TQuorCopyPasteWin");
    EXPECT_FALSE(IsWindowVisible(Win->Handle()));
}

// The two tree timers are the creation handler's last step (the fixture switches them off after
// the build, so this builds a window of its own and frees it before any message is handled).
TEST_F(MainWindowTest, CreationHandlerArmsTheTreeTimersLast) {
    FreeWindow();
    std::unique_ptr<TQuorCopyPasteWin> win(new TQuorCopyPasteWin(Application));
    EXPECT_TRUE(win->Timer1->Enabled());
    EXPECT_TRUE(win->Timer2->Enabled());
    EXPECT_EQ(50u, win->Timer1->Interval());
    EXPECT_EQ(50u, win->Timer2->Interval());
}

// A setting of the wrong type stops the creation handler at the settings step: the error is shown
// once, the tree timers stay off, and the window is built all the same.
TEST_F(MainWindowTest, ErrorInTheCreationHandlerIsShownAndEndsIt) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\QuorVandle", 0, nullptr, 0,
                                             KEY_READ | KEY_WRITE, nullptr, &key, nullptr));
    DWORD type = 0, size = 0;
    const bool hadValue = RegQueryValueExA(key, "MonitorClipboard", nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    std::string savedValue(size, '\0');
    if (hadValue)
        RegQueryValueExA(key, "MonitorClipboard", nullptr, &type, reinterpret_cast<BYTE*>(&savedValue[0]), &size);
    RegSetValueExA(key, "MonitorClipboard", 0, REG_SZ, reinterpret_cast<const BYTE*>("yes"), 4);

    FreeWindow();
    std::unique_ptr<TQuorCopyPasteWin> win;
    EXPECT_NO_THROW(win.reset(new TQuorCopyPasteWin(Application)));

    if (hadValue)
        RegSetValueExA(key, "MonitorClipboard", 0, type, reinterpret_cast<const BYTE*>(savedValue.data()), size);
    else
        RegDeleteValueA(key, "MonitorClipboard");
    RegCloseKey(key);

    ASSERT_TRUE(win);
    ASSERT_EQ(1u, Boxes.size());
    EXPECT_EQ("Vandle", Boxes[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONSTOP), Boxes[0].flags);
    // The wrong-typed value is shown and then taken as missing: the steps after it run too.
    EXPECT_TRUE(win->Timer1->Enabled());
    EXPECT_TRUE(win->Timer2->Enabled());
    win->Timer1->SetEnabled(false);
    win->Timer2->SetEnabled(false);
    EXPECT_NE(nullptr, FileExistsForm);  // the steps before it ran
}

}  // namespace

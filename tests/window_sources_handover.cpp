// The hand-over receiver, driven in-process: WM_COPYDATA sent to a window under test as a second
// start would send it.
#include "window_search_fixture.h"

namespace {

// The notification area is not under test here: every icon request succeeds.
class HandOverTest : public TrayAndFolderTest {
protected:
    void SetUp() override {
        TrayAndFolderTest::SetUp();
        if (HasFatalFailure()) return;
        CreateDirectoryA(Path("\\Data\\Sub").c_str(), nullptr);
        CreateDirectoryA(Path("\\Other").c_str(), nullptr);
        ASSERT_FALSE(IsWindowVisible(Win->Handle()));
        iconRequests_ = 0;  // the build has shown the icon for the first clipboard notice
    }

    std::string Path(const char* part) const { return folder_.Path() + part; }

    LRESULT Send(const std::string& bytes, ULONG_PTR id = 12) { return SendBytes(bytes.data(), bytes.size(), id); }
    LRESULT SendBytes(const char* bytes, size_t count, ULONG_PTR id = 12) {
        COPYDATASTRUCT data{};
        data.dwData = id;
        data.cbData = static_cast<DWORD>(count);
        data.lpData = const_cast<char*>(bytes);
        return SendMessageA(Win->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    }

    bool TopMost() const { return (GetWindowLongA(Win->HandleOrNull(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }
    bool Shown() const { return IsWindowVisible(Win->HandleOrNull()) != FALSE; }
    // The nearest window above the main window in the window order that is not one of its own
    // (a window it owns always lies above it).
    HWND WindowAbove() const {
        for (HWND w = GetWindow(Win->HandleOrNull(), GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV))
            if (GetAncestor(w, GA_ROOTOWNER) != Win->HandleOrNull()) return w;
        return nullptr;
    }

    // Every hand-over that is taken ends the same way: the icon is asked for, the window shows,
    // top-most, above every other window and in the foreground.
    void ExpectWindowBroughtForward() {
        EXPECT_GT(iconRequests_, 0) << "the notification-area icon was not shown";
        EXPECT_TRUE(Shown());
        EXPECT_TRUE(TopMost());
        EXPECT_EQ(nullptr, WindowAbove()) << "a window lies above it";
        EXPECT_EQ(Win->HandleOrNull(), GetForegroundWindow());
    }
};

// A window of another kind, shown where the user would meet it.
class OtherWindow {
public:
    explicit OtherWindow(bool topMost) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "HandOverTestOtherWindow";
        RegisterClassA(&wc);  // fails harmlessly when already registered
        window_ = CreateWindowExA(topMost ? WS_EX_TOPMOST : 0, wc.lpszClassName, "other", WS_POPUP | WS_VISIBLE, 0, 0,
                                  200, 200, nullptr, nullptr, wc.hInstance, nullptr);
    }
    ~OtherWindow() { DestroyWindow(window_); }
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;
    HWND Handle() const { return window_; }

private:
    HWND window_ = nullptr;
};

TEST_F(HandOverTest, NewFolderJoinsTheListStartsTheSearchAndOpensTheDestination) {
    EXPECT_EQ(0, Send(Path("\\Data")));
    EXPECT_EQ(std::vector<std::string>{Path("\\Data")}, Sources());
    EXPECT_TRUE(Win->SearchTimer->Enabled());
    EXPECT_FALSE(Win->pExists->Visible());
    ExpectWindowBroughtForward();
    EXPECT_TRUE(PumpUntil([&] { return Win->ScrollBox2->Tag == 3 && !Win->Timer3->Enabled(); }));
}

TEST_F(HandOverTest, OnlyTheCountedBytesAreTaken) {
    const std::string path = Path("\\Data");
    const std::string bytes = path + "\\Sub-and-more";  // no terminating zero is counted
    SendBytes(bytes.data(), path.size());
    EXPECT_EQ(std::vector<std::string>{path}, Sources());
}

struct RefusedCase {
    const char* name;
    const char* text;  // "@" stands for the test's folder
};

class RefusedHandOver : public HandOverTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedHandOver, ShowsTheNoticeAndChangesNothing) {
    Win->sourceList->AddItem(Path("\\Data"));
    std::string text = GetParam().text;
    if (!text.empty() && text[0] == '@') text = folder_.Path() + text.substr(1);

    Send(text);

    EXPECT_EQ(std::vector<std::string>{Path("\\Data")}, Sources());
    EXPECT_TRUE(Win->pExists->Visible());
    EXPECT_FALSE(Win->SearchTimer->Enabled());
    EXPECT_TRUE(Boxes.empty());
    ExpectWindowBroughtForward();
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RefusedHandOver,
    ::testing::Values(RefusedCase{"PathBelowAListedFolder", "@\\Data\\Sub"}, RefusedCase{"ListedPath", "@\\Data"},
                      RefusedCase{"NothingOfThatName", "@\\missing"}, RefusedCase{"StartupWord", "startup"},
                      RefusedCase{"NewWindowWord", "new_window"}, RefusedCase{"ShowWordInOtherCase", "ShowQuorCopyWin"},
                      RefusedCase{"EmptyText", ""}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(HandOverTest, ShowWordOnlyShowsTheWindow) {
    Win->sourceList->AddItem(Path("\\Data"));
    Send("showquorcopywin");
    EXPECT_EQ(std::vector<std::string>{Path("\\Data")}, Sources());
    EXPECT_FALSE(Win->pExists->Visible());
    EXPECT_FALSE(Win->SearchTimer->Enabled());
    ExpectWindowBroughtForward();
}

TEST_F(HandOverTest, DuringARunThePathIsDroppedAndTheWindowComesForward) {
    Win->bbPause->SetVisible(true);
    Send(Path("\\Other"));
    EXPECT_TRUE(Sources().empty());
    EXPECT_FALSE(Win->pExists->Visible());
    EXPECT_FALSE(Win->SearchTimer->Enabled());
    ExpectWindowBroughtForward();
}

TEST_F(HandOverTest, TwoHandOversAreEachTaken) {
    Send(Path("\\Data"));
    Send(Path("\\Other"));
    EXPECT_EQ((std::vector<std::string>{Path("\\Data"), Path("\\Other")}), Sources());
    EXPECT_FALSE(Win->pExists->Visible());
}

// A window that is already top-most and shown still comes back above, and in front of, a window that
// has come over it since, whether that one is top-most itself or only in the foreground.
TEST_F(HandOverTest, AWindowThatCameOverItIsPassedAgain) {
    Send(Path("\\Data"));
    ExpectWindowBroughtForward();
    struct Case {
        const char* name;
        bool topMost;
        const char* text;
    };
    for (const Case& c : {Case{"top-most, show word", true, "showquorcopywin"},
                          Case{"top-most, new folder", true, "\\Other"},
                          Case{"in the foreground only, show word", false, "showquorcopywin"}}) {
        SCOPED_TRACE(c.name);
        OtherWindow other(c.topMost);
        ASSERT_TRUE(other.Handle());
        SetWindowPos(other.Handle(), c.topMost ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetForegroundWindow(other.Handle());
        ASSERT_NE(Win->HandleOrNull(), GetForegroundWindow());
        if (c.topMost) {
            ASSERT_EQ(other.Handle(), WindowAbove());
        }

        Send(c.text[0] == '\\' ? Path(c.text) : std::string(c.text));
        ExpectWindowBroughtForward();
    }
    EXPECT_EQ((std::vector<std::string>{Path("\\Data"), Path("\\Other")}), Sources());
}

// A hand-over that arrives while the search runs (inside its pump): the running search stops, the
// window comes forward, and a fresh search over both sources leaves the window as a search alone
// does: the destination section open without a frame, the same titles and the whole count.
TEST_F(HandOverTest, DuringASearchTheNewSourceRestartsItAndTheWindowEndsAsAfterOneSearch) {
    for (const char* file : {"\\Data\\a.txt", "\\Data\\Sub\\b.log", "\\Other\\c.txt"})
        ASSERT_TRUE(test_support::WriteBytes(Path(file), "abc"));
    Send(Path("\\Data"));
    search_test::InNextPump during([&] {
        Send(Path("\\Other"));
        ExpectWindowBroughtForward();
        // The tick that the new source asked for, as it comes inside the walk's pump.
        Win->SearchTimerTimer(Win->SearchTimer);
    });
    Win->SearchTimerTimer(Win->SearchTimer);
    ASSERT_TRUE(during.Ran());
    EXPECT_TRUE(Win->FStopSearch) << "the first search was not stopped";

    ASSERT_TRUE(PumpUntil([&] { return !Win->StopSearch->Enabled() && !Win->SearchTimer->Enabled(); }));
    EXPECT_FALSE(Win->FStopSearch);
    EXPECT_EQ(3, Win->FFoundFiles);
    EXPECT_EQ(9, Win->FFoundBytes);
    EXPECT_EQ("Searching... ( 3 files are found )\n", Win->ProgressLabel->Caption());
    EXPECT_EQ(3, Win->ScrollBox2->Tag);
    EXPECT_FALSE(Win->Timer3->Enabled());
    for (TPanel* strip : {Win->pr0, Win->pr1, Win->pr2, Win->pr3}) EXPECT_FALSE(strip->Visible()) << strip->Name();
    EXPECT_EQ("Select the destination folder\n", Win->ToLabel->Caption());
    EXPECT_EQ("Following folders and files:\n" + Path("\\Data") + "\n" + Path("\\Other") + "\n",
              Win->SourceLabel->Caption());
    EXPECT_EQ("Files should meet following rules:\nFile name must match *.*;\nAny extension name;"
              "\nAny modification time;\nAny size;",
              Win->NameFilterLabel->Caption());
    ExpectWindowBroughtForward();
}

// The folder handed over is listed ahead of the search it asks for: that listing is what the search
// counts, and its thread goes with the search, or at once when the path is refused.
TEST_F(HandOverTest, AListingStartedAheadGoesWithItsSearchOrAtOnceWithARefusal) {
    for (const char* file : {"\\Data\\a.txt", "\\Data\\Sub\\b.log"})
        ASSERT_TRUE(test_support::WriteBytes(Path(file), "abcd"));
    const int before = test_support::ThreadsOfThisProcess();
    ASSERT_GT(before, 0);

    Send(Path("\\Data"));
    ASSERT_TRUE(PumpUntil([&] { return !Win->StopSearch->Enabled() && !Win->SearchTimer->Enabled(); }));
    EXPECT_EQ(2, Win->FFoundFiles);
    EXPECT_EQ(8, Win->FFoundBytes);
    EXPECT_EQ(before, test_support::ThreadsOfThisProcess()) << "a lister outlived the search";

    // Covered by the listed folder, and a text that names nothing: refused, and nothing is listed.
    for (const std::string& refused : {Path("\\Data\\Sub"), Path("\\Data\\nothing here")}) {
        Send(refused);
        EXPECT_TRUE(Win->pExists->Visible()) << refused;
        EXPECT_FALSE(Win->SearchTimer->Enabled()) << refused;
        EXPECT_EQ(before, test_support::ThreadsOfThisProcess()) << refused;
        ExpectWindowBroughtForward();
    }
}

// Messages that are not a hand-over of ours are left alone: the window stays as it is.
TEST_F(HandOverTest, OtherDataIdentifierIsLeftAlone) {
    for (ULONG_PTR id : {ULONG_PTR(0), ULONG_PTR(11), ULONG_PTR(13)}) {
        EXPECT_EQ(0, Send(Path("\\Data"), id));
        EXPECT_EQ(0, Send("showquorcopywin", id));
    }
    EXPECT_TRUE(Sources().empty());
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(TopMost());
    EXPECT_EQ(0, iconRequests_);
    EXPECT_FALSE(Win->SearchTimer->Enabled());
}

TEST_F(HandOverTest, DataOfMoreThan32767BytesIsLeftAlone) {
    std::string big(32768, 'x');
    Send(big);
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(Win->pExists->Visible());

    big.pop_back();  // 32,767 bytes are taken (and refused as a path)
    Send(big);
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(Win->pExists->Visible());
}

TEST_F(HandOverTest, NullDataWithACountIsLeftAlone) {
    SendBytes(nullptr, 10);
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(Win->pExists->Visible());
}

// A sender that counts a terminating zero (or sends more after it): the text ends at the first zero
// byte, so the same folder is not listed twice and the show word stays the show word.
TEST_F(HandOverTest, TheTextEndsAtItsFirstZeroByte) {
    const std::string data = Path("\\Data");
    Send(data);
    Send(data + std::string(1, '\0'));
    EXPECT_EQ(std::vector<std::string>{data}, Sources());
    EXPECT_TRUE(Win->pExists->Visible()) << "the same folder again is refused";

    Win->pExists->SetVisible(false);
    Send(data + std::string(1, '\0') + "\\Sub");
    EXPECT_EQ(std::vector<std::string>{data}, Sources());

    Win->pExists->SetVisible(false);
    Win->SearchTimer->SetEnabled(false);
    Send(std::string("showquorcopywin") + '\0');
    EXPECT_FALSE(Win->pExists->Visible());
    EXPECT_FALSE(Win->SearchTimer->Enabled());
    EXPECT_EQ(std::vector<std::string>{data}, Sources());
}

// A relative text is made a full path before it is offered: ".." and "." name folders, never a
// source without a name.
TEST_F(HandOverTest, RelativeTextsBecomeFullPaths) {
    char saved[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, saved);
    ASSERT_TRUE(SetCurrentDirectoryA(Path("\\Data\\Sub").c_str()));
    Send("..");
    Send(".");
    Send("..\\..\\Other\\");
    SetCurrentDirectoryA(saved);
    EXPECT_EQ((std::vector<std::string>{Path("\\Data"), Path("\\Other")}), Sources());
    EXPECT_TRUE(Win->pExists->Visible()) << "\".\" lies inside the listed folder";
}

}  // namespace

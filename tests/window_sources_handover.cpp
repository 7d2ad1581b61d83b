// The hand-over receiver, driven in-process: WM_COPYDATA sent to a window under test as a second
// start would send it.
#include "window_fixture.h"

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

    // Every hand-over that is taken ends the same way: the icon is asked for, the window shows,
    // top-most.
    void ExpectWindowBroughtForward() {
        EXPECT_GT(iconRequests_, 0) << "the notification-area icon was not shown";
        EXPECT_TRUE(Shown());
        EXPECT_TRUE(TopMost());
    }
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

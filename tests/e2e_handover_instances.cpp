// End-to-end: one instance per desktop. A second start of quorcopy.exe hands its argument to the
// running window and ends; the running window's source list and notice are read from outside.
#include "Controls.h"
#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace e2e;
using namespace test_support;

class HandOver : public NoInstanceAround {
protected:
    // Starts the first instance and waits until its window exists and its message loop waits.
    HWND StartFirst(const std::string& arguments) {
        std::string error;
        first_ = Process::Start(QuorCopyExe(), arguments, error);
        EXPECT_TRUE(first_) << error;
        if (!first_) return nullptr;
        HWND window = WaitForTopLevelWindow(kMainWindowClass, first_.Id(), kStartTimeoutMs);
        EXPECT_NE(nullptr, window) << "no main window within " << kStartTimeoutMs << " ms";
        if (window) WaitForInputIdle(first_.Handle(), kStartTimeoutMs);
        return window;
    }

    // Starts a second instance (in `folder`, when given), which must end with 0 and leave the first
    // one the only window.
    void StartSecond(const std::string& arguments, const std::string& folder = std::string()) {
        std::string error;
        Process second = Process::Start(QuorCopyExe(), arguments, error, folder);
        ASSERT_TRUE(second) << error;
        DWORD exitCode = 0xDEAD;
        ASSERT_TRUE(second.WaitForExit(kExitTimeoutMs, exitCode)) << "the second start did not end";
        EXPECT_EQ(0u, exitCode);
        const std::vector<HWND> windows = TopLevelWindows(kMainWindowClass);
        ASSERT_EQ(1u, windows.size()) << "the second start opened a window of its own";
        EXPECT_TRUE(first_.Running());
    }

    static HWND Part(HWND window, const char* name) { return FindWindowByComponentName(window, name); }

    static std::vector<std::string> Sources(HWND window) {
        std::vector<std::string> entries;
        HWND list = Part(window, "sourceList");
        if (!list) {
            ADD_FAILURE() << "no window named sourceList";
            return entries;
        }
        // The text comes across processes as the system marshals it: asked for in UTF-16, then
        // turned back into the system's code page.
        const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            const int length = static_cast<int>(SendMessageW(list, LB_GETTEXTLEN, i, 0));
            if (length < 0) {
                ADD_FAILURE() << "cannot read entry " << i;
                break;
            }
            std::wstring wide(static_cast<size_t>(length) + 1, L'\0');
            const int got = static_cast<int>(SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&wide[0])));
            wide.resize(got > 0 ? static_cast<size_t>(got) : 0);
            std::string text(wide.size() * 2 + 1, '\0');
            const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &text[0],
                                                  static_cast<int>(text.size()), nullptr, nullptr);
            text.resize(bytes > 0 ? static_cast<size_t>(bytes) : 0);
            entries.push_back(text);
        }
        return entries;
    }

    static bool NoticeShown(HWND window) {
        HWND notice = Part(window, "pExists");
        return notice && IsWindowVisible(notice);
    }

    static bool TopMost(HWND window) { return (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

    Process first_;
};

TEST_F(HandOver, SecondStartWithAFolderAddsItToTheRunningList) {
    TempFolder source("hand over source");
    ASSERT_FALSE(source.Path().empty());
    HWND window = StartFirst("new_window");
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(Sources(window).empty());

    StartSecond("\"" + source.Path() + "\"");

    EXPECT_EQ(std::vector<std::string>{source.Path()}, Sources(window));
    EXPECT_FALSE(NoticeShown(window));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(TopMost(window));
}

TEST_F(HandOver, SecondStartWithNothingShowsAWindowHiddenInTheTray) {
    HWND window = StartFirst("startup");
    ASSERT_NE(nullptr, window);
    ASSERT_FALSE(IsWindowVisible(window)) << "a start with \"startup\" keeps the window hidden";

    StartSecond("");

    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(window) != FALSE; }, kStartTimeoutMs));
    EXPECT_TRUE(TopMost(window));
    EXPECT_TRUE(Sources(window).empty());
    EXPECT_FALSE(NoticeShown(window));
}

TEST_F(HandOver, SecondStartWithAMissingPathShowsTheNotice) {
    TempFolder folder("hand over missing");
    HWND window = StartFirst("new_window");
    ASSERT_NE(nullptr, window);

    StartSecond("\"" + folder.Path() + "\\no such item\"");

    EXPECT_TRUE(Sources(window).empty());
    EXPECT_TRUE(NoticeShown(window));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(TopMost(window));
}

TEST_F(HandOver, SecondStartWithAPathBelowAListedFolderShowsTheNotice) {
    TempFolder folder("hand over listed");
    ASSERT_TRUE(CreateDirectoryA((folder.Path() + "\\inner").c_str(), nullptr));
    HWND window = StartFirst("\"" + folder.Path() + "\"");
    ASSERT_NE(nullptr, window);
    ASSERT_EQ(std::vector<std::string>{folder.Path()}, Sources(window));

    StartSecond("\"" + folder.Path() + "\\inner\"");

    EXPECT_EQ(std::vector<std::string>{folder.Path()}, Sources(window));
    EXPECT_TRUE(NoticeShown(window));
}

// A relative argument names what lies in the second start's own current folder, not in the running
// instance's: the sender makes it a full path.
TEST_F(HandOver, SecondStartFromAnotherFolderHandsOverItsOwnParentFolder) {
    TempFolder source("hand over relative");
    const std::string inner = source.Path() + "\\inner";
    ASSERT_TRUE(CreateDirectoryA(inner.c_str(), nullptr));
    HWND window = StartFirst("new_window");
    ASSERT_NE(nullptr, window);

    StartSecond("..", inner);

    EXPECT_EQ(std::vector<std::string>{source.Path()}, Sources(window));
    EXPECT_FALSE(NoticeShown(window));
}

}  // namespace

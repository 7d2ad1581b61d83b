// End-to-end: an error that leaves the main window's construction is shown in the standard
// exception box, titled "Vandle", and the program then ends with 0.
#include "E2eSupport.h"
#include "TestWindows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace e2e;
using namespace test_support;

struct BoxSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK MatchDialog(HWND window, LPARAM data) {
    auto& s = *reinterpret_cast<BoxSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == s.processId && ClassOf(window) == "#32770" && IsWindowVisible(window)) {
        s.found = window;
        return FALSE;
    }
    return TRUE;
}

// A visible top-level dialog window of the process (a message box is one), or null.
HWND FindDialogOf(DWORD processId) {
    BoxSearch search{processId, nullptr};
    EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

BOOL CALLBACK AppendText(HWND child, LPARAM data) {
    *reinterpret_cast<std::string*>(data) += TextOf(child) + "\n";
    return TRUE;
}

// The texts of a window's children, joined by line breaks.
std::string ChildTexts(HWND window) {
    std::string all;
    EnumChildWindows(window, AppendText, reinterpret_cast<LPARAM>(&all));
    return all;
}

TEST(EntryErrors, UnreadableHistoryFileIsShownAndTheProgramEnds) {
    ASSERT_TRUE(TopLevelWindows(kMainWindowClass).empty());
    TempFolder folder("entry error");
    const std::string exe = folder.CopyIn(QuorCopyExe());
    ASSERT_FALSE(exe.empty()) << "cannot copy quorcopy.exe into " << folder.Path();
    const std::string history = folder.Path() + "\\NameFilter.dat";
    ASSERT_TRUE(WriteBytes(history, "*.txt\r\n"));
    // Held open without sharing, the file exists but cannot be opened by the program.
    HANDLE lock = CreateFileA(history.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, lock);

    std::string error;
    Process program = Process::Start(exe, "", error);
    ASSERT_TRUE(program) << error;
    HWND box = nullptr;
    EXPECT_TRUE(WaitUntil([&] { return (box = FindDialogOf(program.Id())) != nullptr; }, kStartTimeoutMs))
        << "no error box within " << kStartTimeoutMs << " ms";
    CloseHandle(lock);
    ASSERT_NE(nullptr, box);

    EXPECT_EQ("Vandle", TextOf(box));
    EXPECT_NE(std::string::npos, ChildTexts(box).find("Cannot open file " + history)) << ChildTexts(box);
    EXPECT_TRUE(TopLevelWindows(kMainWindowClass, program.Id()).empty()) << "the main window outlived its error";

    PostMessageA(box, WM_COMMAND, IDOK, 0);
    DWORD exitCode = 0xDEAD;
    ASSERT_TRUE(program.WaitForExit(kExitTimeoutMs, exitCode)) << "the program went on after its error box";
    EXPECT_EQ(0u, exitCode);
}

}  // namespace

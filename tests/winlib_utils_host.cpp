// Host programs under Wine: a start lets go only of handles that are the started process's own, and
// a host script runs to its end.
#include "HostCommand.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {

using namespace test_support;

bool IsOpenHandle(HANDLE handle) {
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != FALSE;
}

// What Wine gives back for a host program: values that are no handles of the started process, here
// handles of this process's own, which must stay open.
TEST(HostCommand, HandlesThatAreNotTheStartedProcesssOwnStayOpen) {
    HANDLE ours[2] = {CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    ASSERT_TRUE(ours[0] && ours[1]);
    const struct {
        const char* name;
        DWORD processId, threadId;
    } cases[] = {{"no ids", 0, 0},
                 {"ids of nothing", 48, 3407872},
                 {"this process's ids", GetCurrentProcessId(), GetCurrentThreadId()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PROCESS_INFORMATION started{ours[0], ours[1], c.processId, c.threadId};
        CloseStartedHandles(started);
        EXPECT_TRUE(IsOpenHandle(ours[0]));
        EXPECT_TRUE(IsOpenHandle(ours[1]));
    }
    CloseHandle(ours[0]);
    CloseHandle(ours[1]);
}

// A Windows program's start fills in its real handles: they are closed.
TEST(HostCommand, TheStartedProcesssOwnHandlesAreClosed) {
    char system[MAX_PATH] = {};
    ASSERT_GT(GetSystemDirectoryA(system, MAX_PATH), 0u);
    const std::string exe = std::string(system) + "\\cmd.exe";
    std::string line = "cmd.exe /c exit 0";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                               &startup, &started));
    HANDLE waitOn = nullptr;
    ASSERT_TRUE(
        DuplicateHandle(GetCurrentProcess(), started.hProcess, GetCurrentProcess(), &waitOn, SYNCHRONIZE, FALSE, 0));
    CloseStartedHandles(started);
    EXPECT_FALSE(IsOpenHandle(started.hProcess));
    EXPECT_FALSE(IsOpenHandle(started.hThread));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(waitOn, 30000));
    CloseHandle(waitOn);
}

// A host script runs to its end, and the handles this process had before stay open.
TEST(HostCommand, AHostScriptRunsToItsEndAndLeavesOurHandlesOpen) {
    TempFolder folder("host command");
    const std::string host = HostName(folder.Path());
    if (host.empty()) GTEST_SKIP() << "not under Wine";
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const bool outOpen = out && out != INVALID_HANDLE_VALUE && IsOpenHandle(out);
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    for (int i = 0; i < 5; ++i) {
        const std::string name = "made-" + std::to_string(i);
        ASSERT_TRUE(RunHostScript("echo done > " + Quoted(host + "/" + name), 30000));
        EXPECT_EQ("done\n", ReadBytes(folder / name));
    }
    EXPECT_TRUE(IsOpenHandle(event));
    if (outOpen) {
        EXPECT_TRUE(IsOpenHandle(out));
    }
    CloseHandle(event);
}

}  // namespace

// End-to-end: the built quorcopy.exe and run.exe started as a user (or Windows at log-on) would.
#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <tlhelp32.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <ostream>
#include <string>

namespace {

using namespace e2e;
using namespace test_support;

// Folds letter case byte by byte, going through unsigned char so that bytes above 127 never reach
// tolower as negative values; paths and executable names are compared through it.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Keeps everything up to and including the last backslash, slash or colon, e.g. "C:\t\run.exe"
// gives "C:\t\"; with no separator, npos + 1 wraps to 0 and the result is empty.
std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of("\\/:") + 1); }

// Shared by the plain start, the launcher cases and the long-path case, which all end through
// CloseAndExpectCleanEnd or check that no main window exists.
class ProgramStart : public NoInstanceAround {
protected:
    // Closes the main window of a running instance and expects the program to end with code 0.
    static void CloseAndExpectCleanEnd(HWND window, const Process& program) {
        // Posted rather than sent, so the test does not block inside the other process's handling;
        // a failing ASSERT here leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(PostMessageA(window, WM_CLOSE, 0, 0));
        // Seeded with a value other than 0, so the check below cannot pass on the starting value
        // alone.
        DWORD exitCode = 0xDEAD;
        ASSERT_TRUE(program.WaitForExit(kExitTimeoutMs, exitCode))
            << "quorcopy.exe still runs " << kExitTimeoutMs << " ms after its main window got WM_CLOSE";
        EXPECT_EQ(0u, exitCode);
        EXPECT_TRUE(TopLevelWindows(kMainWindowClass, program.Id()).empty());
    }
};

TEST_F(ProgramStart, ShowsTheMainWindowAndEndsWhenItIsClosed) {
    std::string error;
    Process program = Process::Start(QuorCopyExe(), "", error);
    ASSERT_TRUE(program) << error;

    HWND window = WaitForTopLevelWindow(kMainWindowClass, program.Id(), kStartTimeoutMs);
    ASSERT_NE(nullptr, window) << "no top-level window of class " << kMainWindowClass << " within " << kStartTimeoutMs
                               << " ms";
    EXPECT_TRUE(program.Running());

    CloseAndExpectCleanEnd(window, program);
}

// Where run.exe lies, what it is given, and whether quorcopy.exe lies beside it.
struct LauncherCase {
    const char* name;
    const char* folder;  // null: the build folder; otherwise a fresh folder of that name
    // Also decides what is expected afterwards: a main window started from beside run.exe, or none
    // at all.
    bool withMainProgram;
    const char* arguments;
};

void PrintTo(const LauncherCase& param, std::ostream* out) { *out << param.name; }

class LauncherStart : public ProgramStart, public ::testing::WithParamInterface<LauncherCase> {};

TEST_P(LauncherStart, EndsAtOnceAndStartsTheMainProgramBesideItWithStartup) {
    const LauncherCase& param = GetParam();

    // Stays null in the build-folder case, where run.exe is started where it was built; otherwise
    // it holds the fresh folder for the rest of the test.
    std::unique_ptr<TempFolder> folder;
    std::string launcher = RunExe();
    if (param.folder) {
        folder.reset(new TempFolder(param.folder));
        ASSERT_FALSE(folder->Path().empty()) << "cannot make a temporary folder";
        launcher = folder->CopyIn(RunExe());
        ASSERT_FALSE(launcher.empty()) << "cannot copy run.exe into " << folder->Path();
        if (param.withMainProgram) {
            ASSERT_FALSE(folder->CopyIn(QuorCopyExe()).empty()) << "cannot copy quorcopy.exe into " << folder->Path();
        }
    }

    std::string error;
    Process run = Process::Start(launcher, param.arguments, error);
    ASSERT_TRUE(run) << error;
    DWORD exitCode = 0xDEAD;
    ASSERT_TRUE(run.WaitForExit(kExitTimeoutMs, exitCode))
        << "run.exe still runs after " << kExitTimeoutMs << " ms (waiting for the program, or a dialog?)";
    EXPECT_EQ(0u, exitCode);

    // With no quorcopy.exe beside it, run.exe must still end with 0 and no main window may appear
    // anywhere.
    if (!param.withMainProgram) {
        EXPECT_TRUE(TopLevelWindows(kMainWindowClass).empty());
        return;
    }

    // The started program's id is not known to the test, so the window is searched without a
    // process and its owner is read back from it.
    HWND window = WaitForTopLevelWindow(kMainWindowClass, 0, kStartTimeoutMs);
    ASSERT_NE(nullptr, window) << "run.exe started no quorcopy.exe within " << kStartTimeoutMs << " ms";
    DWORD instanceId = 0;
    GetWindowThreadProcessId(window, &instanceId);
    Process instance = Process::Open(instanceId);
    ASSERT_TRUE(instance) << "cannot open the started quorcopy.exe";

    // The image must be the quorcopy.exe beside the launcher actually run, e.g. "C:\t\launcher
    // with blanks\run.exe" expects "c:\t\launcher with blanks\quorcopy.exe", letter case ignored.
    EXPECT_EQ(Lower(FolderOf(launcher) + "quorcopy.exe"), Lower(instance.ImagePath()));
    const std::vector<std::string> arguments = SplitCommandLine(instance.CommandLine());
    // Exactly the program name and "startup": none of the launcher's own arguments, such as "two
    // words" or -x, may be passed through.
    ASSERT_EQ(2u, arguments.size()) << "command line: " << instance.CommandLine();
    EXPECT_EQ("startup", arguments[1]);

    CloseAndExpectCleanEnd(window, instance);
}

INSTANTIATE_TEST_SUITE_P(Folders, LauncherStart,
                         ::testing::Values(LauncherCase{"BuildFolderWithAutorun", nullptr, true, "autorun"},
                                           LauncherCase{"FolderWithBlanksAndMoreArguments", "launcher with blanks",
                                                        true, "autorun \"two words\" -x new_window"},
                                           LauncherCase{"MainProgramMissing", "launcher alone", false, "autorun"}),
                         [](const ::testing::TestParamInfo<LauncherCase>& info) {
                             return std::string(info.param.name);
                         });

// The processes whose executable is named `name` (letter case ignored).
int ProcessesNamed(const std::string& name) {
    // Returns -1 when no snapshot can be taken, so a caller expecting 0 fails instead of passing.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    int count = 0;
    PROCESSENTRY32 entry{};
    // Process32First requires dwSize to be set before the first call.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (Lower(entry.szExeFile) == Lower(name)) ++count;
    CloseHandle(snapshot);
    return count;
}

// A launcher whose own path is longer than an 8-bit path may be starts nothing: a bare program name
// would let the shell start another program of that name, here one in the current folder.
TEST_F(ProgramStart, LauncherAtAPathPastTheLimitStartsNothing) {
    TempFolder base("launcher deep");
    ASSERT_FALSE(base.Path().empty());
    // The base folder becomes the launcher's current folder, so a start by bare name could find
    // this copy.
    ASSERT_FALSE(base.CopyIn(QuorCopyExe()).empty()) << "cannot put a quorcopy.exe into the current folder";
    std::wstring deep = L"\\\\?\\" + Wide(base.Path());
    while (deep.size() < 300) {
        deep += L"\\" + std::wstring(60, L'd');
        ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr)) << "error " << GetLastError();
    }
    const std::wstring launcher = deep + L"\\run.exe";
    ASSERT_TRUE(CopyFileW(Wide(RunExe()).c_str(), launcher.c_str(), TRUE)) << "error " << GetLastError();
    ASSERT_TRUE(CopyFileW(Wide(QuorCopyExe()).c_str(), (deep + L"\\quorcopy.exe").c_str(), TRUE));
    // None may run beforehand, so the count after the launcher ends can only come from it.
    ASSERT_EQ(0, ProcessesNamed("quorcopy.exe"));

    std::wstring line = L"run.exe autorun";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // When the system itself refuses a path this long, there is nothing to check and the test is
    // skipped.
    if (!CreateProcessW(launcher.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, Wide(base.Path()).c_str(),
                        &startup, &started))
        GTEST_SKIP() << "the system starts no program from a path this long (error " << GetLastError() << ")";
    Process run(started.hProcess, started.dwProcessId);
    CloseHandle(started.hThread);
    DWORD exitCode = 0xDEAD;
    ASSERT_TRUE(run.WaitForExit(kExitTimeoutMs, exitCode));
    EXPECT_EQ(0u, exitCode);
    // The shell starts a program before it returns: one started by the launcher runs by now.
    EXPECT_EQ(0, ProcessesNamed("quorcopy.exe"));
    // Besides the process count, no main window of any process may exist.
    EXPECT_TRUE(TopLevelWindows(kMainWindowClass).empty());
}

}  // namespace

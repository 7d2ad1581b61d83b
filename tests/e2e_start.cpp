// End-to-end: the built quorcopy.exe and run.exe started as a user (or Windows at log-on) would.
#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <ostream>
#include <string>

namespace {

using namespace e2e;
using namespace test_support;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of("\\/:") + 1); }

class ProgramStart : public NoInstanceAround {
protected:
    // Closes the main window of a running instance and expects the program to end with code 0.
    static void CloseAndExpectCleanEnd(HWND window, const Process& program) {
        ASSERT_TRUE(PostMessageA(window, WM_CLOSE, 0, 0));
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
    ASSERT_NE(nullptr, window) << "no top-level window of class " << kMainWindowClass << " within "
                               << kStartTimeoutMs << " ms";
    EXPECT_TRUE(program.Running());

    CloseAndExpectCleanEnd(window, program);
}

// Where run.exe lies, what it is given, and whether quorcopy.exe lies beside it.
struct LauncherCase {
    const char* name;
    const char* folder;  // null: the build folder; otherwise a fresh folder of that name
    bool withMainProgram;
    const char* arguments;
};

void PrintTo(const LauncherCase& param, std::ostream* out) { *out << param.name; }

class LauncherStart : public ProgramStart, public ::testing::WithParamInterface<LauncherCase> {};

TEST_P(LauncherStart, EndsAtOnceAndStartsTheMainProgramBesideItWithStartup) {
    const LauncherCase& param = GetParam();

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

    if (!param.withMainProgram) {
        EXPECT_TRUE(TopLevelWindows(kMainWindowClass).empty());
        return;
    }

    HWND window = WaitForTopLevelWindow(kMainWindowClass, 0, kStartTimeoutMs);
    ASSERT_NE(nullptr, window) << "run.exe started no quorcopy.exe within " << kStartTimeoutMs << " ms";
    DWORD instanceId = 0;
    GetWindowThreadProcessId(window, &instanceId);
    Process instance = Process::Open(instanceId);
    ASSERT_TRUE(instance) << "cannot open the started quorcopy.exe";

    EXPECT_EQ(Lower(FolderOf(launcher) + "quorcopy.exe"), Lower(instance.ImagePath()));
    const std::vector<std::string> arguments = SplitCommandLine(instance.CommandLine());
    ASSERT_EQ(2u, arguments.size()) << "command line: " << instance.CommandLine();
    EXPECT_EQ("startup", arguments[1]);

    CloseAndExpectCleanEnd(window, instance);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, LauncherStart,
    ::testing::Values(LauncherCase{"BuildFolderWithAutorun", nullptr, true, "autorun"},
                      LauncherCase{"FolderWithBlanksAndMoreArguments", "launcher with blanks", true,
                                   "autorun \"two words\" -x new_window"},
                      LauncherCase{"MainProgramMissing", "launcher alone", false, "autorun"}),
    [](const ::testing::TestParamInfo<LauncherCase>& info) { return std::string(info.param.name); });

}  // namespace

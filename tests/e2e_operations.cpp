// End-to-end: one whole run of each operation in the built quorcopy.exe, driven from another process
// as a user would drive it: the source folder given on the command line, the operation and the
// destination chosen in the window, "Begin" pressed. Afterwards the files on disk and the report in
// the window's log are read.
#include "Controls.h"
#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

namespace {

using namespace e2e;
using namespace test_support;

constexpr DWORD kRunTimeoutMs = 60000;

// The Windows path of the host's trash folder of files, or empty when the run does not say where
// the host keeps its data.
std::string TrashFiles() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data == nullptr || data[0] != '/') return std::string();
    std::string path = std::string("Z:") + data + "/Trash/files";
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

struct OperationCase {
    const char* name;
    const char* button;  // the operation's radio button
    bool copies;         // the files arrive at the destination
    bool keepsSources;   // the files stay where they were
};

void PrintTo(const OperationCase& c, std::ostream* out) { *out << c.name; }

class OperationRun : public NoInstanceAround, public ::testing::WithParamInterface<OperationCase> {
protected:
    static HWND Part(HWND window, const char* name) {
        HWND part = FindWindowByComponentName(window, name);
        EXPECT_NE(nullptr, part) << "no window named " << name;
        return part;
    }
};

TEST_P(OperationRun, TakesTheSourceTreeFromStartToReport) {
    const OperationCase& op = GetParam();
    // A program folder of its own: the history files are written beside the program.
    TempFolder programFolder("e2e program");
    const std::string exe = programFolder.CopyIn(QuorCopyExe());
    ASSERT_FALSE(exe.empty());

    TempFolder work("e2e run");
    const std::string src = work.Path() + "\\tree";
    const std::string out = work.Path() + "\\out";
    ASSERT_TRUE(CreateDirectoryA(src.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((src + "\\sub").c_str(), nullptr));
    const std::string unique = std::string("e2e-") + op.name + "-" + std::to_string(GetCurrentProcessId()) + ".txt";
    ASSERT_TRUE(WriteBytes(src + "\\" + unique, "alpha"));
    ASSERT_TRUE(WriteBytes(src + "\\sub\\b.dat", std::string(100000, 'b')));
    ASSERT_TRUE(WriteBytes(work.Path() + "\\beside.txt", "beside"));

    std::string error;
    Process program = Process::Start(exe, "\"" + src + "\"", error);
    ASSERT_TRUE(program) << error;
    HWND window = WaitForTopLevelWindow(kMainWindowClass, program.Id(), kStartTimeoutMs);
    ASSERT_NE(nullptr, window);
    WaitForInputIdle(program.Handle(), kStartTimeoutMs);

    HWND button = Part(window, op.button);
    HWND path = Part(window, "cbPath");
    HWND begin = Part(window, "bbBegin");
    HWND log = Part(window, "Memo1");
    ASSERT_TRUE(button && path && begin && log);
    SendMessageA(button, BM_CLICK, 0, 0);
    ASSERT_EQ(BST_CHECKED, SendMessageA(button, BM_GETCHECK, 0, 0));
    // The window fills in the destination itself once it has settled: the source's folder.
    ASSERT_TRUE(WaitForStartToSettle(window, work.Path(), kStartTimeoutMs)) << WindowText(path);
    if (op.copies) {
        TypeIntoCombo(path, out);
        // Whether it stays is told by where the run puts the files.
        ASSERT_EQ(out, WindowText(path)) << "the destination typed in is taken";
    }
    // Pressed at once: a press while the search still counts waits for its end.
    SendMessageA(begin, BM_CLICK, 0, 0);

    std::string text;
    EXPECT_TRUE(WaitUntil(
        [&] {
            text = WindowText(log);
            return text.find("\r\nEverage") != std::string::npos;
        },
        kRunTimeoutMs, 100))
        << "no report within " << kRunTimeoutMs << " ms; the log reads:\n"
        << text;
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(window); }, kExitTimeoutMs))
        << "the window stays after the run";
    EXPECT_TRUE(program.Running());

    EXPECT_NE(std::string::npos, text.find("\r\n**Report**\r\nAll Files: 2\r\nCopied Files: 2\r\nErrors: 0\r\n"))
        << text;
    EXPECT_NE(std::string::npos, text.find("Copied Size: " + std::string(op.copies ? "100005" : "0") + "B")) << text;
    if (op.copies) {
        EXPECT_EQ("alpha", ReadBytes(out + "\\tree\\" + unique));
        EXPECT_TRUE(ReadBytes(out + "\\tree\\sub\\b.dat") == std::string(100000, 'b'));
    } else {
        EXPECT_FALSE(Exists(out));
    }
    if (op.keepsSources) {
        EXPECT_EQ("alpha", ReadBytes(src + "\\" + unique));
        EXPECT_TRUE(ReadBytes(src + "\\sub\\b.dat") == std::string(100000, 'b'));
    } else {
        EXPECT_FALSE(Exists(src)) << "the emptied source folder goes too";
    }
    EXPECT_EQ("beside", ReadBytes(work.Path() + "\\beside.txt")) << "what lies beside the source is untouched";

    const std::string trash = TrashFiles();
    if (std::string(op.button) == "rbTrash" && !trash.empty()) {
        EXPECT_EQ("alpha", ReadBytes(trash + "\\" + unique)) << "the file lies in the host's trash";
    }
}

INSTANTIATE_TEST_SUITE_P(EachOperation, OperationRun,
                         ::testing::Values(OperationCase{"Copy", "rbCopy", true, true},
                                           OperationCase{"Cut", "rbCut", true, false},
                                           OperationCase{"Trash", "rbTrash", false, false},
                                           OperationCase{"Delete", "rbDelete", false, false},
                                           OperationCase{"Crush", "rbCrush", false, false}),
                         [](const ::testing::TestParamInfo<OperationCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

// End-to-end: the built quorcopy.exe closed while a run is under way, driven from another process:
// the close button (WM_CLOSE), the same while the run is paused, and the end of the session
// (WM_QUERYENDSESSION, then WM_ENDSESSION). The run stops where it is, nothing more is done on disk,
// no partial copy is left, and the process ends. And the process killed in the middle of a copy onto
// an existing file or to a new one: the old file stays whole, and nothing partial has a final name nor
// a temporary one; or in the middle of a Cut of small files on the workers: no file is lost.
#include "Controls.h"
#include "E2eSupport.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace e2e;
using namespace test_support;

constexpr DWORD kRunStartMs = 60000;

enum class CloseWay { CloseButton, CloseWhilePaused, EndOfSession };

const char* NameOf(CloseWay way) {
    switch (way) {
        case CloseWay::CloseButton:
            return "CloseButton";
        case CloseWay::CloseWhilePaused:
            return "CloseWhilePaused";
        default:
            return "EndOfSession";
    }
}

// Every file below a folder (its path below it) with its bytes.
void ListFiles(const std::string& folder, const std::string& below, std::map<std::string, std::string>& files) {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ListFiles(path, below + name + "\\", files);
        else
            files[below + name] = ReadBytes(path);
    } while (FindNextFileA(find, &found));
    FindClose(find);
}

std::map<std::string, std::string> FilesIn(const std::string& folder) {
    std::map<std::string, std::string> files;
    ListFiles(folder, "", files);
    return files;
}

// How many files lie below a folder (not read).
size_t CountFiles(const std::string& folder) {
    size_t count = 0;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        count += (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? CountFiles(folder + "\\" + name) : 1;
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return count;
}

// After a Cut that was stopped: each file of `before` is whole at its source, at the destination, or
// at both, and nothing else lies at the destination (`out` holds the one folder `small`).
void ExpectCutLosesNothing(const std::map<std::string, std::string>& before, const std::string& src,
                           const std::string& out) {
    const std::map<std::string, std::string> left = FilesIn(src);
    const std::map<std::string, std::string> moved = FilesIn(out + "\\small");
    EXPECT_LT(0u, left.size()) << "the run went on to the end";
    EXPECT_EQ(std::vector<std::string>{"small"}, NamesIn(out));
    for (const auto& file : left) EXPECT_EQ(before.at(file.first), file.second) << file.first << " at the source";
    for (const auto& copy : moved) {
        ASSERT_EQ(1u, before.count(copy.first)) << "not a source's name: " << copy.first;
        EXPECT_EQ(before.at(copy.first), copy.second) << copy.first << " is partial";
    }
    for (const auto& file : before)
        EXPECT_TRUE(left.count(file.first) || moved.count(file.first)) << file.first << " is lost";
}

// The program started on a source folder, the operation chosen and, for Copy, the destination typed.
class DrivenRun : public NoInstanceAround {
protected:
    TempFolder programFolder{"e2e close program"};
    TempFolder work{"e2e close"};
    Process program;
    HWND window = nullptr;

    HWND Part(const char* name) {
        HWND part = FindWindowByComponentName(window, name);
        EXPECT_NE(nullptr, part) << "no window named " << name;
        return part;
    }

    void Start(const std::string& source, const char* operation, const std::string& destination) {
        const std::string exe = programFolder.CopyIn(QuorCopyExe());
        ASSERT_FALSE(exe.empty());
        std::string error;
        program = Process::Start(exe, "\"" + source + "\"", error);
        ASSERT_TRUE(program) << error;
        window = WaitForTopLevelWindow(kMainWindowClass, program.Id(), kStartTimeoutMs);
        ASSERT_NE(nullptr, window);
        WaitForInputIdle(program.Handle(), kStartTimeoutMs);
        HWND button = Part(operation);
        HWND path = Part("cbPath");
        ASSERT_TRUE(button && path);
        SendMessageA(button, BM_CLICK, 0, 0);
        ASSERT_EQ(BST_CHECKED, SendMessageA(button, BM_GETCHECK, 0, 0));
        ASSERT_TRUE(WaitForStartToSettle(window, ExtractFileDir(source), kStartTimeoutMs)) << WindowText(path);
        if (!destination.empty()) {
            TypeIntoCombo(path, destination);
            ASSERT_EQ(destination, WindowText(path));
        }
        HWND begin = Part("bbBegin");
        ASSERT_TRUE(begin);
        PostMessageA(begin, BM_CLICK, 0, 0);
    }

    // Folders small\f0... of a hundred small files each (which a run copies on its worker threads),
    // each file's bytes its own.
    void MakeSmallFiles(int folders) {
        for (int f = 0; f < folders; ++f) {
            const std::string folder = work.Folder("small\\f" + std::to_string(f));
            for (int i = 0; i < 100; ++i)
                ASSERT_TRUE(WriteBytes(folder + "\\" + std::to_string(i) + ".txt",
                                       std::string(3000 + i, static_cast<char>('a' + f))));
        }
    }
};

class CloseDuringRun : public DrivenRun, public ::testing::WithParamInterface<CloseWay> {
protected:
    // Pauses the run first when the case asks for it, then closes the window the case's way.
    void Close(CloseWay way) {
        if (way == CloseWay::CloseWhilePaused) {
            HWND pause = Part("bbPause");
            ASSERT_TRUE(pause);
            // Handled at the walk's next look at its messages; from then on the walk waits.
            SendMessageA(pause, BM_CLICK, 0, 0);
            ASSERT_EQ("Go On", WindowText(pause));
        }
        if (way == CloseWay::EndOfSession) {
            DWORD_PTR agreed = 0;
            ASSERT_TRUE(SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL,
                                            kExitTimeoutMs, &agreed));
            EXPECT_TRUE(agreed) << "the program does not hold the session up";
            SendMessageTimeoutA(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, kExitTimeoutMs, nullptr);
        } else {
            PostMessageA(window, WM_CLOSE, 0, 0);
        }
    }

    void ExpectEnded() {
        DWORD code = 1;
        ASSERT_TRUE(program.WaitForExit(kExitTimeoutMs, code)) << "the program still runs after the close";
        EXPECT_EQ(0u, code);
    }
};

TEST_P(CloseDuringRun, StopsADeleteWhereItIsAndEnds) {
    // A few thousand files in folders of a hundred.
    const std::string src = work.Folder("tree");
    constexpr int kFolders = 30, kFilesEach = 100;
    for (int f = 0; f < kFolders; ++f) {
        const std::string folder = work.Folder("tree\\f" + std::to_string(f));
        for (int i = 0; i < kFilesEach; ++i)
            ASSERT_TRUE(WriteBytes(folder + "\\" + std::to_string(i) + ".txt", "file " + std::to_string(i)));
    }
    const std::map<std::string, std::string> before = FilesIn(src);
    ASSERT_EQ(size_t(kFolders * kFilesEach), before.size());

    ASSERT_NO_FATAL_FAILURE(Start(src, "rbDelete", ""));
    const size_t all = before.size();
    ASSERT_TRUE(WaitUntil([&] { return CountFiles(src) < all; }, kRunStartMs, 5)) << "the run does not start";
    ASSERT_NO_FATAL_FAILURE(Close(GetParam()));
    const size_t atClose = CountFiles(src);
    ASSERT_NO_FATAL_FAILURE(ExpectEnded());

    const std::map<std::string, std::string> after = FilesIn(src);
    EXPECT_LT(0u, after.size()) << "the walk went on to the end";
    if (GetParam() == CloseWay::CloseWhilePaused) {
        EXPECT_EQ(atClose, after.size()) << "a paused run deletes nothing more";
    }
    for (const auto& file : after) {
        ASSERT_EQ(1u, before.count(file.first)) << file.first;
        EXPECT_EQ(before.at(file.first), file.second) << file.first;
    }
    // The emptied folders are not removed after a close either.
    for (int f = 0; f < kFolders; ++f) EXPECT_TRUE(IsFolder(src + "\\f" + std::to_string(f))) << f;
}

TEST_P(CloseDuringRun, CancelsTheCopyInFlightAndLeavesNoPartialFile) {
    // One large file (a hole on disk, so that it costs no space) whose copy takes a while.
    const std::string src = work.Folder("big");
    const std::string out = work.Path() + "\\out";
    constexpr int64_t kSize = 8LL << 30;
    ASSERT_TRUE(MakeSparseFile(src + "\\large.bin", kSize));

    ASSERT_NO_FATAL_FAILURE(Start(src, "rbCopy", out));
    ASSERT_TRUE(WaitUntil([&] { return CountFiles(out) > 0; }, kRunStartMs, 5)) << "the copy does not start";
    ASSERT_NO_FATAL_FAILURE(Close(GetParam()));
    ASSERT_NO_FATAL_FAILURE(ExpectEnded());

    const std::map<std::string, std::string> left = FilesIn(out);
    for (const auto& file : left) ADD_FAILURE() << "left at the destination: " << file.first;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExA((src + "\\large.bin").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(kSize, (int64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow) << "the source is untouched";
}

TEST_P(CloseDuringRun, StopsTheSmallCopiesInFlightAndLeavesOnlyWholeOnes) {
    // Small files, which the run copies several at a time on worker threads.
    const std::string src = work.Folder("small");
    const std::string out = work.Path() + "\\out";
    ASSERT_NO_FATAL_FAILURE(MakeSmallFiles(6));
    const std::map<std::string, std::string> before = FilesIn(src);

    ASSERT_NO_FATAL_FAILURE(Start(src, "rbCopy", out));
    ASSERT_TRUE(WaitUntil([&] { return CountFiles(out) > 0; }, kRunStartMs, 5)) << "the copy does not start";
    ASSERT_NO_FATAL_FAILURE(Close(GetParam()));
    ASSERT_NO_FATAL_FAILURE(ExpectEnded());

    // Every copy left is whole; whatever was cut short is gone.
    const std::map<std::string, std::string> copies = FilesIn(out + "\\small");
    EXPECT_LT(copies.size(), before.size()) << "the run went on to the end";
    for (const auto& copy : copies) {
        ASSERT_EQ(1u, before.count(copy.first)) << "not a source's name: " << copy.first;
        EXPECT_EQ(before.at(copy.first), copy.second) << copy.first << " is partial";
    }
    EXPECT_EQ(before, FilesIn(src)) << "the sources are untouched";
}

TEST_P(CloseDuringRun, StopsACutOfSmallFilesAndLosesNone) {
    const std::string src = work.Folder("small");
    const std::string out = work.Path() + "\\out";
    ASSERT_NO_FATAL_FAILURE(MakeSmallFiles(6));
    const std::map<std::string, std::string> before = FilesIn(src);

    ASSERT_NO_FATAL_FAILURE(Start(src, "rbCut", out));
    // Under way: copies are complete and their sources deleted.
    ASSERT_TRUE(WaitUntil([&] { return CountFiles(src) < before.size(); }, kRunStartMs, 2))
        << "the run does not start";
    ASSERT_NO_FATAL_FAILURE(Close(GetParam()));
    ASSERT_NO_FATAL_FAILURE(ExpectEnded());
    ExpectCutLosesNothing(before, src, out);
}

INSTANTIATE_TEST_SUITE_P(EachWay, CloseDuringRun,
                         ::testing::Values(CloseWay::CloseButton, CloseWay::CloseWhilePaused, CloseWay::EndOfSession),
                         [](const ::testing::TestParamInfo<CloseWay>& info) {
                             return std::string(NameOf(info.param));
                         });

// The parameter: a file of the source's name lies at the destination already (Overwrite is answered).
class KillDuringCopy : public DrivenRun, public ::testing::WithParamInterface<bool> {};

int64_t SizeOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (int64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

TEST_P(KillDuringCopy, LeavesTheOldFileWholeAndNothingPartialUnderAFinalName) {
    const bool existing = GetParam();
    // Data at its start, then a long hole: the copy writes the data at once and then reads on for a while.
    const std::string src = work.Folder("big");
    const std::string large = src + "\\large.bin";
    constexpr int64_t kSize = 8LL << 30;
    const std::string head(1 << 20, 'd');
    ASSERT_TRUE(MakeSparseFile(large, kSize));
    {
        HANDLE file = CreateFileA(large.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        DWORD written = 0;
        const BOOL ok = WriteFile(file, head.data(), DWORD(head.size()), &written, nullptr);
        CloseHandle(file);
        ASSERT_TRUE(ok && written == head.size());
    }
    const std::string out = work.Path() + "\\out";
    const std::string target = out + "\\big\\large.bin";
    const std::string old = "the old file, which must stay whole";
    if (existing) {
        ASSERT_TRUE(WriteBytes(work.File("out\\big\\large.bin", old), old));
    }
    // Where the copy writes while it runs: beside the old file or the name it is to have.
    const std::string written = target + ".~quorcopy-partial";

    ASSERT_NO_FATAL_FAILURE(Start(src, "rbCopy", out));
    if (existing) {
        HWND question = nullptr;
        ASSERT_TRUE(WaitUntil(
            [&] {
                for (HWND w : TopLevelWindows("TFileExistsForm", program.Id())) {
                    if (IsWindowVisible(w)) question = w;
                }
                return question != nullptr;
            },
            kRunStartMs))
            << "no file-exists question";
        HWND overwrite = FindWindowByComponentName(question, "BitBtn1");
        ASSERT_NE(nullptr, overwrite);
        PostMessageA(overwrite, BM_CLICK, 0, 0);
    }
    // Under way: the data is written, the hole is being read.
    ASSERT_TRUE(WaitUntil([&] { return SizeOf(written) >= int64_t(head.size()); }, kRunStartMs, 5))
        << "the copy does not get under way";
    ASSERT_TRUE(program.Running()) << "the copy ended before it could be killed";
    program.Terminate();
    ASSERT_FALSE(program.Running());

    // Nothing partial under the final name, and no temporary file of the copy left beside it.
    for (const std::string& name : NamesIn(out + "\\big")) {
        if (existing && name == "large.bin") continue;
        ADD_FAILURE() << "left at the destination: " << name << " of " << SizeOf(out + "\\big\\" + name) << " bytes";
    }
    EXPECT_EQ(std::vector<std::string>{"big"}, NamesIn(out));
    if (existing) {
        EXPECT_EQ(old, ReadBytes(target)) << "the old file stays whole";
    } else {
        EXPECT_FALSE(Exists(target));
    }
    EXPECT_EQ(kSize, SizeOf(large)) << "the source is untouched";
}

INSTANTIATE_TEST_SUITE_P(OntoAFileOrANewOne, KillDuringCopy, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "OntoAnExistingFile" : "ToANewFile");
                         });

// Small files cut several at a time on worker threads, the program killed in the middle: each file
// is whole at its source, at the destination, or at both, and nothing else lies at the destination:
// no empty or short file under a source's name (a kill may come right after a new file's create:
// with three workers creating files, one kill in four did when a new file was created under its
// name and only then marked to go), and no temporary one.
class KillDuringCut : public DrivenRun {};

TEST_F(KillDuringCut, LosesNoFileAndLeavesOnlyWholeCopies) {
    const std::string src = work.Folder("small");
    const std::string out = work.Path() + "\\out";
    ASSERT_NO_FATAL_FAILURE(MakeSmallFiles(3));
    const std::map<std::string, std::string> before = FilesIn(src);
    const size_t all = before.size();

    ASSERT_NO_FATAL_FAILURE(Start(src, "rbCut", out));
    // Under way: copies are complete and their sources deleted.
    ASSERT_TRUE(WaitUntil([&] { return CountFiles(src) < all; }, kRunStartMs, 2)) << "the run does not start";
    ASSERT_TRUE(program.Running()) << "the run ended before it could be killed";
    program.Terminate();
    ASSERT_FALSE(program.Running());

    ExpectCutLosesNothing(before, src, out);
}

}  // namespace

// "Pause", "Go On" and "Cancel" pressed while a run copies a large file or walks a folder: the
// handlers run inside the run's message pumps, so the test presses them from a timer that ticks
// there, each press waiting for the state it needs.
#include "window_walk_fixture.h"

#include "Copyroutine.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace test_support;
using namespace walk_test;

namespace {

constexpr int64_t kLargeSize = 256LL * 1024 * 1024;

// A file of pseudo-random bytes.
void WriteLarge(const std::string& path, int64_t size) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    std::vector<uint64_t> chunk(1 << 17);  // 1 MiB
    uint64_t state = 0x9E3779B97F4A7C15ULL;
    for (int64_t done = 0; done < size; done += static_cast<int64_t>(chunk.size() * 8)) {
        for (uint64_t& word : chunk) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file, chunk.data(), static_cast<DWORD>(chunk.size() * 8), &written, nullptr));
    }
    CloseHandle(file);
}

class RunPause : public RunTest {
protected:
    // Part of the large file is written beside its destination (the bar on screen follows a few
    // times a second, so it may not have shown the copy yet), and nothing under the copy's name.
    bool CopyUnderWay() const {
        const int64_t size = PartialSize();
        return size > 0 && size < kLargeSize && !Exists(Copied());
    }
    // What the copy has written so far; -1 when there is no partial copy.
    int64_t PartialSize() const {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExA(Partial().c_str(), GetFileExInfoStandard, &data)) return -1;
        return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }

    std::string Large() const { return dir / "src\\large.bin"; }
    std::string Copied() const { return dir / "out\\src\\large.bin"; }
    std::string Partial() const { return Copied() + kTemporarySuffix; }

    void MakeLargeTree() {
        dir.Folder("src");
        WriteLarge(Large(), kLargeSize);
        dir.File("later\\after.txt", "after");
    }
};

TEST_F(RunPause, PauseAndGoOnDuringALargeCopyGiveTheSameBytes) {
    MakeLargeTree();
    Prepare(opCopy, {dir / "src"}, dir / "out");
    int waits = 0;
    int64_t sizeWhilePaused = -1;
    Steps({
        [&] {
            if (!CopyUnderWay()) return false;
            Win->bbPauseClick(Win->bbPause);
            return true;
        },
        [&] {
            // Paused: the caption says so, the animation stands, the partial copy does not grow.
            EXPECT_EQ("Go On", Win->bbPause->Caption());
            EXPECT_FALSE(Win->FCurrentAnimation->Active());
            EXPECT_FALSE(Exists(Copied()));
            const int64_t size = PartialSize();
            if (size < 0) return false;
            if (sizeWhilePaused >= 0) {
                EXPECT_EQ(sizeWhilePaused, size);
            }
            sizeWhilePaused = size;
            return ++waits >= 20;
        },
        [&] {
            Win->bbPauseClick(Win->bbPause);
            EXPECT_EQ("Pause", Win->bbPause->Caption());
            EXPECT_TRUE(Win->FCurrentAnimation->Active());
            return true;
        },
    });
    Begin();
    ASSERT_EQ(3u, StepsDone()) << "the copy ended before it could be paused";
    EXPECT_GT(sizeWhilePaused, 0);
    EXPECT_LT(sizeWhilePaused, kLargeSize);
    EXPECT_EQ(FileDigest(Wide(Large())), FileDigest(Wide(Copied())));
    const Report r = LastReport();
    EXPECT_EQ(1, r.copied);
    EXPECT_EQ(0, r.errors);
    EXPECT_EQ(kLargeSize, r.size);
    EXPECT_EQ(0, Count(Log(), "User abort!"));
}

// The source is rewritten while its copy is paused: its first mebibyte, copied already, gets other
// bytes, and its last-write time is put back. "Go On" must not splice the old beginning to the new
// file: the copy starts afresh and is the new file whole; Cut keeps the source and says why.
TEST_F(RunPause, ASourceRewrittenWhilePausedIsCopiedAfreshNotSpliced) {
    constexpr DWORD kRewritten = 1 << 20;
    for (TOperation op : {opCopy, opCut}) {
        SCOPED_TRACE(OpName(op));
        MakeWindow();
        MakeLargeTree();
        Prepare(op, {dir / "src"}, dir / "out");
        std::string rewritten;  // the source's digest after the rewrite
        Steps({
            [&] {
                if (!CopyUnderWay() || PartialSize() <= kRewritten) return false;
                Win->bbPauseClick(Win->bbPause);
                return true;
            },
            [&] {
                // Once the stopped copy has let the source go.
                HANDLE file = CreateFileA(Large().c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
                if (file == INVALID_HANDLE_VALUE) return false;
                FILETIME written{};
                EXPECT_TRUE(GetFileTime(file, nullptr, nullptr, &written));
                const std::string bytes(kRewritten, 'N');
                DWORD done = 0;
                EXPECT_TRUE(WriteFile(file, bytes.data(), kRewritten, &done, nullptr));
                EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
                CloseHandle(file);
                rewritten = FileDigest(Wide(Large()));
                return true;
            },
            [&] {
                Win->bbPauseClick(Win->bbPause);
                return true;
            },
        });
        Begin();
        ASSERT_EQ(3u, StepsDone()) << "the copy ended before it could be paused";
        EXPECT_EQ(rewritten, FileDigest(Wide(Copied()))) << "the copy is the rewritten file whole";
        const Report r = LastReport();
        EXPECT_EQ(1, r.copied);
        if (op == opCut) {
            EXPECT_EQ(rewritten, FileDigest(Wide(Large()))) << "the source stays";
            EXPECT_EQ(1, Count(WalkLog(), "\r\nFile " + Large() +
                                              " is copied but changed while it was copied, so it is not deleted!"))
                << WalkLog();
            EXPECT_EQ(1, r.errors);
        } else {
            EXPECT_EQ(0, r.errors) << WalkLog();
        }
        RunHost("rm -rf " + Quoted(HostName(dir / "src")) + " " + Quoted(HostName(dir / "out")));
    }
}

TEST_F(RunPause, CancelDuringACopyLeavesNoPartialFileAndOneReport) {
    MakeLargeTree();
    Prepare(opCopy, {dir / "src", dir / "later"}, dir / "out");
    Steps({
        [&] {
            if (!CopyUnderWay()) return false;
            Win->bbCancelClick(Win->bbCancel);
            // The run is still unwinding: no new run may start, and the re-press timer starts none.
            EXPECT_FALSE(Win->bbBegin->Enabled());
            Win->bbBeginClick(Win->bbBegin);
            Win->ReclickBeginButtonTimer(Win->ReclickBeginButton);
            return true;
        },
    });
    Begin();
    ASSERT_EQ(1u, StepsDone());
    EXPECT_FALSE(Exists(Copied()));
    EXPECT_FALSE(Exists(Partial())) << "the partial copy is removed";
    EXPECT_FALSE(Exists(dir / "out\\later")) << "no source after the cancelled one is touched";
    const std::string log = Log();
    EXPECT_EQ(1, Count(log, "\r\n**Prepare**"));
    EXPECT_EQ(1, Count(log, "\r\n**Report**"));
    const size_t abort = log.find("\r\nUser abort!"), end = log.find("\r\nEnding Time "),
                 report = log.find("\r\n**Report**");
    EXPECT_LT(abort, end);
    EXPECT_LT(end, report) << "the one report comes after the end time";
    EXPECT_NE(std::string::npos, WalkLog().find(" Failed to copy file from " + Large() + " to " + Copied()));
    const Report r = LastReport();
    EXPECT_EQ(0, r.copied);
    EXPECT_EQ(1, r.errors);
    EXPECT_TRUE(Idle());
}

TEST_F(RunPause, CancelWhilePausedEndsTheRunWithoutGoOn) {
    MakeLargeTree();
    Prepare(opCopy, {dir / "src"}, dir / "out");
    int waits = 0;
    Steps({
        [&] {
            if (!CopyUnderWay()) return false;
            Win->bbPauseClick(Win->bbPause);
            return true;
        },
        [&] { return ++waits >= 10 && Exists(Partial()); },
        [&] {
            Win->bbCancelClick(Win->bbCancel);
            return true;
        },
    });
    Begin();
    ASSERT_EQ(3u, StepsDone());
    EXPECT_FALSE(Exists(Copied()));
    EXPECT_FALSE(Exists(Partial())) << "no partial file is left";
    EXPECT_EQ(1, Count(Log(), "\r\n**Report**"));
    EXPECT_EQ(1, Count(Log(), "\r\nUser abort!"));
    EXPECT_EQ(1, LastReport().errors);
    EXPECT_FALSE(Win->FPaused);
    EXPECT_TRUE(Idle());
}

TEST_F(RunPause, AFolderWalkWaitsWhilePausedAndCancelEndsIt) {
    for (int i = 0; i < 30; ++i) dir.File("src\\f" + std::to_string(i) + ".txt", "x");
    dir.File("src2\\g.txt", "g");
    Prepare(opDelete, {dir / "src", dir / "src2"}, "");
    int64_t metWhenPaused = -1;
    int waits = 0;
    Steps({
        [&] {
            Win->bbPauseClick(Win->bbPause);
            return true;
        },
        [&] {
            if (metWhenPaused < 0) metWhenPaused = Win->FScannedFiles;
            EXPECT_EQ(metWhenPaused, Win->FScannedFiles) << "no entry is handled while paused";
            return ++waits >= 5;
        },
        [&] {
            Win->bbCancelClick(Win->bbCancel);
            return true;
        },
    });
    Begin();
    ASSERT_EQ(3u, StepsDone());
    EXPECT_EQ(metWhenPaused, Win->FScannedFiles);
    EXPECT_LT(metWhenPaused, 30);
    EXPECT_EQ("g", ReadBytes(dir / "src2\\g.txt")) << "no further source after Cancel";
    EXPECT_EQ(1, Count(Log(), "\r\n**Report**"));
}

}  // namespace

// The copy pool: jobs copied by worker threads, results taken back in the order they were handed on,
// a bound on what is in flight, pause between chunks and resume where each copy stopped, abort with
// nothing partial left, and the states Cut compares before it deletes a source.
#include "Copypool.h"
#include "Copyroutine.h"
#include "TestFiles.h"
#include "copypool_chunks.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace test_support;

using pool_test::ChunkRecorder;

std::string Bytes(size_t size, uint32_t seed) { return PseudoRandomBytes(size, seed); }

class CopyPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        src = dir.Folder("src");
        out = dir.Folder("out");
    }

    // `count` source files of `size` bytes each, f000 and up; their contents.
    std::vector<std::string> MakeSources(int count, size_t size) {
        std::vector<std::string> contents;
        for (int i = 0; i < count; ++i) {
            contents.push_back(Bytes(size, static_cast<uint32_t>(i + 1)));
            EXPECT_TRUE(WriteBytes(Src(i), contents.back()));
        }
        return contents;
    }
    std::string Name(int i) const {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d.bin", i);
        return name;
    }
    std::string Src(int i) const { return src + "\\" + Name(i); }
    std::string Out(int i) const { return out + "\\" + Name(i); }

    CopyPool::Job JobFor(int i, bool keepStates = false) const {
        CopyPool::Job job;
        job.src = Src(i);
        job.dst = Out(i);
        job.flags = COPY_FILE_FAIL_IF_EXISTS;
        job.keepStates = keepStates;
        return job;
    }

    // The next result in order, waiting for it on the pool's event (bounded).
    static bool Next(CopyPool& pool, CopyPool::Result& result) {
        for (int i = 0; i < 300; ++i) {
            if (pool.TakeNext(result)) return true;
            WaitForSingleObject(pool.ReadyEvent(), 100);
        }
        return pool.TakeNext(result);
    }

    TempFolder dir{"copy pool"};
    std::string src, out;
    ChunkRecorder seen;
};

TEST_F(CopyPoolTest, ResultsComeBackInTheOrderTheJobsWereHandedOn) {
    // Sizes that make later jobs end before earlier ones: a large one first, small ones after.
    const std::vector<size_t> sizes = {3 * kCopyChunkSize + 5, 10, 0, kCopyChunkSize, 1, 2 * kCopyChunkSize, 7};
    std::vector<std::string> contents;
    for (size_t i = 0; i < sizes.size(); ++i) {
        contents.push_back(Bytes(sizes[i], static_cast<uint32_t>(i + 9)));
        ASSERT_TRUE(WriteBytes(Src(static_cast<int>(i)), contents.back()));
    }
    // One job fails: its source is missing.
    DeleteFileA(Src(4).c_str());

    CopyPool pool(4, 64);
    for (size_t i = 0; i < sizes.size(); ++i) pool.Submit(JobFor(static_cast<int>(i)));
    for (size_t i = 0; i < sizes.size(); ++i) {
        CopyPool::Result result;
        ASSERT_TRUE(Next(pool, result)) << "job " << i;
        EXPECT_TRUE(result.begun);
        if (i == 4) {
            EXPECT_FALSE(result.copied);
            EXPECT_EQ(DWORD(ERROR_FILE_NOT_FOUND), result.error);
            EXPECT_FALSE(Exists(Out(4)));
            continue;
        }
        // In order: this job's copy is complete when its result comes, whatever ended before it.
        EXPECT_TRUE(result.copied) << "job " << i << " error " << result.error;
        EXPECT_EQ(contents[i], ReadBytes(Out(static_cast<int>(i)))) << "job " << i;
    }
    EXPECT_EQ(0u, pool.Pending());
    CopyPool::Result none;
    EXPECT_FALSE(pool.TakeNext(none));
}

TEST_F(CopyPoolTest, TheBoundCountsEveryJobNotYetTakenBack) {
    MakeSources(3, 100);
    CopyPool pool(2, 2);
    EXPECT_TRUE(pool.HasRoom());
    pool.Submit(JobFor(0));
    EXPECT_TRUE(pool.HasRoom());
    pool.Submit(JobFor(1));
    EXPECT_FALSE(pool.HasRoom());
    CopyPool::Result result;
    ASSERT_TRUE(Next(pool, result));
    // Complete results not taken still count: only taking one back makes room.
    ASSERT_TRUE(WaitUntil([&] { return Exists(Out(1)); }, 10000));
    EXPECT_TRUE(pool.HasRoom());
    pool.Submit(JobFor(2));
    EXPECT_FALSE(pool.HasRoom());
    EXPECT_EQ(2u, pool.Pending());
}

TEST_F(CopyPoolTest, AFileThatCameUnderTheNameIsLeftAndReported) {
    MakeSources(1, 1000);
    ASSERT_TRUE(WriteBytes(Out(0), "came meanwhile"));
    CopyPool pool(2, 8);
    pool.Submit(JobFor(0));
    CopyPool::Result result;
    ASSERT_TRUE(Next(pool, result));
    EXPECT_TRUE(result.begun);
    EXPECT_FALSE(result.copied);
    EXPECT_EQ(DWORD(ERROR_FILE_EXISTS), result.error);
    EXPECT_EQ("came meanwhile", ReadBytes(Out(0)));
}

TEST_F(CopyPoolTest, PauseHoldsEveryWorkerAndEachCopyGoesOnWhereItStopped) {
    const int workers = 3;
    const size_t size = 3 * kCopyChunkSize + 100;  // four chunks: a pause finds copies in the middle
    const std::vector<std::string> contents = MakeSources(12, size);
    CopyPool pool(workers, 64);
    for (int i = 0; i < 12; ++i) pool.Submit(JobFor(i));
    // Paused once copies are under way.
    ASSERT_TRUE(WaitUntil([&] { return seen.Calls() >= 2; }, 10000, 1));
    pool.SetPaused(true);
    ASSERT_TRUE(WaitUntil([&] { return pool.Held() == static_cast<size_t>(workers); }, 10000, 1))
        << "held: " << pool.Held();
    // Held: no chunk is copied, no job starts and none ends while the pool stays paused.
    const int callsWhenHeld = seen.Calls();
    size_t ended = 0;
    for (CopyPool::Result r; pool.TakeNext(r);) ++ended;
    WaitForSingleObject(pool.ReadyEvent(), 0);  // what those ends signalled is taken
    for (int look = 0; look < 5; ++look) {
        EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(pool.ReadyEvent(), 40));
        EXPECT_EQ(callsWhenHeld, seen.Calls());
        EXPECT_EQ(static_cast<size_t>(workers), pool.Held());
    }
    EXPECT_LT(ended, 12u);

    pool.SetPaused(false);
    for (size_t i = ended; i < 12; ++i) {
        CopyPool::Result result;
        ASSERT_TRUE(Next(pool, result));
        EXPECT_TRUE(result.copied) << result.error;
    }
    for (int i = 0; i < 12; ++i) EXPECT_EQ(contents[i], ReadBytes(Out(i))) << Name(i);
    // Each copy went on from where it stood: its progress never went back.
    std::lock_guard<std::mutex> hold(seen->lock);
    for (const auto& job : seen->done) {
        for (size_t k = 1; k < job.second.size(); ++k) EXPECT_GT(job.second[k], job.second[k - 1]) << job.first;
        EXPECT_EQ(static_cast<int64_t>(size), job.second.back()) << job.first;
    }
}

TEST_F(CopyPoolTest, AbortCancelsRunningCopiesDropsTheRestAndLeavesNothingPartial) {
    const std::vector<std::string> contents = MakeSources(20, 3 * kCopyChunkSize + 1);
    CopyPool pool(2, 64);
    for (int i = 0; i < 20; ++i) pool.Submit(JobFor(i));
    ASSERT_TRUE(WaitUntil([&] { return seen.Calls() >= 1; }, 10000, 1));
    // Paused in the middle, then aborted: the held copies are cancelled without going on.
    pool.SetPaused(true);
    ASSERT_TRUE(WaitUntil([&] { return pool.Held() == 2; }, 10000, 1));
    pool.Abort();
    EXPECT_TRUE(pool.Aborted());
    int copied = 0, cancelled = 0, dropped = 0;
    for (int i = 0; i < 20; ++i) {
        CopyPool::Result result;
        ASSERT_TRUE(Next(pool, result)) << i;
        if (!result.begun) {
            ++dropped;
            EXPECT_FALSE(Exists(Out(i))) << Name(i);
        } else if (result.copied) {
            ++copied;
            EXPECT_EQ(contents[i], ReadBytes(Out(i)));
            EXPECT_EQ(0, dropped) << "a job after a dropped one was copied";
        } else {
            ++cancelled;
            EXPECT_EQ(DWORD(ERROR_REQUEST_ABORTED), result.error);
            EXPECT_EQ(0, dropped);
        }
    }
    // Held in the middle of a copy, or before the next job.
    EXPECT_LE(cancelled, 2);
    EXPECT_GT(dropped, 0);
    EXPECT_EQ(20, copied + cancelled + dropped);
    // Only complete copies are there, and nothing beside them.
    EXPECT_EQ(static_cast<size_t>(copied), NamesIn(out).size());

    // A job handed on after the abort is never begun.
    pool.Submit(JobFor(0));
    CopyPool::Result late;
    ASSERT_TRUE(Next(pool, late));
    EXPECT_FALSE(late.begun);
}

TEST_F(CopyPoolTest, ThePoolGoingAwayStopsAndJoinsItsWorkers) {
    MakeSources(30, 2 * kCopyChunkSize);
    {
        CopyPool pool(4, 64);
        for (int i = 0; i < 30; ++i) pool.Submit(JobFor(i));
        ASSERT_TRUE(WaitUntil([&] { return seen.Calls() >= 1; }, 10000, 1));
        pool.SetPaused(true);
    }
    // Joined: no worker runs a chunk any more, and what was cut short is gone.
    const int calls = seen.Calls();
    for (const std::string& name : NamesIn(out)) {
        const int i = std::atoi(name.c_str() + 1);
        EXPECT_EQ(Bytes(2 * kCopyChunkSize, static_cast<uint32_t>(i + 1)), ReadBytes(out + "\\" + name)) << name;
    }
    EXPECT_EQ(calls, seen.Calls());
}

TEST_F(CopyPoolTest, CutsJobsCarryTheSourceAsItWasAndAsTheCopyReadIt) {
    MakeSources(2, 5000);
    CopyPool pool(2, 8);
    pool.Submit(JobFor(0, true));
    pool.Submit(JobFor(1, false));
    CopyPool::Result kept, plain;
    ASSERT_TRUE(Next(pool, kept));
    ASSERT_TRUE(Next(pool, plain));
    FileState now;
    ASSERT_TRUE(GetFileState(Src(0), now));
    EXPECT_TRUE(kept.copied);
    EXPECT_TRUE(kept.before == now);
    EXPECT_TRUE(kept.read == now);
    EXPECT_TRUE(plain.copied);
    EXPECT_FALSE(plain.before.SameFile(now)) << "nothing is read for a plain copy";
    EXPECT_EQ(0u, plain.read.volume);
}

TEST(CopyPoolWorkers, SizedToTheMachineAndAtMostFour) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const int workers = CopyPool::WorkersForThisMachine();
    EXPECT_GE(workers, 1);
    EXPECT_LE(workers, 4);
    EXPECT_EQ(std::min<int>(4, static_cast<int>(info.dwNumberOfProcessors)), workers);
}

}  // namespace

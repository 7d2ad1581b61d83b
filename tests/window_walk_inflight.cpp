// Small files copied in flight on worker threads, through the real main window: the same log, the
// same counters and the same files as a run that copies one file after another; a file that came
// under a free name is asked about at its turn, before anything is copied to it; "Pause" holds every
// worker and each copy goes on where it stood; "Cancel" stops them and leaves nothing partial; and Cut
// deletes no source whose copy failed, filled the disk, or is gone (removed while it was written, or
// before its turn came).
#include "window_walk_fixture.h"

#include "Conflictform.h"
#include "Copypool.h"
#include "Copyroutine.h"
#include "Stampname.h"
#include "copypool_chunks.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <map>
#include <mutex>
#include <string>
#include <vector>

using namespace test_support;
using namespace walk_test;

namespace {

constexpr int64_t kSmall = 3 * 256 * 1024 + 100;  // copied in flight; a few chunks each

using pool_test::ChunkRecorder;

std::string Pattern(size_t size, uint32_t seed) { return PseudoRandomBytes(size, seed); }

// The file names of a folder in the order the walk meets them (the system's listing order).
std::vector<std::string> ListingOrder(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(entry.cFileName);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return names;
}

// The log between the start and the end time: what the walk wrote, without the clock.
std::string BetweenTimes(const std::string& log) {
    const size_t start = log.find("\r\nStarting Time ");
    const size_t from = start == std::string::npos ? start : log.find("\r\n", start + 2);
    const size_t to = log.rfind("\r\nEnding Time ");
    if (from == std::string::npos || to == std::string::npos || to < from) return "(no walk in the log)";
    return log.substr(from, to - from);
}

// What a run of 60 new files met when another program put a file (spelt `spelling` of the 46th name)
// into the new destination folder while the first copies ran, and the question about it was answered.
struct LateArrival {
    std::string late;      // the source's name
    std::string lateCopy;  // its destination, as the walk spells it
    std::string asked, contentWhenAsked;
    int64_t doneWhenAsked = -1;
};

class InFlight : public RunTest {
protected:
    void TearDown() override {
        SetCopyWorkersForRuns(-1);
        RunTest::TearDown();
    }

    // After a cancel: every file at out\src is a whole copy of the source of its name, and some
    // sources were not reached; the copies.
    Snapshot OnlyWholeCopiesOfSome() {
        const Snapshot sources = TakeSnapshot(dir / "src");
        const Snapshot copies = TakeSnapshot(dir / "out\\src");
        for (const auto& copy : copies) {
            EXPECT_EQ(1u, sources.count(copy.first)) << "not a source's name: " << copy.first;
            if (sources.count(copy.first) != 0) {
                EXPECT_EQ(sources.at(copy.first), copy.second) << copy.first << " is partial";
            }
        }
        EXPECT_LT(copies.size(), sources.size()) << "the cancel came before the end";
        return copies;
    }

    // `count` files of `size` bytes in `folder` (below the test's folder); their paths.
    std::vector<std::string> Files(const std::string& folder, int count, size_t size, uint32_t seed = 1) {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i)
            paths.push_back(dir.File(folder + "\\f" + std::to_string(i) + ".bin",
                                     Pattern(size, seed + static_cast<uint32_t>(i))));
        return paths;
    }

    LateArrival RunWithLateArrival(const std::function<std::string(const std::string&)>& spelling, int answer) {
        SetCopyWorkersForRuns(3);
        MakeWindow();
        Files("src", 60, 2000);
        const std::vector<std::string> order = ListingOrder(dir / "src");
        LateArrival met;
        if (order.size() != 60u) {
            ADD_FAILURE() << "the sources were not laid";
            return met;
        }
        met.late = order[45];
        met.lateCopy = dir / ("out\\src\\" + met.late);
        // The destination folder is new: no name in it is looked up. While the first copies run,
        // another program puts a file under a name still to come.
        const std::string arrival = dir / ("out\\src\\" + spelling(met.late));
        seen->first = [arrival](const std::string&) { WriteBytes(arrival, "came meanwhile"); };
        FileAnswer = [this, &met, answer] {
            met.asked = FileExistsForm->FileLabel->Caption();
            met.contentWhenAsked = ReadBytes(met.lateCopy);
            met.doneWhenAsked = Win->FDoneFiles;
            return TModalResult(answer);
        };
        Prepare(opCopy, {dir / "src"}, dir / "out");
        Begin();
        FileAnswer = nullptr;
        return met;
    }

    void ExpectAskedAtItsTurn(const LateArrival& met) {
        EXPECT_EQ(1, FileQuestions);
        EXPECT_EQ(met.lateCopy, met.asked);
        EXPECT_EQ("came meanwhile", met.contentWhenAsked) << "asked before anything was copied to it";
        EXPECT_EQ(45, met.doneWhenAsked) << "every earlier file's copy is counted, no later one";
    }

    int Chunked() const { return seen.Calls(); }

    // 60 new files for a Cut whose question about the 21st (another program puts a file under its name
    // at the first chunk) holds back the turns of the later files, copied slowly in flight meanwhile:
    // the walk has handed them on long before the question's turn comes. Their names in walk order.
    std::vector<std::string> LayHeldBackRun() {
        MakeWindow();
        Files("src", 60, 2000);
        std::vector<std::string> order = ListingOrder(dir / "src");
        if (order.size() < 21) return order;
        const std::string asked = dir / ("out\\src\\" + order[20]);
        seen->calls = 0;
        seen->first = [asked](const std::string&) { WriteBytes(asked, "came meanwhile"); };
        seen->slowMs = 20;
        return order;
    }

    ChunkRecorder seen;
};

// ---- The same run either way ----

// What a run leaves: its walk's log, its report, what was asked (with the counters at that moment),
// and the trees of the sources and the destination.
struct RunOutcome {
    std::string walkLog;
    Report report;
    std::vector<std::string> questions;
    Snapshot sources, destination;
};

struct SameRunCase {
    const char* name;
    TOperation op;
};

void PrintTo(const SameRunCase& c, std::ostream* os) { *os << c.name; }

class SameRun : public InFlight, public testing::WithParamInterface<SameRunCase> {
protected:
    // Small files in three folders with, between them: two small sources that another program holds
    // without sharing (their copies fail), a large file (copied on the window's thread), a large one
    // held the same way, an existing destination folder with two files that are asked about (one
    // read-only); for Cut, a small source that cannot be deleted.
    void Lay() {
        Files("src\\a", 25, 3000, 1);
        Files("src\\b", 25, static_cast<size_t>(kSmall), 100);
        Files("src\\c", 25, 1500, 200);
        dir.File("src\\b\\large.bin", Pattern(3 << 20, 7));
        dir.File("src\\c\\held large.bin", Pattern(2 << 20, 8));
        dir.File("top.txt", "a top-level file");
        dir.File("out\\src\\c\\f3.bin", "an older copy");
        dir.File("out\\src\\c\\f4.bin", "a read-only copy");
        ASSERT_TRUE(SetFileAttributesA((dir / "out\\src\\c\\f4.bin").c_str(), FILE_ATTRIBUTE_READONLY));
        held_.clear();
        for (const char* name : {"src\\a\\f7.bin", "src\\b\\f20.bin", "src\\c\\held large.bin"})
            held_.push_back(std::make_unique<HeldOpen>(dir / name, GENERIC_READ, 0));
        if (GetParam().op == opCut)
            held_.push_back(std::make_unique<HeldOpen>(dir / "src\\a\\f9.bin", GENERIC_READ, FILE_SHARE_READ));
        // Names the code page holds only as look-alikes: Copy logs them where the walk meets them.
        for (const char* folder : {"src\\a", "src\\b", "src\\c"}) WriteWide(dir / folder, L"\u03a9 omega.bin", "omega");
    }

    RunOutcome RunWith(int workers) {
        RunOutcome outcome;
        SetCopyWorkersForRuns(workers);
        MakeWindow();
        FolderAnswer = [] { return TModalResult(AnswerUpdate); };  // into the existing folder
        FileAnswer = [&] {
            outcome.questions.push_back(FileExistsForm->FileLabel->Caption() + " done " +
                                        std::to_string(Win->FDoneFiles) + " errors " +
                                        std::to_string(Win->FErrorFiles) + " log " + std::to_string(Log().size()));
            return TModalResult(AnswerOverwrite);
        };
        Prepare(GetParam().op, {dir / "src", dir / "top.txt"}, dir / "out");
        Begin();
        held_.clear();
        outcome.walkLog = BetweenTimes(Log());
        outcome.report = LastReport();
        outcome.sources = TakeSnapshot(dir / "src");
        outcome.destination = TakeSnapshot(dir / "out");
        return outcome;
    }

    void Reset() {
        SetFileAttributesA((dir / "out\\src\\c\\f4.bin").c_str(), FILE_ATTRIBUTE_NORMAL);
        RunHost("rm -rf " + Quoted(HostName(dir / "src")) + " " + Quoted(HostName(dir / "out")) + " " +
                Quoted(HostName(dir / "top.txt")));
    }

    std::vector<std::unique_ptr<HeldOpen>> held_;
};

TEST_P(SameRun, GivesTheSerialRunsLogCountsQuestionsAndFiles) {
    ASSERT_NO_FATAL_FAILURE(Lay());
    const RunOutcome serial = RunWith(1);
    EXPECT_EQ(0, Chunked()) << "one file after another: no worker";
    Reset();
    ASSERT_NO_FATAL_FAILURE(Lay());
    seen->slowMs = 2;  // the copies in flight end late: nothing may overtake their results
    const RunOutcome pooled = RunWith(4);
    EXPECT_GT(Chunked(), 0) << "the small files went to the workers";

    EXPECT_EQ(serial.walkLog, pooled.walkLog);
    EXPECT_EQ(serial.questions, pooled.questions);
    EXPECT_EQ(serial.report.all, pooled.report.all);
    EXPECT_EQ(serial.report.copied, pooled.report.copied);
    EXPECT_EQ(serial.report.errors, pooled.report.errors);
    EXPECT_EQ(serial.report.size, pooled.report.size);
    EXPECT_EQ(serial.sources, pooled.sources);
    EXPECT_EQ(serial.destination, pooled.destination);

    // The run is what it should be, not only the same twice: the three held sources, the three
    // look-alike names (and for Cut the source that cannot go) logged, the two files asked about
    // replaced (the read-only one too).
    const int cutFailure = GetParam().op == opCut ? 1 : 0;
    EXPECT_EQ(81, pooled.report.all);
    EXPECT_EQ(75, pooled.report.copied);
    EXPECT_EQ(6 + cutFailure, pooled.report.errors) << pooled.walkLog;
    EXPECT_EQ(3, Count(pooled.walkLog, " has a name that the system code page cannot hold"));
    EXPECT_EQ(3, Count(pooled.walkLog, " Failed to copy file from "));
    EXPECT_EQ(cutFailure, Count(pooled.walkLog, " is copied but failed to be deleted!"));
    ASSERT_EQ(2u, pooled.questions.size());
    EXPECT_EQ(ReadBytes(dir / "out\\src\\c\\f3.bin"), Pattern(1500, 203));
    EXPECT_EQ(ReadBytes(dir / "out\\src\\c\\f4.bin"), Pattern(1500, 204));
    if (GetParam().op == opCut) {
        EXPECT_TRUE(Exists(dir / "src\\a\\f9.bin"));
        EXPECT_FALSE(Exists(dir / "src\\a\\f8.bin"));
        EXPECT_TRUE(Exists(dir / "src\\a\\f7.bin")) << "not copied, not deleted";
    }
}

INSTANTIATE_TEST_SUITE_P(CopyAndCut, SameRun,
                         testing::Values(SameRunCase{"Copy", opCopy}, SameRunCase{"Cut", opCut}),
                         [](const testing::TestParamInfo<SameRunCase>& info) { return info.param.name; });

// ---- The workers start with the first file for them ----

// Threads of this program as they start and end, from a thread callback of the program's own
// image (the system calls it in every new thread before the thread's own code runs, and as it ends).
std::atomic<int> liveThreads{0};
std::atomic<int> mostThreads{0};

void NTAPI CountThread(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_THREAD_ATTACH) {
        const int now = ++liveThreads;
        int most = mostThreads.load();
        while (now > most && !mostThreads.compare_exchange_weak(most, now)) continue;  // `most` is reread
    } else if (reason == DLL_THREAD_DETACH) {
        --liveThreads;
    }
}

extern "C" __attribute__((section(".CRT$XLY"), used)) const PIMAGE_TLS_CALLBACK countThreadCallback = CountThread;

// How many threads more than before `run` this program had at once while it ran.
int MostNewThreadsDuring(const std::function<void()>& run) {
    const int before = liveThreads.load();
    mostThreads = before;
    run();
    return mostThreads.load() - before;
}

TEST_F(InFlight, ARunOfALargeFileAloneStartsNoWorkers) {
    MakeWindow();
    dir.File("src\\big.bin", Pattern(4 << 20, 7));
    Prepare(opCopy, {dir / "src"}, dir / "out1");
    // A run without workers gives the threads that the window starts by itself (its animations).
    SetCopyWorkersForRuns(1);
    const int withoutWorkers = MostNewThreadsDuring([&] { Begin(); });
    SetCopyWorkersForRuns(4);
    Destination(dir / "out2");
    const int withWorkers = MostNewThreadsDuring([&] { Begin(); });
    EXPECT_LE(withWorkers, withoutWorkers) << "workers were started for a run that has no file for them";
    for (const char* out : {"out1", "out2"})
        EXPECT_EQ(ReadBytes(dir / "src\\big.bin"), ReadBytes(dir / (std::string(out) + "\\src\\big.bin"))) << out;
    EXPECT_EQ(1, LastReport().copied);
    EXPECT_EQ(0, Chunked());
}

TEST_F(InFlight, SmallFilesAfterALargeOneStillGoInFlight) {
    SetCopyWorkersForRuns(3);
    MakeWindow();
    dir.File("big.bin", Pattern(3 << 20, 9));
    Files("small", 12, static_cast<size_t>(kSmall));
    // The large file comes first: the workers start only at the first small file.
    Prepare(opCopy, {dir / "big.bin", dir / "small"}, dir / "out");
    Begin();
    EXPECT_GT(Chunked(), 0) << "the small files were not copied in flight";
    EXPECT_EQ(12u, seen->done.size());
    EXPECT_EQ(ReadBytes(dir / "big.bin"), ReadBytes(dir / "out\\big.bin"));
    EXPECT_EQ(TakeSnapshot(dir / "small"), TakeSnapshot(dir / "out\\small"));
    const Report r = LastReport();
    EXPECT_EQ(13, r.copied);
    EXPECT_EQ(0, r.errors);
}

// ---- A name taken meanwhile ----

TEST_F(InFlight, AFileThatCameUnderAFreeNameIsAskedAboutAtItsTurnBeforeItIsCopied) {
    const LateArrival met = RunWithLateArrival([](const std::string& name) { return name; }, AnswerOverwrite);
    ExpectAskedAtItsTurn(met);
    EXPECT_EQ(ReadBytes(dir / ("src\\" + met.late)), ReadBytes(met.lateCopy));
    const Report r = LastReport();
    EXPECT_EQ(60, r.copied);
    EXPECT_EQ(0, r.errors);
    EXPECT_EQ(TakeSnapshot(dir / "src"), TakeSnapshot(dir / "out\\src"));
}

// The file comes spelt in another case: to the system that is the same name, so it is asked about
// just the same, and the folder never holds the two spellings side by side, whatever the answer.
struct CaseTwinCase {
    const char* name;
    int answer;
    bool replaced;  // the copy takes the file's place
};

void PrintTo(const CaseTwinCase& c, std::ostream* os) { *os << c.name; }

class CaseTwin : public InFlight, public testing::WithParamInterface<CaseTwinCase> {};

TEST_P(CaseTwin, AFileThatCameUnderAnotherCaseIsAskedAboutAndNeverDoubled) {
    const CaseTwinCase c = GetParam();
    const LateArrival met = RunWithLateArrival([](const std::string& name) { return UpperCase(name); }, c.answer);
    ASSERT_NE(met.late, UpperCase(met.late));
    ExpectAskedAtItsTurn(met);
    const std::vector<std::string> names = ListingOrder(dir / "out\\src");
    EXPECT_EQ(60u, names.size());
    EXPECT_EQ(1, std::count_if(names.begin(), names.end(),
                               [&](const std::string& name) { return UpperCase(name) == UpperCase(met.late); }))
        << "one file under the name, in one spelling";
    EXPECT_EQ(c.replaced ? ReadBytes(dir / ("src\\" + met.late)) : std::string("came meanwhile"),
              ReadBytes(met.lateCopy));
    const Report r = LastReport();
    EXPECT_EQ(c.replaced ? 60 : 59, r.copied);
    EXPECT_EQ(0, r.errors);
}

INSTANTIATE_TEST_SUITE_P(Answers, CaseTwin,
                         testing::Values(CaseTwinCase{"Overwrite", AnswerOverwrite, true},
                                         CaseTwinCase{"Skip", AnswerSkip, false}),
                         [](const testing::TestParamInfo<CaseTwinCase>& info) { return info.param.name; });

// The copies in flight are applied at their turn, which a question can keep waiting: a copy that is
// gone by then (the user removed it meanwhile) does not let Cut delete its source.
TEST_F(InFlight, ACutSourceStaysWhenItsCopyIsGoneBeforeItsTurn) {
    SetCopyWorkersForRuns(3);
    const std::vector<std::string> order = LayHeldBackRun();
    ASSERT_EQ(60u, order.size());
    const Snapshot before = TakeSnapshot(dir / "src");
    std::vector<std::string> removed;  // the names whose whole copies went before their turn
    FileAnswer = [&] {
        // The later files whose copies have begun (at least the one a worker took up next): they come
        // to lie whole under their names.
        std::vector<std::pair<std::string, std::string>> later;
        const auto begun = [&] {
            later.clear();
            std::lock_guard<std::mutex> hold(seen->lock);
            for (size_t k = 21; k < order.size(); ++k)
                if (seen->done.count(dir / ("src\\" + order[k])))
                    later.emplace_back(dir / ("src\\" + order[k]), dir / ("out\\src\\" + order[k]));
            return !later.empty();
        };
        EXPECT_TRUE(WaitUntil(begun, 5000, 2)) << "no later copy begins";
        EXPECT_TRUE(WaitUntil(
            [&] {
                for (const auto& copy : later)
                    if (ReadBytes(copy.second) != ReadBytes(copy.first)) return false;
                return true;
            },
            5000, 5));
        for (const auto& copy : later)
            if (DeleteFileA(copy.second.c_str())) removed.push_back(ExtractFileName(copy.first));
        return TModalResult(AnswerSkip);
    };
    Prepare(opCut, {dir / "src"}, dir / "out");
    Begin();
    ASSERT_EQ(1, FileQuestions);
    ASSERT_FALSE(removed.empty()) << "no copy was whole before its turn";

    const Snapshot left = TakeSnapshot(dir / "src");
    for (const std::string& name : removed) {
        ASSERT_EQ(1u, left.count(name)) << name << " is lost";
        EXPECT_EQ(before.at(name), left.at(name)) << name;
        EXPECT_EQ(1, Count(WalkLog(), "\r\nFile " + dir / ("src\\" + name) + " is copied but its copy " +
                                          dir / ("out\\src\\" + name) + " is gone, so it is not deleted!"))
            << WalkLog();
    }
    const Report r = LastReport();
    EXPECT_EQ(59, r.copied);
    EXPECT_EQ(static_cast<long long>(removed.size()), r.errors);
}

// A source changed after its copy was complete and before its turn came (a question holds the turn
// back while later copies complete): Cut keeps it, whatever the change, with its new data, and says
// so; its copy is the whole old file. The change with its last-write time put back differs from the
// file that was copied only in its data and in the time of its last change.
TEST_F(InFlight, ACutSourceChangedAfterItsCopyStays) {
    struct Change {
        const char* name;
        std::function<void(const std::string& src)> apply;
    };
    const auto rewrite = [](const std::string& src, bool keepTime) {
        HANDLE file = CreateFileA(src.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        FILETIME written{};
        ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &written));
        const std::string bytes(ReadBytes(src).size(), 'N');
        DWORD done = 0;
        ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr));
        if (keepTime) {
            ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
        }
        CloseHandle(file);
    };
    const auto replace = [](const std::string& src, const std::string& bytes, bool keepTime) {
        const std::string other = src + ".new";
        ASSERT_TRUE(WriteBytes(other, bytes));
        if (keepTime) {
            WIN32_FILE_ATTRIBUTE_DATA data{};
            ASSERT_TRUE(GetFileAttributesExA(src.c_str(), GetFileExInfoStandard, &data));
            HANDLE file = CreateFileA(other.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(INVALID_HANDLE_VALUE, file);
            ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &data.ftLastWriteTime));
            CloseHandle(file);
        }
        ASSERT_TRUE(MoveFileExA(other.c_str(), src.c_str(), MOVEFILE_REPLACE_EXISTING));
    };
    const std::vector<Change> changes = {
        {"appended", [](const std::string& src) { ASSERT_TRUE(WriteBytes(src, ReadBytes(src) + "more")); }},
        {"truncated", [](const std::string& src) { ASSERT_TRUE(WriteBytes(src, ReadBytes(src).substr(0, 100))); }},
        {"rewritten", [&](const std::string& src) { rewrite(src, false); }},
        {"rewritten, its last-write time put back", [&](const std::string& src) { rewrite(src, true); }},
        {"replaced by a rename", [&](const std::string& src) { replace(src, "another file", false); }},
        {"replaced by a rename with its bytes and time",
         [&](const std::string& src) { replace(src, ReadBytes(src), true); }},
    };
    SetCopyWorkersForRuns(3);
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        const std::vector<std::string> order = LayHeldBackRun();
        ASSERT_EQ(60u, order.size());
        const Snapshot before = TakeSnapshot(dir / "src");
        FileQuestions = 0;
        std::string changed, changedBytes;  // the source changed, and what it holds then
        FileAnswer = [&] {
            // The first later file whose copy is whole.
            EXPECT_TRUE(WaitUntil(
                [&] {
                    for (size_t k = 21; k < order.size() && changed.empty(); ++k) {
                        const std::string src = dir / ("src\\" + order[k]);
                        if (ReadBytes(dir / ("out\\src\\" + order[k])) == ReadBytes(src)) changed = src;
                    }
                    return !changed.empty();
                },
                5000, 2))
                << "no later copy is whole";
            if (!changed.empty()) {
                change.apply(changed);
                changedBytes = ReadBytes(changed);
            }
            return TModalResult(AnswerSkip);
        };
        Prepare(opCut, {dir / "src"}, dir / "out");
        Begin();
        FileAnswer = nullptr;
        seen->first = nullptr;
        ASSERT_EQ(1, FileQuestions);
        ASSERT_FALSE(changed.empty());
        EXPECT_TRUE(Exists(changed)) << "the changed source is lost";
        EXPECT_EQ(changedBytes, ReadBytes(changed));
        const std::string name = ExtractFileName(changed);
        EXPECT_EQ(before.at(name), FileDigest(Wide(dir / ("out\\src\\" + name)))) << "its copy is the whole old file";
        EXPECT_EQ(1, Count(WalkLog(), "\r\nFile " + changed + " is copied but changed while it was copied, so it is "
                                                             "not deleted!"))
            << WalkLog();
        const Report r = LastReport();
        EXPECT_EQ(59, r.copied);
        EXPECT_EQ(1, r.errors);
        RunHost("rm -rf " + Quoted(HostName(dir / "src")) + " " + Quoted(HostName(dir / "out")));
    }
}

// ---- Pause and Cancel ----

TEST_F(InFlight, PauseHoldsEveryWorkerAndEachCopyGoesOnWhereItStood) {
    const int workers = 3;
    SetCopyWorkersForRuns(workers);
    MakeWindow();
    Files("src", 40, static_cast<size_t>(kSmall));
    Prepare(opCopy, {dir / "src"}, dir / "out");
    int atPause = -1, ticks = 0, mostWhilePaused = -1;
    Snapshot whilePaused;
    Steps({
        [&] {
            if (Chunked() < 2) return false;
            Win->bbPauseClick(Win->bbPause);
            atPause = Chunked();
            return true;
        },
        [&] {
            // Each worker finishes at most the chunk it is in; then nothing moves.
            mostWhilePaused = Chunked();
            if (++ticks == 10) whilePaused = TakeSnapshot(dir / "out");
            return ticks >= 30;
        },
        [&] {
            EXPECT_EQ(whilePaused, TakeSnapshot(dir / "out")) << "nothing was written while paused";
            Win->bbPauseClick(Win->bbPause);
            return true;
        },
    });
    Begin();
    ASSERT_EQ(3u, StepsDone()) << "the run ended before it could be paused";
    EXPECT_LE(mostWhilePaused, atPause + workers);
    EXPECT_LT(mostWhilePaused, 40 * 4) << "paused before the end";
    EXPECT_EQ(TakeSnapshot(dir / "src"), TakeSnapshot(dir / "out\\src"));
    const Report r = LastReport();
    EXPECT_EQ(40, r.copied);
    EXPECT_EQ(0, r.errors);
    EXPECT_EQ(0, Count(Log(), "User abort!"));
    std::lock_guard<std::mutex> hold(seen->lock);
    EXPECT_EQ(40u, seen->done.size());
    for (const auto& job : seen->done) {
        for (size_t k = 1; k < job.second.size(); ++k)
            EXPECT_GT(job.second[k], job.second[k - 1]) << job.first << ": started again";
    }
}

TEST_F(InFlight, CancelStopsEveryWorkerAndLeavesOnlyWholeCopies) {
    const int workers = 4;
    SetCopyWorkersForRuns(workers);
    MakeWindow();
    Files("src", 80, static_cast<size_t>(kSmall));
    Prepare(opCopy, {dir / "src"}, dir / "out");
    int atCancel = -1;
    Steps({
        [&] {
            if (Chunked() < 6) return false;
            Win->bbCancelClick(Win->bbCancel);
            atCancel = Chunked();
            return true;
        },
    });
    Begin();
    ASSERT_EQ(1u, StepsDone());
    EXPECT_LE(Chunked(), atCancel + workers) << "a worker went on after the cancel";

    const Snapshot copies = OnlyWholeCopiesOfSome();
    const Report r = LastReport();
    EXPECT_EQ(static_cast<long long>(copies.size()), r.copied);
    EXPECT_EQ(Count(WalkLog(), " Failed to copy file from "), r.errors);
    EXPECT_LE(r.errors, workers);
    // The files not begun are dropped as a walk that stops at the cancel never meets them.
    EXPECT_EQ(r.all, r.copied + r.errors);
    EXPECT_EQ(1, Count(Log(), "\r\nUser abort!"));
    EXPECT_EQ(1, Count(Log(), "\r\n**Report**"));
    EXPECT_TRUE(Idle());
}

// A destination that fills while copies are in flight: each copy that does not fit fails, is logged
// and counted, and leaves nothing under its name; a Cut deletes the source of a whole copy only.
// "Cancel" in the middle of a Cut of a folder tree: every file lies whole in one place, at its source
// or at the destination, and the report counts as cut exactly the files at the destination.
TEST_F(InFlight, CancelDuringACutOfATreeLeavesEveryFileWholeInOnePlace) {
    SetCopyWorkersForRuns(4);
    MakeWindow();
    for (const char* folder : {"src\\a", "src\\b", "src\\b\\c"}) Files(folder, 30, static_cast<size_t>(kSmall));
    const Snapshot before = TakeSnapshot(dir / "src");
    Prepare(opCut, {dir / "src"}, dir / "out");
    Steps({
        [&] {
            if (Chunked() < 40) return false;
            Win->bbCancelClick(Win->bbCancel);
            return true;
        },
    });
    Begin();
    ASSERT_EQ(1u, StepsDone());

    const Snapshot left = TakeSnapshot(dir / "src");
    const Snapshot moved = TakeSnapshot(dir / "out\\src");
    long long files = 0;
    for (const auto& entry : before) {
        if (entry.second == "folder") continue;
        ++files;
        const bool there = left.count(entry.first) != 0, here = moved.count(entry.first) != 0;
        EXPECT_NE(there, here) << entry.first << (there ? " is at both places" : " is lost");
        EXPECT_EQ(entry.second, there ? left.at(entry.first) : here ? moved.at(entry.first) : "") << entry.first;
    }
    long long cut = 0;
    for (const auto& entry : moved) cut += entry.second != "folder";
    EXPECT_LT(0, cut);
    EXPECT_LT(cut, files) << "the cancel came before the end";
    const Report r = LastReport();
    EXPECT_EQ(cut, r.copied) << WalkLog();
    EXPECT_EQ(Count(WalkLog(), " Failed to copy file from "), r.errors) << WalkLog();
    EXPECT_EQ(1, Count(Log(), "\r\nUser abort!"));
    EXPECT_TRUE(Idle());
}

TEST_F(InFlight, AFullDestinationFailsTheCopiesThatDoNotFitAndCutKeepsTheirSources) {
    const std::string mount = dir.Folder("small disk");
    const SmallFileSystem disk(mount);
    if (!disk.Mounted()) GTEST_SKIP() << "no small file system can be mounted here";
    SetCopyWorkersForRuns(4);
    MakeWindow();
    Files("src", 24, 100000);  // 2.4 MB for a disk of 1 MiB
    const Snapshot before = TakeSnapshot(dir / "src");
    Answers.push_back(IDYES);  // go on although the space does not suffice
    Prepare(opCut, {dir / "src"}, mount + "\\out");
    Begin();
    ASSERT_GT(Chunked(), 0) << "the files went to the workers";

    const Snapshot left = TakeSnapshot(dir / "src");
    const Snapshot copies = TakeSnapshot(mount + "\\out\\src");
    for (const auto& copy : copies) {
        ASSERT_EQ(1u, before.count(copy.first)) << "not a source's name: " << copy.first;
        EXPECT_EQ(before.at(copy.first), copy.second) << copy.first << " is partial";
        EXPECT_EQ(0u, left.count(copy.first)) << copy.first << " is copied whole and stays at the source";
    }
    for (const auto& file : before) {
        if (copies.count(file.first)) continue;
        ASSERT_EQ(1u, left.count(file.first)) << file.first << " is lost";
        EXPECT_EQ(file.second, left.at(file.first)) << file.first;
    }
    const Report r = LastReport();
    EXPECT_LT(0u, copies.size());
    EXPECT_EQ(static_cast<long long>(copies.size()), r.copied);
    EXPECT_EQ(static_cast<long long>(before.size() - copies.size()), r.errors);
    EXPECT_EQ(r.errors, Count(WalkLog(), " Failed to copy file from ")) << WalkLog();
    EXPECT_EQ(r.errors, Count(WalkLog(), "\r\nBecause " + LastErrorText(ERROR_DISK_FULL))) << WalkLog();
}

// Another program (outside the system's sharing rules, as a program of the host is) removes a file
// while it is copied in flight: that copy is a failure, and Cut keeps its source.
TEST_F(InFlight, ACopyRemovedWhileInFlightIsAFailureAndCutKeepsItsSource) {
    SetCopyWorkersForRuns(4);
    MakeWindow();
    const std::vector<std::string> paths = Files("src", 8, static_cast<size_t>(kSmall));
    const Snapshot before = TakeSnapshot(dir / "src");
    std::string removed;  // the copy's name; what it writes lies under a temporary one until it is complete
    seen->first = [&](const std::string& src) {
        removed = dir / "out\\src\\" + ExtractFileName(src);
        RunHost("rm -f " + Quoted(HostName(removed + kTemporarySuffix)));
    };
    Prepare(opCut, {dir / "src"}, dir / "out");
    Begin();
    ASSERT_FALSE(removed.empty()) << "no copy went to the workers";

    const std::string name = ExtractFileName(removed);
    const Snapshot left = TakeSnapshot(dir / "src");
    ASSERT_EQ(1u, left.count(name)) << name << " is lost";
    EXPECT_EQ(before.at(name), left.at(name));
    EXPECT_FALSE(Exists(removed));
    EXPECT_FALSE(Exists(removed + kTemporarySuffix));
    const Snapshot copies = TakeSnapshot(dir / "out\\src");
    for (const auto& copy : copies) EXPECT_EQ(before.at(copy.first), copy.second) << copy.first;
    const Report r = LastReport();
    EXPECT_EQ(static_cast<long long>(paths.size()) - 1, r.copied);
    EXPECT_EQ(1, r.errors);
    EXPECT_EQ(1, Count(WalkLog(), " Failed to copy file from " + dir / "src\\" + name + " to " + removed)) << WalkLog();
}

// ---- A folder of the copies' own in a large destination folder ----

// The names every copy of a run created, on whatever thread it ran.
struct CreatedNames {
    std::mutex lock;
    std::vector<std::string> paths;
    static CreatedNames*& Current() {
        static CreatedNames* current = nullptr;
        return current;
    }
    static void Note(const char* path) {
        CreatedNames* self = Current();
        if (self == nullptr) return;
        std::lock_guard<std::mutex> hold(self->lock);
        self->paths.push_back(path);
    }
    CreatedNames() {
        Current() = this;
        CopyCreateHook = Note;
    }
    ~CreatedNames() {
        CopyCreateHook = nullptr;
        Current() = nullptr;
    }
    int In(const std::string& folder) {
        std::lock_guard<std::mutex> hold(lock);
        return static_cast<int>(std::count_if(paths.begin(), paths.end(), [&](const std::string& p) {
            return AnsiLowerCase(ExtractFileDir(p)) == AnsiLowerCase(folder);
        }));
    }
};

// What lies under the copies' folder's name in the destination folder before the run.
enum class Before { Nothing, EmptyFolder, FolderWithAFile, File };

struct CopyFolderCase {
    const char* name;
    Before before;
    int files;            // copied into the one folder
    bool copiesInFolder;  // the copies are written in the folder of their own
};

class CopyFolder : public InFlight, public testing::WithParamInterface<CopyFolderCase> {};

// The run ends as usual: every file is copied whole, the copies' own folder was used where it could be
// and is gone, an empty one a killed run left is gone too, and what the user had under the name stays.
TEST_P(CopyFolder, IsUsedWhereItPaysAndNeverLeftAndNoUsersFolderIsTouched) {
    const CopyFolderCase& c = GetParam();
    SetCopyWorkersForRuns(3);
    MakeWindow();
    Files("src", c.files, 100);
    const std::string out = dir.Folder("out\\src");
    const std::string copies = out + "\\" + kCopyFolderName;
    if (c.before == Before::EmptyFolder || c.before == Before::FolderWithAFile) {
        ASSERT_TRUE(CreateDirectoryA(copies.c_str(), nullptr));
    }
    if (c.before == Before::FolderWithAFile) {
        ASSERT_TRUE(WriteBytes(copies + "\\mine.txt", "the user's"));
    }
    if (c.before == Before::File) {
        ASSERT_TRUE(WriteBytes(copies, "the user's file"));
    }
    Prepare(opCopy, {dir / "src"}, dir / "out");
    CreatedNames created;
    bool seenDuringRun = false;
    Steps({[&] {
        seenDuringRun = seenDuringRun || (IsFolder(copies) && c.before != Before::FolderWithAFile &&
                                          c.before != Before::EmptyFolder);
        return false;
    }});
    Begin();

    const Report r = LastReport();
    EXPECT_EQ(c.files, r.copied);
    EXPECT_EQ(0, r.errors);
    Snapshot copied = TakeSnapshot(out);
    if (c.before == Before::FolderWithAFile) {
        EXPECT_EQ("folder", copied[kCopyFolderName]);
        EXPECT_EQ("the user's", ReadBytes(copies + "\\mine.txt"));
        copied.erase(std::string(kCopyFolderName));
        copied.erase(std::string(kCopyFolderName) + "/mine.txt");
    } else if (c.before == Before::File) {
        EXPECT_EQ("the user's file", ReadBytes(copies));
        copied.erase(std::string(kCopyFolderName));
    } else {
        EXPECT_FALSE(Exists(copies)) << "left after the run";
    }
    EXPECT_EQ(TakeSnapshot(dir / "src"), copied);
    if (c.copiesInFolder) {
        EXPECT_GE(created.In(copies), c.files - 256) << "copies written in the copies' folder from its 256th name on";
    } else {
        EXPECT_EQ(0, created.In(copies));
    }
    if (c.copiesInFolder && c.before == Before::Nothing) {
        EXPECT_TRUE(seenDuringRun);
    }
}

INSTANTIATE_TEST_SUITE_P(
    WhatWasThere, CopyFolder,
    testing::Values(CopyFolderCase{"a_large_folder", Before::Nothing, 300, true},
                    CopyFolderCase{"a_small_folder", Before::Nothing, 40, false},
                    CopyFolderCase{"an_empty_one_a_killed_run_left", Before::EmptyFolder, 300, true},
                    CopyFolderCase{"the_same_in_a_small_folder", Before::EmptyFolder, 40, false},
                    CopyFolderCase{"a_users_folder_with_a_file", Before::FolderWithAFile, 300, false},
                    CopyFolderCase{"a_users_file", Before::File, 300, false}),
    [](const testing::TestParamInfo<CopyFolderCase>& info) { return std::string(info.param.name); });

// "Cancel" in the middle of the copies written in their own folder: only whole copies stand under
// the files' names and the folder is gone.
TEST_F(InFlight, CancelLeavesNoFolderOfTheCopiesOwn) {
    SetCopyWorkersForRuns(3);
    MakeWindow();
    Files("src", 400, 100);
    const std::string copies = dir / ("out\\src\\" + std::string(kCopyFolderName));
    Prepare(opCopy, {dir / "src"}, dir / "out");
    Steps({[&] {
        if (Chunked() < 280 || !IsFolder(copies)) return false;
        Win->bbCancelClick(Win->bbCancel);
        return true;
    }});
    Begin();
    ASSERT_EQ(1u, StepsDone()) << "the run ended before the cancel";
    EXPECT_FALSE(Exists(copies));
    OnlyWholeCopiesOfSome();
    EXPECT_EQ(1, Count(Log(), "\r\nUser abort!"));
}

}  // namespace

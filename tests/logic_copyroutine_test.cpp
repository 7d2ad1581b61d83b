// The program's file copy: progress calls, cancel, stop and resume, what it carries over and how it
// fails.
#include "Copyroutine.h"
#include "E2eSupport.h"
#include "SysUtils.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace test_support;

// Sizes are 64-bit, so products such as 4 * 1024 * MiB in FileOverFourGiB are computed in int64_t
// and do not overflow an int.
const int64_t MiB = 1024 * 1024;
// The chunk size as int64_t, so it compares with ProgressCall's int64_t fields and multiplies into
// offsets without casts.
const int64_t kChunk = kCopyChunkSize;
// A full copy of this size makes five routine calls: one at the stream switch and one after each
// of the four chunks. Many tests below count on those five calls, or on the done values 0, kChunk,
// 2 * kChunk, 3 * kChunk and kTestSize.
const int64_t kTestSize = 3 * kChunk + 12345;  // three whole chunks and a short one

// Bytes that differ from offset to offset, seeded so that two files can differ everywhere.
std::string Pattern(int64_t size, uint32_t seed = 1) {
    // The string is sized once and filled in place, so a size of zero gives an empty string and no
    // state steps.
    std::string bytes(static_cast<size_t>(size), '\0');
    // The seed is mixed into the starting state, so seeds 1, 3, 4, 5, 6 and 7 give different byte
    // streams. This lets a rewritten source of the same size differ from the first one.
    uint32_t x = seed * 2654435761u + 12345;
    for (char& c : bytes) {
        // One multiply-add step per byte. Unsigned arithmetic wraps modulo 2^32, so the sequence
        // is the same on every run and every machine.
        x = x * 1664525u + 1013904223u;
        // The byte is the top 8 bits of the state; for example, a state of 0xAB12CD34 gives the
        // byte 0xAB.
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

// Returns -1 when the path cannot be read, for example when nothing is there. CopyWithoutLinks
// relies on this: a missing file never matches the progress done count.
int64_t GetFileSize64Of(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    // High and low DWORDs joined into one size; for example, high 1 and low 5 give 4294967301
    // bytes.
    return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Compares without printing megabytes on failure.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
    // Equal strings pass without the scan, which matters for the multi-megabyte comparisons.
    if (actual == expected) return ::testing::AssertionSuccess();
    // at ends at the first differing byte, or at the shorter length when one string is a prefix of
    // the other. For "abc" against "abd" that is 2; for "ab" against "abc" it is 2.
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    // Only the two sizes and the first differing offset are printed, never the contents.
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                         << ", first difference at byte " << at;
}

// One call of the progress routine.
struct ProgressCall {
    // total and done cover the whole file. streamSize and streamDone cover the current stream; for
    // the single data stream these tests copy, they equal total and done.
    int64_t total;
    int64_t done;
    int64_t streamSize;
    int64_t streamDone;
    // The stream number as the copy reports it. The progress test expects 1 on every call.
    DWORD stream;
    DWORD reason;
    // True only when both handles are neither null nor INVALID_HANDLE_VALUE.
    bool handlesGiven;
};

// Records every call of the routine and answers with `answer` (continue when it is not set).
struct Recorder {
    // Calls kept in the order they arrived, so tests can index them by call number and read
    // front() for where a copy started or resumed.
    std::vector<ProgressCall> calls;
    // When empty, Routine answers PROGRESS_CONTINUE.
    std::function<DWORD(const ProgressCall&)> answer;
    // Handed only to onCall; Routine itself never reads or sets it. CopyCancel points it at the
    // same BOOL it passes to the copy as its cancel flag.
    BOOL* cancelFlag = nullptr;
    // Runs before answer on every call, so an observer that reads the destination sees the files
    // as they stand at that call.
    std::function<void(const ProgressCall&, BOOL*)> onCall;

    // Has the shape of the Windows copy progress routine. The copy hands back the Recorder pointer
    // it was given as data.
    static DWORD CALLBACK Routine(LARGE_INTEGER total, LARGE_INTEGER done, LARGE_INTEGER streamSize,
                                  LARGE_INTEGER streamDone, DWORD stream, DWORD reason, HANDLE source,
                                  HANDLE destination, LPVOID data) {
        // data must be the Recorder passed to CopyFileWithProgress; the fixture's Copy always
        // passes &recorder.
        Recorder& self = *static_cast<Recorder*>(data);
        const ProgressCall call{total.QuadPart,
                                done.QuadPart,
                                streamSize.QuadPart,
                                streamDone.QuadPart,
                                stream,
                                reason,
                                source != nullptr && source != INVALID_HANDLE_VALUE && destination != nullptr &&
                                    destination != INVALID_HANDLE_VALUE};
        // Recorded before onCall and answer run, so inside an answer calls.size() already counts
        // the current call. CopyCancel and LargeCopyFailure compare against index + 1 for this
        // reason.
        self.calls.push_back(call);
        if (self.onCall) self.onCall(call, self.cancelFlag);
        // The answer is computed after onCall. An onCall that sets the cancel flag therefore acts
        // together with whatever this returns.
        return self.answer ? self.answer(call) : PROGRESS_CONTINUE;
    }
};

class CopyRoutine : public testing::Test {
protected:
    // Each injected failure is switched off and every copy folder closed after each test, even a
    // failed one, so no fault or open folder carries into the next test.
    void TearDown() override {
        SetCopyWriteFailure(0, 0);
        SetCopyLinkFault(CopyLinkFault::None);
        CloseCopyFolders();
    }

    // Copies src to dst with the recorder; the result and the last error right after it.
    BOOL Copy(const std::string& from, const std::string& to, Recorder& recorder, DWORD flags = COPY_FILE_RESTARTABLE,
              BOOL* cancel = nullptr) {
        // A marker value is set first, so an error left by an earlier call cannot pass as the
        // copy's own when the copy sets none.
        SetLastError(0xDEAD);
        const BOOL ok = CopyFileWithProgress(from.c_str(), to.c_str(), Recorder::Routine, &recorder, cancel, flags);
        // Read at once: the ReadBytes and Exists calls that follow in the tests may set the last
        // error themselves.
        error = GetLastError();
        return ok;
    }

    // Each test gets its own temporary folder, with source.bin and copy.bin inside it. Several
    // tests check that these are the only names left there.
    TempFolder dir{"logic_copy"};
    const std::string src = dir / "source.bin";
    const std::string dst = dir / "copy.bin";
    // The last error of the most recent Copy; tests read this, not GetLastError, after calling
    // Copy.
    DWORD error = 0;
};

// ---------------------------------------------------------------------------------------------------
// Progress

TEST_F(CopyRoutine, ReportsBeforeTheFirstByteAndAfterEveryChunk) {
    const std::string bytes = Pattern(kTestSize);
    WriteBytes(src, bytes);
    Recorder recorder;
    ASSERT_TRUE(Copy(src, dst, recorder)) << "error " << error;
    EXPECT_TRUE(SameBytes(ReadBytes(dst), bytes));

    // Call 0 is the stream switch at 0. Calls 1 to 3 follow the three whole chunks; call 4 follows
    // the short chunk of 12345 bytes and reaches kTestSize.
    const int64_t expectedDone[] = {0, kChunk, 2 * kChunk, 3 * kChunk, kTestSize};
    ASSERT_EQ(recorder.calls.size(), 5u);
    for (size_t i = 0; i < recorder.calls.size(); ++i) {
        const ProgressCall& call = recorder.calls[i];
        // Only the first call is a stream switch; every later one reports a finished chunk.
        EXPECT_EQ(call.reason, i == 0 ? DWORD(CALLBACK_STREAM_SWITCH) : DWORD(CALLBACK_CHUNK_FINISHED)) << i;
        EXPECT_EQ(call.total, kTestSize) << i;
        EXPECT_EQ(call.done, expectedDone[i]) << i;
        EXPECT_EQ(call.streamSize, kTestSize) << i;
        EXPECT_EQ(call.streamDone, expectedDone[i]) << i;
        EXPECT_EQ(call.stream, 1u) << i;
        // Every call, the first included, gets open handles for source and destination.
        EXPECT_TRUE(call.handlesGiven) << i;
    }
}

TEST_F(CopyRoutine, EmptyFileIsReportedOnceAndCopied) {
    WriteBytes(src, "");
    Recorder recorder;
    ASSERT_TRUE(Copy(src, dst, recorder));
    // An empty file makes only the stream-switch call; no chunk is written, so no chunk call
    // follows.
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].reason, DWORD(CALLBACK_STREAM_SWITCH));
    EXPECT_EQ(recorder.calls[0].total, 0);
    EXPECT_EQ(ReadBytes(dst), "");
}

TEST_F(CopyRoutine, QuietAnswerEndsTheCallsButNotTheCopy) {
    const std::string bytes = Pattern(kTestSize);
    WriteBytes(src, bytes);
    Recorder recorder;
    // Call 0 (done 0) continues. Call 1 (done kChunk) answers quiet, after which no more calls
    // come, yet the copy runs to its end.
    recorder.answer = [](const ProgressCall& call) {
        return call.done > 0 ? DWORD(PROGRESS_QUIET) : DWORD(PROGRESS_CONTINUE);
    };
    ASSERT_TRUE(Copy(src, dst, recorder));
    // Exactly the two calls before the quiet answer took effect.
    EXPECT_EQ(recorder.calls.size(), 2u);
    EXPECT_TRUE(SameBytes(ReadBytes(dst), bytes));
}

TEST_F(CopyRoutine, WorksWithoutARoutine) {
    const std::string bytes = Pattern(kTestSize);
    WriteBytes(src, bytes);
    // No routine, no data, no cancel flag and no flags: the copy must run on its own.
    ASSERT_TRUE(CopyFileWithProgress(src.c_str(), dst.c_str(), nullptr, nullptr, nullptr, 0));
    EXPECT_TRUE(SameBytes(ReadBytes(dst), bytes));
}

// ---------------------------------------------------------------------------------------------------
// Cancel

struct CancelCase {
    const char* name;
    // Zero-based index of the call that cancels. 0 is the stream switch before any byte; 2 is the
    // call after the second chunk; 4 is the call after the last chunk.
    size_t atCall;  // index of the routine call that cancels
    // When set, the routine sets the BOOL that the copy watches and answers continue. The copy
    // must notice the flag itself before it makes another call.
    bool byFlag;    // the cancel flag is set in that call (the routine answers continue)
    // A file already lies at the destination; the test expects it to stay untouched.
    bool existingDestination;
};

// Lets gtest print a case by its name, not by its raw bytes.
void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

class CopyCancel : public CopyRoutine, public testing::WithParamInterface<CancelCase> {};

TEST_P(CopyCancel, FailsAbortedAndLeavesNoPartialFile) {
    const CancelCase& c = GetParam();
    const std::string bytes = Pattern(kTestSize);
    WriteBytes(src, bytes);
    if (c.existingDestination) WriteBytes(dst, "an older copy");
    BOOL cancel = FALSE;
    Recorder recorder;
    recorder.cancelFlag = &cancel;
    recorder.answer = [&](const ProgressCall&) {
        // calls.size() already counts this call, so now is true exactly in the call with index
        // atCall. For after_a_chunk (2), that is the third call, with done at 2 * kChunk.
        const bool now = recorder.calls.size() == c.atCall + 1;
        if (now && c.byFlag) cancel = TRUE;
        return now && !c.byFlag ? DWORD(PROGRESS_CANCEL) : DWORD(PROGRESS_CONTINUE);
    };
    // The same cancel BOOL the routine sets is passed as the copy's cancel flag, so byFlag cases
    // cancel through it.
    EXPECT_FALSE(Copy(src, dst, recorder, COPY_FILE_RESTARTABLE, &cancel));
    EXPECT_EQ(error, DWORD(ERROR_REQUEST_ABORTED));
    // No call comes after the cancelling one, whether the cancel came by answer or by flag.
    EXPECT_EQ(recorder.calls.size(), c.atCall + 1);
    // A new destination leaves nothing behind; an old one stands as it was, with no partial file beside it.
    if (c.existingDestination)
        EXPECT_EQ(ReadBytes(dst), "an older copy");
    else
        EXPECT_FALSE(Exists(dst));
    // The partial copy under the temporary name is gone in every case.
    EXPECT_FALSE(Exists(dst + kTemporarySuffix));
    // Cancelling never touches the source.
    EXPECT_TRUE(SameBytes(ReadBytes(src), bytes));
}

// after_the_last_chunk cancels once every byte is written, and must still fail and leave nothing.
// flag_after_a_chunk sets the flag in call 1, at done kChunk. replacing_a_file keeps the older
// copy.
INSTANTIATE_TEST_SUITE_P(Answers, CopyCancel,
                         testing::Values(CancelCase{"before_first_byte", 0, false, false},
                                         CancelCase{"after_a_chunk", 2, false, false},
                                         CancelCase{"after_the_last_chunk", 4, false, false},
                                         CancelCase{"flag_after_a_chunk", 1, true, false},
                                         CancelCase{"replacing_a_file", 2, false, true}),
                         [](const testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

TEST_F(CopyRoutine, CancelFlagActsWithoutARoutine) {
    WriteBytes(src, Pattern(kTestSize));
    // The flag is set before the copy starts, so the copy ends without any routine to answer it.
    BOOL cancel = TRUE;
    EXPECT_FALSE(CopyFileWithProgress(src.c_str(), dst.c_str(), nullptr, nullptr, &cancel, 0));
    // Read straight from GetLastError, since the fixture's Copy helper is not used here.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_REQUEST_ABORTED));
    EXPECT_FALSE(Exists(dst));
}

// ---------------------------------------------------------------------------------------------------
// Stop and resume

// Stops the copy in the routine call where `done` first reaches `at`.
DWORD StopAt(const ProgressCall& call, int64_t at) {
    // Stops in the first call whose done reaches at. With at = 2 * kChunk, the calls at 0 and
    // kChunk continue and the call at 2 * kChunk stops, so the third call is the last.
    return call.done >= at ? DWORD(PROGRESS_STOP) : DWORD(PROGRESS_CONTINUE);
}

TEST_F(CopyRoutine, StopKeepsWhatWasWrittenAndALaterCallResumesThere) {
    const std::string bytes = Pattern(kTestSize);
    WriteBytes(src, bytes);
    Recorder first;
    first.answer = [](const ProgressCall& call) { return StopAt(call, 2 * kChunk); };
    // A stopped copy fails with ERROR_REQUEST_ABORTED, like a cancel. Unlike a cancel, it keeps
    // its partial file under the temporary name to be resumed.
    EXPECT_FALSE(Copy(src, dst, first));
    EXPECT_EQ(error, DWORD(ERROR_REQUEST_ABORTED));
    // The partial file is the stopped copy's own: nothing else reads it as a file.
    EXPECT_EQ(ReadBytes(dst), "<missing>");

    Recorder second;
    // The same source and destination with COPY_FILE_RESTARTABLE again; the resume is keyed to
    // that pair of paths.
    ASSERT_TRUE(Copy(src, dst, second)) << "error " << error;
    ASSERT_FALSE(second.calls.empty());
    EXPECT_EQ(second.calls.front().reason, DWORD(CALLBACK_STREAM_SWITCH));
    EXPECT_EQ(second.calls.front().done, 2 * kChunk);  // resumed, not started again
    // The stream switch at 2 * kChunk, then the calls at 3 * kChunk and kTestSize.
    EXPECT_EQ(second.calls.size(), 3u);                // the third chunk and the end
    EXPECT_TRUE(SameBytes(ReadBytes(dst), bytes));
}

TEST_F(CopyRoutine, StopBeforeTheFirstByteResumesFromTheStart) {
    const std::string bytes = Pattern(kTestSize);
    WriteBytes(src, bytes);
    Recorder first;
    // Stops in call 0, before any byte is written, so there is nothing to resume and the next copy
    // starts at 0.
    first.answer = [](const ProgressCall&) { return DWORD(PROGRESS_STOP); };
    EXPECT_FALSE(Copy(src, dst, first));
    EXPECT_EQ(ReadBytes(dst), "<missing>");
    Recorder second;
    ASSERT_TRUE(Copy(src, dst, second));
    EXPECT_TRUE(SameBytes(ReadBytes(dst), bytes));
}

TEST_F(CopyRoutine, StopAndResumeTwiceGivesTheWholeFile) {
    const std::string bytes = Pattern(kTestSize);
    WriteBytes(src, bytes);
    Recorder first, second, third;
    // first stops at kChunk. second resumes there and stops at 3 * kChunk. third resumes at 3 *
    // kChunk and writes only the short last chunk.
    first.answer = [](const ProgressCall& call) { return StopAt(call, kChunk); };
    second.answer = [](const ProgressCall& call) { return StopAt(call, 3 * kChunk); };
    EXPECT_FALSE(Copy(src, dst, first));
    EXPECT_FALSE(Copy(src, dst, second));
    EXPECT_EQ(second.calls.front().done, kChunk);
    ASSERT_TRUE(Copy(src, dst, third));
    EXPECT_EQ(third.calls.front().done, 3 * kChunk);
    EXPECT_TRUE(SameBytes(ReadBytes(dst), bytes));
}

// What happens between a stop and the next call; each makes the next call start afresh.
struct AfreshCase {
    const char* name;
    // Run between the stopped copy and the next one; each case changes something the resume must
    // detect.
    std::function<void(const std::string& src, const std::string& dst)> meddle;
    // Flags of the stopped copy; the second copy always uses the fixture's default,
    // COPY_FILE_RESTARTABLE.
    DWORD firstFlags;
};

void PrintTo(const AfreshCase& c, std::ostream* os) { *os << c.name; }

class CopyAfresh : public CopyRoutine, public testing::WithParamInterface<AfreshCase> {};

TEST_P(CopyAfresh, UnprovenRestartCopiesFromTheStart) {
    WriteBytes(src, Pattern(kTestSize));
    Recorder first;
    first.answer = [](const ProgressCall& call) { return StopAt(call, 2 * kChunk); };
    EXPECT_FALSE(Copy(src, dst, first, GetParam().firstFlags));
    EXPECT_EQ(error, DWORD(ERROR_REQUEST_ABORTED));
    GetParam().meddle(src, dst);
    // Read after meddle, since meddle may have rewritten or replaced the source.
    const std::string expected = ReadBytes(src);

    Recorder second;
    ASSERT_TRUE(Copy(src, dst, second)) << "error " << error;
    // Started over at 0, not resumed at 2 * kChunk.
    EXPECT_EQ(second.calls.front().done, 0);
    EXPECT_TRUE(SameBytes(ReadBytes(dst), expected));
}

void SetWriteTime(const std::string& path, DWORD lowBump) {
    // Opened with attribute rights only, so the contents stay untouched.
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME written;
    GetFileTime(file, nullptr, nullptr, &written);
    // Write times count in 100 ns units, so a bump of 10000000 moves the time by one second and
    // 20000000 by two.
    written.dwLowDateTime += lowBump;
    SetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
}

INSTANTIATE_TEST_SUITE_P(
    Meddling, CopyAfresh,
    testing::Values(AfreshCase{"not_restartable", [](const std::string&, const std::string&) {}, 0},
                    AfreshCase{"source_rewritten_same_size",
                               [](const std::string& s, const std::string&) {
                                   // Same size, other contents. The write time is moved as well,
                                   // so only the time and contents tell this source from the one
                                   // the copy started on.
                                   WriteBytes(s, Pattern(kTestSize, 7));
                                   SetWriteTime(s, 20000000);
                               },
                               COPY_FILE_RESTARTABLE},
                    AfreshCase{"source_touched",
                               [](const std::string& s, const std::string&) { SetWriteTime(s, 10000000); },
                               COPY_FILE_RESTARTABLE},
                    AfreshCase{"source_grown", [](const std::string& s, const std::string&) { AppendBytes(s, "more"); },
                               COPY_FILE_RESTARTABLE},
                    AfreshCase{"source_replaced",
                               [](const std::string& s, const std::string&) {
                                   // A different file of the same size is moved over the source
                                   // name, so the name stays the same but the file under it is
                                   // another one.
                                   const std::string other = s + ".other";
                                   WriteBytes(other, Pattern(kTestSize, 3));
                                   EXPECT_TRUE(MoveFileExA(other.c_str(), s.c_str(), MOVEFILE_REPLACE_EXISTING));
                               },
                               COPY_FILE_RESTARTABLE}),
    [](const testing::TestParamInfo<AfreshCase>& info) { return std::string(info.param.name); });

TEST_F(CopyRoutine, AStoppedCopysPartialFileCannotBeMeddledWith) {
    const std::string bytes = Pattern(kTestSize);
    WriteBytes(src, bytes);
    Recorder first;
    first.answer = [](const ProgressCall& call) { return StopAt(call, 2 * kChunk); };
    EXPECT_FALSE(Copy(src, dst, first));
    // Held by the stopped copy until it goes on: it cannot be grown, replaced or removed meanwhile.
    const std::string partial = dst + kTemporarySuffix;
    ASSERT_TRUE(Exists(partial));
    EXPECT_FALSE(Exists(dst));
    // Asks for write access while sharing read, write and delete. It still fails, so the stopped
    // copy's own open handle does not share writing.
    HANDLE other = CreateFileA(partial.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(other, INVALID_HANDLE_VALUE);
    if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
    // Deleting the partial file fails as well while the stopped copy holds it.
    EXPECT_FALSE(DeleteFileA(partial.c_str()));
    Recorder second;
    ASSERT_TRUE(Copy(src, dst, second)) << "error " << error;
    // The resume still starts at 2 * kChunk, so the failed attempts changed nothing it depends on.
    EXPECT_EQ(second.calls.front().done, 2 * kChunk);
    EXPECT_TRUE(SameBytes(ReadBytes(dst), bytes));
}

TEST_F(CopyRoutine, RestartBelongsToItsOwnPairOfPaths) {
    WriteBytes(src, Pattern(kTestSize));
    Recorder first, other;
    first.answer = [](const ProgressCall& call) { return StopAt(call, 2 * kChunk); };
    EXPECT_FALSE(Copy(src, dst, first));
    // The same source to another destination starts at 0: the stopped copy's progress is not used
    // for it.
    ASSERT_TRUE(Copy(src, dir / "elsewhere.bin", other));
    EXPECT_EQ(other.calls.front().done, 0);
    // The stopped copy is still resumable, also under another spelling of its paths.
    Recorder resumed;
    std::string upperDst = dst;
    // The destination in upper case names the same file on a case-insensitive volume. The resume
    // at 2 * kChunk shows that paths are matched without regard to case.
    CharUpperBuffA(&upperDst[0], static_cast<DWORD>(upperDst.size()));
    ASSERT_TRUE(Copy(src, upperDst, resumed));
    EXPECT_EQ(resumed.calls.front().done, 2 * kChunk);
    // Checked through dst as first spelled; the resumed copy wrote to the same file.
    EXPECT_TRUE(SameBytes(ReadBytes(dst), ReadBytes(src)));
}

// ---------------------------------------------------------------------------------------------------
// What is carried over and replaced

TEST_F(CopyRoutine, DestinationGetsTheSourcesWriteTimeAndAttributes) {
    WriteBytes(src, Pattern(5000));
    // Opened with no sharing and only the right to write attributes, just long enough to set the
    // time.
    HANDLE file = CreateFileA(src.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME written;
    written.dwHighDateTime = 0x01C2FB43;  // in 2003, with an odd number of 100 ns units
    written.dwLowDateTime = 0x12345677;
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
    CloseHandle(file);
    // Read-only is set after the time, because a read-only file can still have its time set only
    // through the handle opened above.
    ASSERT_TRUE(SetFileAttributesA(src.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));

    Recorder recorder;
    ASSERT_TRUE(Copy(src, dst, recorder)) << "error " << error;
    WIN32_FILE_ATTRIBUTE_DATA copied;
    ASSERT_TRUE(GetFileAttributesExA(dst.c_str(), GetFileExInfoStandard, &copied));
    // Both halves of the write time must match exactly, the odd low value included.
    EXPECT_EQ(copied.ftLastWriteTime.dwHighDateTime, written.dwHighDateTime);
    EXPECT_EQ(copied.ftLastWriteTime.dwLowDateTime, written.dwLowDateTime);
    // The read-only attribute is carried over along with the time.
    EXPECT_NE(copied.dwFileAttributes & FILE_ATTRIBUTE_READONLY, 0u);
}

TEST_F(CopyRoutine, ExistingDestinationIsReplacedWhole) {
    const std::string bytes = Pattern(MiB + 3);
    WriteBytes(src, bytes);
    // The old destination is three times the size of the source, so a copy that only overwrote
    // without cutting the file off would leave old bytes past the new end.
    WriteBytes(dst, Pattern(3 * MiB, 5));  // longer than the source
    Recorder recorder;
    ASSERT_TRUE(Copy(src, dst, recorder));
    EXPECT_TRUE(SameBytes(ReadBytes(dst), bytes));
    // The replacement has no read-only attribute, since the source had none.
    EXPECT_EQ(GetFileAttributesA(dst.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
}

TEST_F(CopyRoutine, AnExistingDestinationStaysWholeUntilItsReplacementIsComplete) {
    const std::string bytes = Pattern(kTestSize);
    WriteBytes(src, bytes);
    WriteBytes(dst, "old");
    Recorder recorder;
    std::vector<std::string> seen;
    // Reads the destination at every call, so each call records what the name held at that moment.
    recorder.onCall = [&](const ProgressCall&, BOOL*) { seen.push_back(ReadBytes(dst)); };
    ASSERT_TRUE(Copy(src, dst, recorder)) << "error " << error;
    ASSERT_FALSE(seen.empty());
    // Every call saw the old contents: the new bytes stay under another name until the copy is
    // complete.
    for (const std::string& content : seen) EXPECT_EQ(content, "old");
    EXPECT_TRUE(SameBytes(ReadBytes(dst), bytes));
    // Only the two files are left; no temporary remains beside the replaced copy.
    EXPECT_EQ(test_support::NamesIn(dir.Path()), (std::vector<std::string>{"copy.bin", "source.bin"}));
}

TEST_F(CopyRoutine, AFailedOrCancelledReplacementLeavesTheOldFileAndNoTemporary) {
    WriteBytes(src, Pattern(kTestSize));
    WriteBytes(dst, "old");
    ASSERT_TRUE(SetFileAttributesA(dst.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    // The second write fails with ERROR_DISK_FULL; the failure fires only once, so the next
    // attempt writes normally.
    SetCopyWriteFailure(2, ERROR_DISK_FULL);
    Recorder failing;
    EXPECT_FALSE(Copy(src, dst, failing));
    EXPECT_EQ(error, DWORD(ERROR_DISK_FULL));
    Recorder cancelled;
    // Cancels in the first chunk call, after some bytes have been written.
    cancelled.answer = [](const ProgressCall& call) {
        return call.done > 0 ? DWORD(PROGRESS_CANCEL) : DWORD(PROGRESS_CONTINUE);
    };
    EXPECT_FALSE(Copy(src, dst, cancelled));
    EXPECT_EQ(error, DWORD(ERROR_REQUEST_ABORTED));
    Recorder stoppedThenCancelled;
    // Leaves a resumable partial file after the first chunk.
    stoppedThenCancelled.answer = [](const ProgressCall& call) { return StopAt(call, kChunk); };
    EXPECT_FALSE(Copy(src, dst, stoppedThenCancelled));
    Recorder cancelAtResume;
    // Cancels in the first call of the resumed copy, so the partial file left by the stop must go
    // as well.
    cancelAtResume.answer = [](const ProgressCall&) { return DWORD(PROGRESS_CANCEL); };
    EXPECT_FALSE(Copy(src, dst, cancelAtResume));
    // After all four failed attempts, the old file is still whole.
    EXPECT_EQ(ReadBytes(dst), "old");
    EXPECT_EQ(test_support::NamesIn(dir.Path()), (std::vector<std::string>{"copy.bin", "source.bin"}));
}

TEST_F(CopyRoutine, FailIfExistsLeavesTheDestinationAlone) {
    WriteBytes(src, "new");
    WriteBytes(dst, "old");
    Recorder recorder;
    // With COPY_FILE_FAIL_IF_EXISTS, the copy is refused as soon as a file lies at the
    // destination.
    EXPECT_FALSE(Copy(src, dst, recorder, COPY_FILE_FAIL_IF_EXISTS));
    EXPECT_EQ(error, DWORD(ERROR_FILE_EXISTS));
    EXPECT_EQ(ReadBytes(dst), "old");
    // The same recorder is reused; only the result and the file matter here.
    ASSERT_TRUE(Copy(src, dir / "fresh.bin", recorder, COPY_FILE_FAIL_IF_EXISTS));
    EXPECT_EQ(ReadBytes(dir / "fresh.bin"), "new");
}

// ---------------------------------------------------------------------------------------------------
// Nothing but a complete copy under the destination's name

// The parameter: a file lies at the destination already.
class CopyUnderItsName : public CopyRoutine, public testing::WithParamInterface<bool> {};

TEST_P(CopyUnderItsName, OnlyTheCompleteCopyGetsTheName) {
    const bool replacing = GetParam();
    const std::string bytes = Pattern(kTestSize);
    WriteBytes(src, bytes);
    if (replacing) WriteBytes(dst, "old");
    Recorder recorder;
    std::vector<std::string> seen;
    // Records whether the destination name holds anything and whether the temporary partial copy
    // lies beside it.
    recorder.onCall = [&](const ProgressCall&, BOOL*) {
        seen.push_back((Exists(dst) ? ReadBytes(dst) : "nothing") +
                       (Exists(dst + kTemporarySuffix) ? " beside its partial copy" : ""));
    };
    ASSERT_TRUE(Copy(src, dst, recorder)) << "error " << error;
    // All five calls, the last one after the final chunk included, saw only the partial copy
    // beside the old file or beside nothing.
    EXPECT_EQ(seen, std::vector<std::string>(
                        5, replacing ? "old beside its partial copy" : "nothing beside its partial copy"));
    EXPECT_TRUE(SameBytes(ReadBytes(dst), bytes));
    EXPECT_EQ(test_support::NamesIn(dir.Path()), (std::vector<std::string>{"copy.bin", "source.bin"}));
}

INSTANTIATE_TEST_SUITE_P(NewOrReplacing, CopyUnderItsName, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             // Names the two instances by whether a file was already there.
                             return std::string(info.param ? "replacing_a_file" : "new_file");
                         });

// A file that comes under the name while the copy runs is a file that exists: refused with
// COPY_FILE_FAIL_IF_EXISTS (and left as it came), replaced without.
TEST_F(CopyRoutine, AFileThatComesUnderTheNameMeanwhileIsAnExistingFile) {
    const std::string bytes = Pattern(kTestSize);
    WriteBytes(src, bytes);
    // Run once refusing an existing file and once replacing it.
    for (const DWORD flags : {DWORD(COPY_FILE_FAIL_IF_EXISTS), DWORD(0)}) {
        SCOPED_TRACE(flags != 0 ? "fail if it exists" : "replace it");
        // Clears what the previous round left; in the first round there is nothing to delete.
        DeleteFileA(dst.c_str());
        Recorder recorder;
        recorder.onCall = [&](const ProgressCall& call, BOOL*) {
            // At the call after the first chunk, a file appears under the destination name while
            // the copy is still writing.
            if (call.done == kChunk) {
                ASSERT_TRUE(WriteBytes(dst, "came meanwhile"));
            }
        };
        const BOOL ok = Copy(src, dst, recorder, flags);
        if (flags != 0) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, DWORD(ERROR_FILE_EXISTS));
            // The refused copy leaves the file that came meanwhile as it came.
            EXPECT_EQ(ReadBytes(dst), "came meanwhile");
        } else {
            EXPECT_TRUE(ok) << "error " << error;
            EXPECT_TRUE(SameBytes(ReadBytes(dst), bytes));
        }
        // In both rounds, no temporary is left beside the destination.
        EXPECT_EQ(test_support::NamesIn(dir.Path()), (std::vector<std::string>{"copy.bin", "source.bin"}));
    }
}

// A volume that gives a complete copy no second name, or does not keep it: the first copy there is
// made again the other way and is whole, and the later ones are made that way from the start (the
// new file under its own name, a replacement beside the old file).
class CopyWithoutLinks : public CopyRoutine, public testing::WithParamInterface<CopyLinkFault> {};

TEST_P(CopyWithoutLinks, CopiesAreWholeAndLaterOnesAreMadeTheOtherWay) {
    // From here on, the copy sees a volume that either refuses a second name or does not keep one,
    // as the parameter says.
    SetCopyLinkFault(GetParam());
    const std::string bytes = Pattern(kTestSize);
    WriteBytes(src, bytes);
    Recorder first;
    ASSERT_TRUE(Copy(src, dst, first)) << "error " << error;
    EXPECT_TRUE(SameBytes(ReadBytes(dst), bytes));
    EXPECT_EQ(test_support::NamesIn(dir.Path()), (std::vector<std::string>{"copy.bin", "source.bin"}));

    const std::string second = dir / "second.bin";
    Recorder secondCopy;
    std::vector<int64_t> sizes;
    // The second copy writes under its own name from the start. At every call no temporary exists,
    // and the file's size equals the done count.
    secondCopy.onCall = [&](const ProgressCall& call, BOOL*) {
        EXPECT_FALSE(Exists(second + kTemporarySuffix));
        // GetFileSize64Of gives -1 for a missing file, so any call before the file exists would
        // record a nonzero value.
        sizes.push_back(GetFileSize64Of(second) - call.done);
    };
    ASSERT_TRUE(Copy(src, second, secondCopy)) << "error " << error;
    // Five zeros mean the file held exactly the done count at each of the five calls.
    EXPECT_EQ(sizes, std::vector<int64_t>(5, 0)) << "written under its own name as it goes";
    EXPECT_TRUE(SameBytes(ReadBytes(second), bytes));

    // A replacement on such a volume is written beside the old file, which stays readable until
    // the end.
    WriteBytes(dst, "old");
    Recorder replacing;
    std::vector<std::string> seen;
    replacing.onCall = [&](const ProgressCall&, BOOL*) {
        seen.push_back(ReadBytes(dst) + (Exists(dst + kTemporarySuffix) ? " beside its partial copy" : ""));
    };
    ASSERT_TRUE(Copy(src, dst, replacing)) << "error " << error;
    EXPECT_EQ(seen, std::vector<std::string>(5, "old beside its partial copy"));
    EXPECT_TRUE(SameBytes(ReadBytes(dst), bytes));
    // Three names: no temporary is left from any of the three copies.
    EXPECT_EQ(test_support::NamesIn(dir.Path()), (std::vector<std::string>{"copy.bin", "second.bin", "source.bin"}));
}

// A volume mounted in a folder of one that gave names before, and that gives none itself: each copy
// there is made again the other way, and whole.
TEST_F(CopyRoutine, ARefusalWhereNamesWereGivenBeforeIsCopiedTheOtherWay) {
    const std::string bytes = Pattern(kTestSize);
    WriteBytes(src, bytes);
    Recorder first;
    // The first copy runs while second names are still given.
    ASSERT_TRUE(Copy(src, dst, first)) << "error " << error;
    // Links are refused only from here on, after a copy that got one.
    SetCopyLinkFault(CopyLinkFault::Refused, false);
    for (const char* name : {"second.bin", "third.bin"}) {
        Recorder later;
        // Each later copy must still succeed, made the other way.
        ASSERT_TRUE(Copy(src, dir / name, later)) << name << ": error " << error;
        EXPECT_TRUE(SameBytes(ReadBytes(dir / name), bytes)) << name;
    }
    EXPECT_EQ(test_support::NamesIn(dir.Path()),
              (std::vector<std::string>{"copy.bin", "second.bin", "source.bin", "third.bin"}));
}

INSTANTIATE_TEST_SUITE_P(Volumes, CopyWithoutLinks, testing::Values(CopyLinkFault::Refused, CopyLinkFault::Lost),
                         [](const testing::TestParamInfo<CopyLinkFault>& info) {
                             return std::string(info.param == CopyLinkFault::Refused ? "refusing_links"
                                                                                     : "not_keeping_links");
                         });

// What a complete copy destroys (the file it replaces; the source, for a caller that asks for the
// flush) goes only once the copy is on the disk: a flush that fails is a failed copy that leaves the
// old file as it was and nothing beside it, on volumes with and without second names. A copy to a
// new name without the flag is not flushed.
struct FlushCase {
    const char* name;
    DWORD flags;
    // When null, nothing lies at the destination in this case.
    const char* old;      // the file at the destination before the copy; null: none
    bool comesMeanwhile;  // `old` comes under the name while the copy runs
    // Only new_file expects success: a copy to a new name without kCopyFileFlushed is not flushed,
    // so the failing flush never runs.
    bool copied;          // the copy succeeds although every flush fails
};

void PrintTo(const FlushCase& c, std::ostream* os) { *os << c.name; }

// Each flush case runs both with second names given and with them refused.
class FlushedCopy : public CopyRoutine, public testing::WithParamInterface<std::tuple<FlushCase, CopyLinkFault>> {
protected:
    void TearDown() override {
        // The flush failure is switched off before the base TearDown resets everything else.
        SetCopyFlushFailure(0);
        CopyRoutine::TearDown();
    }
};

TEST_P(FlushedCopy, WhatItDestroysGoesOnlyOnceItIsOnTheDisk) {
    const FlushCase& c = std::get<0>(GetParam());
    SetCopyLinkFault(std::get<1>(GetParam()));
    const std::string bytes = Pattern(kTestSize);
    WriteBytes(src, bytes);
    // When the old file is meant to come meanwhile, it is not written here but at the call after
    // the first chunk.
    if (c.old && !c.comesMeanwhile) WriteBytes(dst, c.old);
    // Every flush fails with ERROR_WRITE_FAULT until it is switched off below.
    SetCopyFlushFailure(ERROR_WRITE_FAULT);
    Recorder recorder;
    recorder.onCall = [&](const ProgressCall& call, BOOL*) {
        if (c.comesMeanwhile && call.done == kChunk) {
            // The old file appears under the name while the copy runs, as in
            // AFileThatComesUnderTheNameMeanwhileIsAnExistingFile.
            ASSERT_TRUE(WriteBytes(dst, c.old));
        }
    };
    const BOOL ok = Copy(src, dst, recorder, c.flags);

    if (c.copied) {
        EXPECT_TRUE(ok) << "error " << error;
        EXPECT_TRUE(SameBytes(ReadBytes(dst), bytes));
        EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"copy.bin", "source.bin"}));
        return;
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, DWORD(ERROR_WRITE_FAULT));
    // The source is unchanged even in the cut cases, which flush before they destroy it.
    EXPECT_TRUE(SameBytes(ReadBytes(src), bytes));
    if (c.old) {
        EXPECT_EQ(ReadBytes(dst), c.old) << "the old file stays as it was";
        EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"copy.bin", "source.bin"}));
    } else {
        // For a new file, no destination and no temporary remain.
        EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"source.bin"})) << "nothing of the copy is left";
    }

    // The same copy once the disk takes the data again.
    SetCopyFlushFailure(0);
    Recorder again;
    // COPY_FILE_FAIL_IF_EXISTS is cleared, since an old file may still lie at the destination and
    // the retry must replace it.
    ASSERT_TRUE(Copy(src, dst, again, c.flags & ~DWORD(COPY_FILE_FAIL_IF_EXISTS))) << "error " << error;
    EXPECT_TRUE(SameBytes(ReadBytes(dst), bytes));
}

INSTANTIATE_TEST_SUITE_P(
    EachCopy, FlushedCopy,
    testing::Combine(testing::Values(FlushCase{"new_file_for_cut", kCopyFileFlushed, nullptr, false, false},
                                     FlushCase{"replacing_for_cut", kCopyFileFlushed, "old", false, false},
                                     FlushCase{"replacing", COPY_FILE_RESTARTABLE, "old", false, false},
                                     FlushCase{"replacing_what_came_meanwhile", 0, "came meanwhile", true, false},
                                     FlushCase{"new_file", COPY_FILE_RESTARTABLE | COPY_FILE_FAIL_IF_EXISTS, nullptr,
                                               false, true}),
                     testing::Values(CopyLinkFault::None, CopyLinkFault::Refused)),
    [](const testing::TestParamInfo<std::tuple<FlushCase, CopyLinkFault>>& info) {
        // Each test name joins the case name with a suffix when links are refused.
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == CopyLinkFault::None ? "" : "_without_links");
    });

// The copy in a process of its own, killed right after the copy's file is created: nothing is left
// but what was there before, neither under the destination's name nor under a temporary one.
const char kKilledCopyFolder[] = "QUORCOPY_TEST_KILLED_COPY_FOLDER";
// Carries the copy flags to the child as decimal text; the child parses them back with std::stoul.
const char kKilledCopyFlags[] = "QUORCOPY_TEST_KILLED_COPY_FLAGS";
// Only whether this is set matters; its value is never read.
const char kKilledCopyInFolder[] = "QUORCOPY_TEST_KILLED_COPY_IN_FOLDER";  // set: in a folder for copies

std::string EnvironmentText(const char* name) {
    char text[MAX_PATH] = {};
    // When the value does not fit, GetEnvironmentVariableA returns the size it needs, which is at
    // least MAX_PATH. That, like a missing variable (0), gives an empty string.
    const DWORD length = GetEnvironmentVariableA(name, text, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::string(text, length) : std::string();
}

// Tells the test that the file is created (a file beside the copy's folder), then waits to be killed.
void HoldAfterCreate(const char*) {
    // Writes the marker file that KillCopyAfterItsCreate polls for, in the shared folder, not in
    // out.
    WriteBytes(EnvironmentText(kKilledCopyFolder) + "\\created", "");
    // Never returns; the parent terminates the process while the copy's file is still open.
    Sleep(INFINITE);
}

// Run only by KilledCopy below, in a process of its own.
TEST(KilledCopyChild, DISABLED_CopiesUntilKilled) {
    // The folder comes from the parent; run without it, the child fails at once instead of copying
    // anywhere.
    const std::string folder = EnvironmentText(kKilledCopyFolder);
    ASSERT_FALSE(folder.empty());
    // Installs the hook, so the copy calls HoldAfterCreate right after it creates its file and
    // blocks there.
    CopyCreateHook = HoldAfterCreate;
    // In the copy-folder variant, the copy folder is opened in out first, so the copy's file is
    // created inside it.
    if (!EnvironmentText(kKilledCopyInFolder).empty()) {
        ASSERT_TRUE(OpenCopyFolder(folder + "\\out"));
    }
    const DWORD flags = static_cast<DWORD>(std::stoul(EnvironmentText(kKilledCopyFlags)));
    // Copies source.bin to out\copy.bin; the hook blocks inside this call.
    CopyFileWithProgress((folder + "\\source.bin").c_str(), (folder + "\\out\\copy.bin").c_str(), nullptr, nullptr,
                         nullptr, flags);
    // Reached only if the copy returned without ever calling the hook.
    ADD_FAILURE() << "the copy went past its create";
}

// Starts the copy of `folder`\source.bin to `folder`\out\copy.bin in a process of its own and kills it
// right after the copy's file is created.
void KillCopyAfterItsCreate(const std::string& folder, DWORD flags, bool inCopyFolder) {
    // Set in this process so that the child, started next, inherits them.
    SetEnvironmentVariableA(kKilledCopyFolder, folder.c_str());
    SetEnvironmentVariableA(kKilledCopyFlags, std::to_string(flags).c_str());
    // Passing nullptr deletes the variable, so a non-folder run leaves it unset.
    SetEnvironmentVariableA(kKilledCopyInFolder, inCopyFolder ? "1" : nullptr);
    char self[MAX_PATH] = {};
    // The child is this same test executable.
    ASSERT_GT(GetModuleFileNameA(nullptr, self, MAX_PATH), 0u);
    std::string startError;
    e2e::Process child = e2e::Process::Start(
        self, "--gtest_filter=KilledCopyChild.DISABLED_CopiesUntilKilled --gtest_also_run_disabled_tests", startError);
    // Cleared right after the start, so that no later test here or in another child sees them.
    SetEnvironmentVariableA(kKilledCopyFolder, nullptr);
    SetEnvironmentVariableA(kKilledCopyFlags, nullptr);
    SetEnvironmentVariableA(kKilledCopyInFolder, nullptr);
    ASSERT_TRUE(child) << startError;
    // Waits up to 60 s for the marker, or stops early if the child exits.
    const bool created = WaitUntil([&] { return Exists(folder + "\\created") || !child.Running(); }, 60000);
    // Success needs both the marker and a child that is still running; a child that exited got
    // past its create or failed before it.
    ASSERT_TRUE(created && child.Running()) << "the copy did not get to its create";
    child.Terminate();
    ASSERT_FALSE(child.Running());
}

// The parameter: a file lies at the destination already (replaced: no COPY_FILE_FAIL_IF_EXISTS).
class KilledCopy : public testing::TestWithParam<bool> {};

// A run that replaces copies with flags 0, so the existing file is replaced; a new file uses
// COPY_FILE_FAIL_IF_EXISTS.
TEST_P(KilledCopy, LeavesNothingButWhatWasThere) {
    const bool replacing = GetParam();
    TempFolder dir{"logic_killed_copy"};
    ASSERT_TRUE(WriteBytes(dir / "source.bin", Pattern(kTestSize)));
    const std::string out = dir.Folder("out");
    if (replacing) {
        ASSERT_TRUE(WriteBytes(out + "\\copy.bin", "old"));
    }
    ASSERT_NO_FATAL_FAILURE(KillCopyAfterItsCreate(dir.Path(), replacing ? 0 : COPY_FILE_FAIL_IF_EXISTS, false));

    // After the kill, out holds only copy.bin with its old bytes, or nothing: no temporary
    // survives a killed process.
    EXPECT_EQ(test_support::NamesIn(out),
              replacing ? std::vector<std::string>{"copy.bin"} : std::vector<std::string>{});
    if (replacing) {
        EXPECT_EQ(ReadBytes(out + "\\copy.bin"), "old");
    }
}

INSTANTIATE_TEST_SUITE_P(NewOrReplacing, KilledCopy, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "replacing_a_file" : "new_file");
});

// The same copy written in a folder for copies: the kill leaves that folder empty and nothing else; the
// next run that meets it removes it, or takes it over.
TEST(KilledCopyInACopyFolder, LeavesAnEmptyFolderThatTheNextRunRemoves) {
    TempFolder dir{"logic_killed_copy_folder"};
    ASSERT_TRUE(WriteBytes(dir / "source.bin", Pattern(kTestSize)));
    const std::string out = dir.Folder("out");
    ASSERT_NO_FATAL_FAILURE(KillCopyAfterItsCreate(dir.Path(), COPY_FILE_FAIL_IF_EXISTS, true));

    // The kill leaves just the copy folder in out, and that folder is empty.
    EXPECT_EQ(test_support::NamesIn(out), std::vector<std::string>{kCopyFolderName});
    EXPECT_EQ(test_support::NamesIn(out + "\\" + kCopyFolderName), std::vector<std::string>{});
    // Returns true and removes the folder, leaving out empty.
    EXPECT_TRUE(RemoveLeftoverCopyFolder(out));
    EXPECT_EQ(test_support::NamesIn(out), std::vector<std::string>{});
}

// What lies under the name of the folder for copies before it is asked for.
enum class CopyFolderBefore { Nothing, EmptyFolder, FolderWithAFile, File };

struct CopyFolderCase {
    const char* name;
    CopyFolderBefore before;
    // Whether OpenCopyFolder is expected to succeed. It fails when a user's file or non-empty
    // folder lies under the name.
    bool opens;  // the copies go to a folder of their own
};

class CopyFolderOpen : public CopyRoutine, public testing::WithParamInterface<CopyFolderCase> {};

// A folder for copies holds each copy until it is complete and is gone when closed; what the user
// keeps under its name (a file, a folder with something in it) is never used, removed or changed.
TEST_P(CopyFolderOpen, HoldsTheCopiesUntilCompleteAndNeverTakesWhatIsTheUsers) {
    const CopyFolderCase& c = GetParam();
    const std::string out = dir.Folder("out");
    const std::string copies = out + "\\" + kCopyFolderName;
    const std::string target = out + "\\copy.bin";
    // Builds what lies under the copy folder's name before it is asked for. An empty folder stands
    // for what a killed run leaves.
    if (c.before == CopyFolderBefore::EmptyFolder || c.before == CopyFolderBefore::FolderWithAFile) {
        ASSERT_TRUE(CreateDirectoryA(copies.c_str(), nullptr));
    }
    if (c.before == CopyFolderBefore::FolderWithAFile) {
        ASSERT_TRUE(WriteBytes(copies + "\\mine.txt", "the user's"));
    }
    if (c.before == CopyFolderBefore::File) {
        ASSERT_TRUE(WriteBytes(copies, "the user's file"));
    }
    const std::string bytes = Pattern(kTestSize);
    WriteBytes(src, bytes);

    // The trailing backslash names the same folder; the later calls use out without it.
    EXPECT_EQ(c.opens, OpenCopyFolder(out + "\\"));  // a closing backslash names the same folder
    Recorder recorder;
    std::vector<std::string> seen;
    // Where a copy in the copy folder is expected to write while it runs: the name with the
    // temporary suffix inside that folder.
    const std::string inFolder = copies + "\\copy.bin" + kTemporarySuffix;
    recorder.onCall = [&](const ProgressCall&, BOOL*) {
        seen.push_back(std::string(Exists(target) ? "named" : "unnamed") +
                       (Exists(inFolder) ? ", in the folder for copies" : "") +
                       (Exists(target + kTemporarySuffix) ? ", beside" : ""));
    };
    ASSERT_TRUE(Copy(src, target, recorder, COPY_FILE_FAIL_IF_EXISTS)) << "error " << error;
    // With the copy folder open, all five calls find the partial copy inside that folder; without
    // it, they find it beside the destination. The target name stays empty throughout.
    EXPECT_EQ(seen, std::vector<std::string>(5, c.opens ? "unnamed, in the folder for copies" : "unnamed, beside"));
    EXPECT_TRUE(SameBytes(ReadBytes(target), bytes));
    // Closing must succeed when the folder was opened; when it was not, the result is not checked.
    EXPECT_TRUE(CloseCopyFolder(out) || !c.opens);

    // Only copy.bin remains, plus the user's own item when one was there. Opened folders are gone
    // after closing.
    std::vector<std::string> left{"copy.bin"};
    if (c.before == CopyFolderBefore::FolderWithAFile || c.before == CopyFolderBefore::File)
        left.insert(left.begin(), kCopyFolderName);  // sorted: the dot first
    EXPECT_EQ(test_support::NamesIn(out), left);
    // A leftover's removal spares them too.
    EXPECT_EQ(c.before != CopyFolderBefore::FolderWithAFile && c.before != CopyFolderBefore::File,
              RemoveLeftoverCopyFolder(out));
    // Nothing in out changed through the removal attempt.
    EXPECT_EQ(test_support::NamesIn(out), left);
    if (c.before == CopyFolderBefore::FolderWithAFile) {
        EXPECT_EQ(ReadBytes(copies + "\\mine.txt"), "the user's");
    }
    if (c.before == CopyFolderBefore::File) {
        EXPECT_EQ(ReadBytes(copies), "the user's file");
    }
}

INSTANTIATE_TEST_SUITE_P(
    WhatWasThere, CopyFolderOpen,
    testing::Values(CopyFolderCase{"nothing", CopyFolderBefore::Nothing, true},
                    CopyFolderCase{"an_empty_folder_a_killed_run_left", CopyFolderBefore::EmptyFolder, true},
                    CopyFolderCase{"a_users_folder_with_a_file", CopyFolderBefore::FolderWithAFile, false},
                    CopyFolderCase{"a_users_file", CopyFolderBefore::File, false}),
    [](const testing::TestParamInfo<CopyFolderCase>& info) { return std::string(info.param.name); });

// A folder for copies in use is no leftover; one that holds a stopped copy stays until that copy
// ends; one that another program removed meanwhile leaves the copies to be written beside.
TEST_F(CopyRoutine, AFolderForCopiesInUseStaysAndOneThatWentIsDoneWithout) {
    const std::string out = dir.Folder("out");
    const std::string copies = out + "\\" + kCopyFolderName;
    const std::string target = out + "\\copy.bin";
    const std::string bytes = Pattern(kTestSize);
    WriteBytes(src, bytes);
    ASSERT_TRUE(OpenCopyFolder(out));
    // A copy folder that is open counts as in use: the removal refuses it, and the folder stays.
    EXPECT_FALSE(RemoveLeftoverCopyFolder(out));
    EXPECT_TRUE(IsFolder(copies));

    Recorder stopping;
    // Stops exactly at the call after the first chunk; every other call continues.
    stopping.answer = [](const ProgressCall& call) { return call.done == kChunk ? PROGRESS_STOP : PROGRESS_CONTINUE; };
    EXPECT_FALSE(Copy(src, target, stopping));
    // Closing fails while the stopped copy's partial file lies inside the folder.
    EXPECT_FALSE(CloseCopyFolder(out)) << "removed under a stopped copy";
    EXPECT_TRUE(IsFolder(copies));
    Recorder resuming;
    ASSERT_TRUE(Copy(src, target, resuming)) << "error " << error;
    // The resume found its partial file in the copy folder and went on from kChunk.
    EXPECT_EQ(resuming.calls.front().done, kChunk) << "resumed where it stopped";
    EXPECT_TRUE(SameBytes(ReadBytes(target), bytes));
    // Once the resumed copy has completed, the folder, whose earlier close failed, is removed as a
    // leftover.
    EXPECT_TRUE(RemoveLeftoverCopyFolder(out));

    ASSERT_TRUE(OpenCopyFolder(out));
    // The folder is removed from outside after it is opened; the copy must then write beside the
    // destination.
    ASSERT_TRUE(RemoveDirectoryA(copies.c_str()));
    const std::string second = out + "\\second.bin";
    Recorder plain;
    ASSERT_TRUE(Copy(src, second, plain, COPY_FILE_FAIL_IF_EXISTS)) << "error " << error;
    EXPECT_TRUE(SameBytes(ReadBytes(second), bytes));
    // Closing still reports success although the folder is already gone.
    EXPECT_TRUE(CloseCopyFolder(out));
    EXPECT_EQ(test_support::NamesIn(out), (std::vector<std::string>{"copy.bin", "second.bin"}));
}

TEST_F(CopyRoutine, FileOverFourGiB) {
    // A sparse source: a hole with marks at the start, around 4 GiB and at the end.
    const int64_t size = 4 * 1024 * MiB + MiB / 2 + 3;
    // The middle mark starts 2 bytes below 4 GiB, so its five bytes straddle the 32-bit boundary.
    // The last mark fills the final 5 bytes.
    const int64_t marks[] = {0, 4 * 1024 * MiB - 2, size - 5};
    HANDLE file = CreateFileA(src.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    for (int64_t at : marks) {
        LARGE_INTEGER offset;
        offset.QuadPart = at;
        DWORD written = 0;
        // Seeking past the end and writing extends the file; the bytes between marks read as
        // zeros.
        SetFilePointerEx(file, offset, nullptr, FILE_BEGIN);
        WriteFile(file, "MARKS", 5, &written, nullptr);
    }
    CloseHandle(file);

    Recorder recorder;
    const bool ok = Copy(src, dst, recorder, COPY_FILE_RESTARTABLE);
    const DWORD copyError = error;
    // Checked before the assertion so that a failure does not leave 4 GiB behind.
    std::vector<std::string> found;
    // The copy is opened and read before any assertion, so the cleanup below always runs.
    HANDLE copy = CreateFileA(dst.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    LARGE_INTEGER copiedSize{};
    if (copy != INVALID_HANDLE_VALUE) {
        GetFileSizeEx(copy, &copiedSize);
        for (int64_t at : marks) {
            LARGE_INTEGER offset;
            offset.QuadPart = at;
            // Six zeroed bytes, so the five bytes read form a terminated string; a short read
            // gives a shorter string that will not equal MARKS.
            char mark[6] = {};
            DWORD got = 0;
            SetFilePointerEx(copy, offset, nullptr, FILE_BEGIN);
            ReadFile(copy, mark, 5, &got, nullptr);
            found.push_back(mark);
        }
        CloseHandle(copy);
    }
    // Both files go before the assertions, whatever the result.
    DeleteFileA(dst.c_str());
    DeleteFileA(src.c_str());

    ASSERT_TRUE(ok) << "error " << copyError;
    EXPECT_EQ(copiedSize.QuadPart, size);
    EXPECT_EQ(found, (std::vector<std::string>{"MARKS", "MARKS", "MARKS"}));
    ASSERT_FALSE(recorder.calls.empty());
    // The last call reports the whole size, which takes more than 32 bits.
    EXPECT_EQ(recorder.calls.back().done, size);
    EXPECT_EQ(recorder.calls.back().total, size);
}

int64_t AllocatedBytes(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // Zero-initialized, so a file that cannot be opened reports 0 bytes allocated.
    FILE_STANDARD_INFO standard{};
    if (file != INVALID_HANDLE_VALUE) {
        GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard);
        CloseHandle(file);
    }
    // The space the file takes on the volume, which is below its size when it has holes.
    return standard.AllocationSize.QuadPart;
}

// A source with data at `dataAt` only; the rest, the end included, is a hole.
struct SparseCase {
    const char* name;
    int64_t size;
    // Offsets where 4 bytes of data are written; everything else in the file reads as zeros.
    std::vector<int64_t> dataAt;
};

void PrintTo(const SparseCase& c, std::ostream* os) { *os << c.name; }

class SparseCopy : public CopyRoutine, public testing::WithParamInterface<SparseCase> {};

TEST_P(SparseCopy, SparseSourceGivesASparseCopyThroughAStopInAHole) {
    const SparseCase& c = GetParam();
    HANDLE file = CreateFileA(src.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    for (int64_t at : c.dataAt) {
        LARGE_INTEGER offset;
        offset.QuadPart = at;
        DWORD written = 0;
        SetFilePointerEx(file, offset, nullptr, FILE_BEGIN);
        WriteFile(file, "DATA", 4, &written, nullptr);
    }
    LARGE_INTEGER end;
    end.QuadPart = c.size;
    // The end is set past the last data, so the file ends in a hole.
    SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);
    const std::string bytes = ReadBytes(src);
    ASSERT_EQ(static_cast<int64_t>(bytes.size()), c.size);
    // Skipped where the volume allocates the full size, since no sparse copy could then be shown.
    if (AllocatedBytes(src) >= c.size) GTEST_SKIP() << "this file system keeps no holes";

    Recorder first, second;
    // Stops at the first call at or past 3 MiB, which falls in a hole in both cases.
    first.answer = [](const ProgressCall& call) { return StopAt(call, 3 * MiB); };
    EXPECT_FALSE(Copy(src, dst, first));
    // The hole written so far counts as written; under its temporary name only.
    EXPECT_EQ(GetFileSize64Of(dst + kTemporarySuffix), 3 * MiB);
    EXPECT_FALSE(Exists(dst));
    ASSERT_TRUE(Copy(src, dst, second));
    // The resume starts at 3 MiB, so the hole before it is not copied again.
    EXPECT_EQ(second.calls.front().done, 3 * MiB);
    EXPECT_TRUE(SameBytes(ReadBytes(dst), bytes));
    // The copy also keeps holes: it occupies less than its size.
    EXPECT_LT(AllocatedBytes(dst), c.size);
}

// The large one is read ahead (below), with data past the ring's reach.
INSTANTIATE_TEST_SUITE_P(
    HoleAtTheEnd, SparseCopy,
    testing::Values(SparseCase{"data_in_the_second_chunk", 4 * MiB + 77, {MiB + 5}},
                    SparseCase{"read_ahead_data_past_the_ring", kReadAheadFrom + 4 * MiB + 77,
                               {kChunk + 5, kReadAheadFrom + 3}}),
    [](const testing::TestParamInfo<SparseCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------
// A large file, read ahead on a thread of its own while the calling thread writes and reports

const int64_t kLargeSize = kReadAheadFrom + 5 * kChunk + 999;  // more chunks than the ring holds

TEST_F(CopyRoutine, LargeFileIsReportedAfterEveryChunkInOrderAndCopiedWhole) {
    const std::string bytes = Pattern(kLargeSize, 4);
    WriteBytes(src, bytes);
    Recorder recorder;
    ASSERT_TRUE(Copy(src, dst, recorder)) << "error " << error;
    EXPECT_TRUE(SameBytes(ReadBytes(dst), bytes));
    // The chunk count rounds up; for example, 3 * kChunk + 1 bytes gives 4 chunks and 5 calls.
    const size_t chunks = static_cast<size_t>((kLargeSize + kChunk - 1) / kChunk);
    // One call for the stream switch plus one after each chunk, the last short one included.
    ASSERT_EQ(recorder.calls.size(), chunks + 1);
    // The i-th call reports i whole chunks, capped at the file size for the last one.
    for (size_t i = 0; i < recorder.calls.size(); ++i)
        EXPECT_EQ(recorder.calls[i].done, std::min<int64_t>(static_cast<int64_t>(i) * kChunk, kLargeSize)) << i;
}

TEST_F(CopyRoutine, LargeFileStoppedMidFileResumesAtTheByteWhereItStopped) {
    const std::string bytes = Pattern(kLargeSize, 5);
    WriteBytes(src, bytes);
    // By the stop the reading thread has read chunks ahead that were never written.
    const int64_t at = 7 * kChunk;
    Recorder first;
    // Stops at 7 * kChunk, a whole-chunk boundary, while the reading thread may have read past it.
    first.answer = [&](const ProgressCall& call) { return StopAt(call, at); };
    EXPECT_FALSE(Copy(src, dst, first));
    EXPECT_EQ(error, DWORD(ERROR_REQUEST_ABORTED));
    // A stopped large copy, like a small one, leaves nothing under the destination name.
    EXPECT_EQ(ReadBytes(dst), "<missing>");

    Recorder second;
    // The second attempt resumes at 7 * kChunk and stops 20 chunks later.
    second.answer = [&](const ProgressCall& call) { return StopAt(call, at + 20 * kChunk); };
    EXPECT_FALSE(Copy(src, dst, second));
    ASSERT_FALSE(second.calls.empty());
    // Resumes at the byte where it stopped, not where reading had reached.
    EXPECT_EQ(second.calls.front().done, at);
    Recorder third;
    ASSERT_TRUE(Copy(src, dst, third)) << "error " << error;
    ASSERT_FALSE(third.calls.empty());
    EXPECT_EQ(third.calls.front().done, at + 20 * kChunk);
    EXPECT_TRUE(SameBytes(ReadBytes(dst), bytes));
}

struct LargeFailureCase {
    const char* name;
    // Which write fails, counted from 1; 0 injects no write failure.
    unsigned failingWrite;  // 0: none
    // Index of the call that cancels; 0 never cancels.
    size_t cancelAtCall;    // 0: none
    // The error the failed copy must report.
    DWORD error;
};

void PrintTo(const LargeFailureCase& c, std::ostream* os) { *os << c.name; }

class LargeCopyFailure : public CopyRoutine, public testing::WithParamInterface<LargeFailureCase> {};

TEST_P(LargeCopyFailure, MidFileLeavesNoFileAndTheNextCopyGoesThrough) {
    const LargeFailureCase& c = GetParam();
    const std::string bytes = Pattern(kLargeSize, 6);
    WriteBytes(src, bytes);
    // The write failure is injected only for the write cases; TearDown switches it off again.
    if (c.failingWrite) SetCopyWriteFailure(c.failingWrite, c.error);
    Recorder recorder;
    recorder.answer = [&](const ProgressCall&) {
        // cancelAtCall is a zero-based call index, compared as in CopyCancel. For 12, the
        // thirteenth call cancels, at done 12 * kChunk.
        const bool now = c.cancelAtCall != 0 && recorder.calls.size() == c.cancelAtCall + 1;
        return now ? DWORD(PROGRESS_CANCEL) : DWORD(PROGRESS_CONTINUE);
    };
    EXPECT_FALSE(Copy(src, dst, recorder));
    EXPECT_EQ(error, c.error);
    EXPECT_FALSE(Exists(dst));
    // A failure or cancel ends the copy promptly, even with chunks already read ahead.
    EXPECT_LT(recorder.calls.size(), 20u) << "the copy went on after the failure";

    Recorder again;
    ASSERT_TRUE(Copy(src, dst, again)) << "error " << error;
    // A failed or cancelled copy keeps no partial file, so the next copy starts at 0.
    EXPECT_EQ(again.calls.front().done, 0) << "a failed copy leaves nothing to resume";
    EXPECT_TRUE(SameBytes(ReadBytes(dst), bytes));
}

INSTANTIATE_TEST_SUITE_P(MidFile, LargeCopyFailure,
                         testing::Values(LargeFailureCase{"full_disk_at_the_tenth_write", 10, 0, ERROR_DISK_FULL},
                                         LargeFailureCase{"write_fault_at_the_first_write", 1, 0, ERROR_WRITE_FAULT},
                                         LargeFailureCase{"cancel_after_twelve_chunks", 0, 12, ERROR_REQUEST_ABORTED}),
                         [](const testing::TestParamInfo<LargeFailureCase>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------------------
// Failures

TEST_F(CopyRoutine, ReadOnlyDestinationIsRefusedLikeTheKernelDoes) {
    WriteBytes(src, "new");
    WriteBytes(dst, "old");
    ASSERT_TRUE(SetFileAttributesA(dst.c_str(), FILE_ATTRIBUTE_READONLY));
    Recorder recorder;
    EXPECT_FALSE(Copy(src, dst, recorder));
    // Refused with ERROR_ACCESS_DENIED; the old file keeps its contents and its read-only
    // attribute.
    EXPECT_EQ(error, DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(ReadBytes(dst), "old");
    EXPECT_NE(GetFileAttributesA(dst.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    // The refusal comes before any call to the routine.
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(CopyRoutine, LockedSourceFailsWithoutTouchingTheDestination) {
    WriteBytes(src, "locked");
    WriteBytes(dst, "old");
    // Opened with no sharing, so the copy cannot open the source.
    HANDLE lock = CreateFileA(src.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    Recorder recorder;
    EXPECT_FALSE(Copy(src, dst, recorder));
    // Kept before the lock is released; the checks come after CloseHandle.
    const DWORD lockedError = error;
    CloseHandle(lock);
    EXPECT_EQ(lockedError, DWORD(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(ReadBytes(dst), "old");
    // The copy fails before calling the routine, and the destination is untouched.
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(CopyRoutine, CopyOntoItselfFailsUnderEverySpelling) {
    const std::string bytes = Pattern(kTestSize);
    WriteBytes(src, bytes);
    // Created so that sub\..\source.bin passes through a real folder.
    ASSERT_TRUE(CreateDirectoryA((dir / "sub").c_str(), nullptr));
    // A hard link gives the source a second name that is the same file.
    ASSERT_TRUE(CreateHardLinkA((dir / "link.bin").c_str(), src.c_str(), nullptr));
    std::string upper = src;
    CharUpperBuffA(&upper[0], static_cast<DWORD>(upper.size()));
    std::string slashes = src;
    for (char& c : slashes) {
        if (c == '\\') c = '/';
    }
    // The source's own path, in upper case, through sub\.., through .\, with forward slashes, and
    // through the hard link.
    const std::string spellings[] = {src,     upper,           dir / "sub\\..\\source.bin", dir / ".\\source.bin",
                                     slashes, dir / "link.bin"};
    for (const std::string& other : spellings) {
        // Each spelling is tried with and without COPY_FILE_RESTARTABLE.
        for (DWORD flags : {DWORD(0), DWORD(COPY_FILE_RESTARTABLE)}) {
            Recorder recorder;
            EXPECT_FALSE(Copy(src, other, recorder, flags)) << other;
            // Every spelling is refused with ERROR_SHARING_VIOLATION and leaves the source whole.
            EXPECT_EQ(error, DWORD(ERROR_SHARING_VIOLATION)) << other;
            EXPECT_TRUE(SameBytes(ReadBytes(src), bytes)) << other;
        }
    }
}

TEST_F(CopyRoutine, FolderInTheDestinationsPlaceIsRefused) {
    WriteBytes(src, "x");
    // A folder with a file in it lies at the destination name.
    ASSERT_TRUE(CreateDirectoryA(dst.c_str(), nullptr));
    WriteBytes(dst + "\\inside.txt", "kept");
    Recorder recorder;
    EXPECT_FALSE(Copy(src, dst, recorder));
    EXPECT_EQ(error, DWORD(ERROR_ACCESS_DENIED));
    // The folder and its contents are left alone.
    EXPECT_EQ(ReadBytes(dst + "\\inside.txt"), "kept");
}

TEST_F(CopyRoutine, MissingSourceOrFolderFailsWithTheSystemsError) {
    Recorder recorder;
    // The missing source gives ERROR_FILE_NOT_FOUND.
    EXPECT_FALSE(Copy(dir / "missing.bin", dst, recorder));
    EXPECT_EQ(error, DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(Exists(dst));
    WriteBytes(src, "x");
    // A destination folder that does not exist gives ERROR_PATH_NOT_FOUND.
    EXPECT_FALSE(Copy(src, dir / "no such folder\\copy.bin", recorder));
    EXPECT_EQ(error, DWORD(ERROR_PATH_NOT_FOUND));
    // The recorder is shared by both attempts, and neither called the routine.
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(CopyRoutine, FailedWriteRemovesThePartialFileAndKeepsTheError) {
    const std::string bytes = Pattern(kTestSize);
    WriteBytes(src, bytes);
    for (DWORD code : {DWORD(ERROR_DISK_FULL), DWORD(ERROR_WRITE_FAULT)}) {
        // Set again each round, since each injected failure fires only once.
        SetCopyWriteFailure(2, code);
        Recorder recorder;
        EXPECT_FALSE(Copy(src, dst, recorder));
        EXPECT_EQ(error, code);
        // The second write fails, so the calls are the stream switch and the one after the first
        // chunk.
        EXPECT_EQ(recorder.calls.size(), 2u);  // before the first byte and after the first chunk
        EXPECT_FALSE(Exists(dst));
    }
    // The failure happens once: the next copy goes through.
    Recorder recorder;
    // With no failure set, the next copy goes through.
    ASSERT_TRUE(Copy(src, dst, recorder));
    EXPECT_TRUE(SameBytes(ReadBytes(dst), bytes));
}

// A program that the sharing rules do not bind (one of the host's) removes what the copy writes: a
// new file so removed is no copy, and a replacement so removed leaves the old file as it was.
TEST_F(CopyRoutine, WhatIsRemovedWhileItIsWrittenIsAFailure) {
    const std::string bytes = Pattern(kTestSize);
    WriteBytes(src, bytes);
    for (const bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "replacing a file" : "a new file");
        // The second round replaces the file the first round did not leave.
        if (replacing) {
            ASSERT_TRUE(WriteBytes(dst, "the old file"));
        }
        const std::string written = dst + kTemporarySuffix;
        Recorder recorder;
        recorder.onCall = [&](const ProgressCall& call, BOOL*) {
            // At the call after the first chunk, the host removes the partial file from outside.
            if (call.reason == CALLBACK_CHUNK_FINISHED && call.done == kChunk) {
                ASSERT_TRUE(RunHost("rm -f " + Quoted(HostName(written))));
            }
        };
        EXPECT_FALSE(Copy(src, dst, recorder));
        // Any nonzero error is accepted; the test checks only that the copy fails.
        EXPECT_NE(0u, error);
        // The removal goes unnoticed until the end, so all five calls come before the failure.
        EXPECT_EQ(5u, recorder.calls.size()) << "the copy ran to its end";
        EXPECT_FALSE(Exists(written));
        // A new file leaves nothing under its name; a replaced file keeps its old bytes.
        EXPECT_EQ(replacing ? "the old file" : "<missing>", ReadBytes(dst));
        EXPECT_TRUE(SameBytes(ReadBytes(src), bytes));
    }
}

TEST_F(CopyRoutine, FullDiskOnASmallFileSystem) {
    const std::string mount = dir.Folder("small disk");
    Recorder recorder;
    bool ok = false, leftOver = false;
    {
        // The small file system is mounted for this scope only and unmounted when the block ends.
        const SmallFileSystem disk(mount);
        if (!disk.Mounted()) GTEST_SKIP() << "no small file system can be mounted here (mounting needs root)";
        // The source is twice the room there is, so the copy runs out of space partway.
        WriteBytes(src, Pattern(2 * MiB));  // twice the room there is
        ok = Copy(src, mount + "\\big.bin", recorder) != FALSE;
        // Checked inside the scope, while the file system is still mounted.
        leftOver = Exists(mount + "\\big.bin");
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, DWORD(ERROR_DISK_FULL));
    // At least the stream-switch call came before the disk filled.
    EXPECT_GE(recorder.calls.size(), 1u);
    EXPECT_FALSE(leftOver);
}

}  // namespace

// The file copy's progress routine and the run's flags inside a copy: the file bar (scaled for 2 GiB
// and more), the message pump that lets "Pause" and "Cancel" act, a paused copy that goes on, and a
// cancelled one; with the window's error text and stamped names.
#include "window_onefile_fixture.h"

#include "Copyroutine.h"

#include <climits>

using namespace onefile_test;
using namespace test_support;

namespace {

class CopyProgress : public OneFileTest {
protected:
    DWORD Report(int64_t total, int64_t done) {
        LARGE_INTEGER t, d;
        t.QuadPart = total;
        d.QuadPart = done;
        return CopyProgressRoutine(t, d, t, d, 1, CALLBACK_CHUNK_FINISHED, nullptr, nullptr, Win);
    }

    // True when a stopped copy of `dst` holds its partial file: the file is there, beside the name it
    // is to have, and nothing else can open it (so nothing takes it for a whole file).
    static bool StoppedCopyOf(const std::string& dst) {
        const std::string path = dst + kTemporarySuffix;
        if (!Exists(path)) return false;
        EXPECT_FALSE(Exists(dst)) << "a partial copy under the name";
        HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return true;
        CloseHandle(h);
        return false;
    }

    // A timer of the main window whose handler runs inside the message pumps of the copy.
    TTimer* StartTimer(unsigned interval, TNotifyEvent handler) {
        auto* timer = new TTimer(Win);
        timer->SetInterval(interval);
        timer->SetOnTimer(std::move(handler));
        return timer;
    }
};

TEST_F(CopyProgress, TheFileBarShowsTheCopyScaledIntoItsRange) {
    const int64_t GiB = 1LL << 30;
    struct {
        int64_t total, done;
    } const cases[] = {
        {1000, 0},
        {1000, 500},
        {1000, 1000},
        {2 * GiB - 1, GiB},
        {2 * GiB, GiB},
        {3 * GiB, 3 * GiB / 2},
        {5 * GiB, 5 * GiB},
        {1LL << 40, 1LL << 39},
        {(1LL << 62) + 12345, 1LL << 61},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.total) + " / " + std::to_string(c.done));
        EXPECT_EQ(Report(c.total, c.done), static_cast<DWORD>(PROGRESS_CONTINUE));
        const int max = Win->FileProgressBar->Max(), pos = Win->FileProgressBar->Position();
        if (c.total <= INT_MAX) {
            EXPECT_EQ(max, c.total);
            EXPECT_EQ(pos, c.done);
        } else {
            // Scaled by a power of two: the bar's whole range in use, the share of it kept.
            EXPECT_GT(max, INT_MAX / 2);
            EXPECT_GE(pos, 0);
            EXPECT_LE(pos, max);
            const double want = static_cast<double>(c.done) / static_cast<double>(c.total);
            EXPECT_NEAR(static_cast<double>(pos) / max, want, 1e-6);
        }
    }
}

TEST_F(CopyProgress, TheFlagsTurnIntoStopAndCancel) {
    EXPECT_EQ(Report(10, 5), static_cast<DWORD>(PROGRESS_CONTINUE));
    Win->FPaused = true;
    EXPECT_EQ(Report(10, 5), static_cast<DWORD>(PROGRESS_STOP));
    Win->FAbort = true;  // abort wins over pause
    EXPECT_EQ(Report(10, 5), static_cast<DWORD>(PROGRESS_CANCEL));
    Win->FPaused = false;
    EXPECT_EQ(Report(10, 5), static_cast<DWORD>(PROGRESS_CANCEL));
}

TEST_F(CopyProgress, TheRoutineServesTheWindowItIsGivenNotTheGlobalOne) {
    // The program's global window names no window (or another one): the copy still reports to the
    // window that runs it, and that window's flags act.
    QuorCopyPasteWin = nullptr;
    const DWORD going = Report(1000, 400);
    const int position = Win->FileProgressBar->Position();
    Win->FPaused = true;
    const DWORD paused = Report(1000, 500);
    QuorCopyPasteWin = Win;
    EXPECT_EQ(going, static_cast<DWORD>(PROGRESS_CONTINUE));
    EXPECT_EQ(position, 400);
    EXPECT_EQ(paused, static_cast<DWORD>(PROGRESS_STOP));
    // Without a window there is nobody to report to: the copy is cancelled.
    LARGE_INTEGER t, d;
    t.QuadPart = 10;
    d.QuadPart = 5;
    EXPECT_EQ(CopyProgressRoutine(t, d, t, d, 1, CALLBACK_CHUNK_FINISHED, nullptr, nullptr, nullptr),
              static_cast<DWORD>(PROGRESS_CANCEL));
}

TEST_F(CopyProgress, CancelPressedInsideTheRoutinesPumpCancelsThatCall) {
    bool ran = false;
    StartTimer(1, [&](TObject*) {
        ran = true;
        Win->FAbort = true;  // what "Cancel" does to the flags
        Win->FPaused = false;
    });
    DWORD answer = PROGRESS_CONTINUE;
    const DWORD start = GetTickCount();
    while (!ran && GetTickCount() - start < 2000) answer = Report(100, 50);
    ASSERT_TRUE(ran) << "the progress routine never let a timer run";
    EXPECT_EQ(answer, static_cast<DWORD>(PROGRESS_CANCEL));
}

TEST_F(CopyProgress, APausedCopyWaitsAndGoesOnWithoutASentence) {
    const std::string src = Dir / "big.bin", dst = Dir / "copy.bin";
    std::string data(3 * 1024 * 1024 + 77, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 4096);
    WriteBytes(src, data);

    // Paused when the copy starts: its first report stops it; "Go On" comes from a timer.
    Win->FPaused = true;
    int ticksWhileStopped = 0;
    StartTimer(20, [&](TObject* t) {
        if (!StoppedCopyOf(dst)) return;  // not yet in the wait for "Go On"
        if (++ticksWhileStopped < 3) return;
        Win->FPaused = false;
        static_cast<TTimer*>(t)->SetEnabled(false);
    });

    Win->ProcessOneFile(src, dst, static_cast<int64_t>(data.size()), opCopy);

    EXPECT_EQ(ticksWhileStopped, 3);
    EXPECT_TRUE(ReadBytes(dst) == data);
    EXPECT_EQ(Count(), (Counters{1, 0, static_cast<int64_t>(data.size())}));
    EXPECT_EQ(Log(), "");
}

TEST_F(CopyProgress, CancelWhilePausedEndsTheCopyAndLeavesNoPartialFile) {
    const std::string src = Dir / "big.bin", dst = Dir / "copy.bin";
    WriteBytes(src, std::string(2 * 1024 * 1024, 'p'));
    Win->FPaused = true;
    bool cancelledWhileStopped = false;
    StartTimer(20, [&](TObject* t) {
        if (!StoppedCopyOf(dst)) return;  // not yet in the wait for "Go On"
        cancelledWhileStopped = true;
        Win->FPaused = false;  // what "Cancel" does to the flags
        Win->FAbort = true;
        static_cast<TTimer*>(t)->SetEnabled(false);
    });

    Win->ProcessOneFile(src, dst, 2 * 1024 * 1024, opCut);

    EXPECT_TRUE(cancelledWhileStopped);
    EXPECT_FALSE(IsFile(dst));
    EXPECT_FALSE(Exists(dst + kTemporarySuffix));
    EXPECT_EQ(ReadBytes(src), std::string(2 * 1024 * 1024, 'p'));
    EXPECT_EQ(Count(), (Counters{0, 1, 0}));
    EXPECT_EQ(Log(), LoggedAlone("\r\nBecause " + LastErrorText(ERROR_REQUEST_ABORTED) + " Failed to copy file from " +
                                 src + " to " + dst))
        << Log();
}

TEST_F(CopyProgress, ACancelledCopyIsLoggedAndRemoved) {
    const std::string src = Dir / "a.bin", dst = Dir / "b.bin";
    WriteBytes(src, std::string(100000, 'c'));
    Win->FAbort = true;

    Win->ProcessOneFile(src, dst, 100000, opCopy);

    EXPECT_FALSE(IsFile(dst));
    EXPECT_EQ(Count(), (Counters{0, 1, 0}));
    EXPECT_EQ(Log(), LoggedAlone("\r\nBecause " + LastErrorText(ERROR_REQUEST_ABORTED) + " Failed to copy file from " +
                                 src + " to " + dst))
        << Log();
}

TEST_F(CopyProgress, ErrorTextAndStampedNamesOfTheWindow) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    const std::string notFound = Win->LastErrorText();
    EXPECT_EQ(notFound, LastErrorText(ERROR_FILE_NOT_FOUND));
    EXPECT_NE(notFound, " Sorry, cannot find this error info. ");
    SetLastError(0x2000F00Du);  // an application's own code: the system has no text for it
    EXPECT_EQ(Win->LastErrorText(), " Sorry, cannot find this error info. ");

    const std::string path = Dir / "report.txt";
    const TDateTime from = Now();
    const std::string stamped = Win->MakeStampedName(path, "_Renamed_At_");
    const TDateTime to = Now();
    const std::string head = Dir / "report_Renamed_At_";
    ASSERT_EQ(stamped.size(), head.size() + 19 + 4) << stamped;
    EXPECT_EQ(stamped.substr(0, head.size()), head);
    EXPECT_EQ(stamped.substr(stamped.size() - 4), ".txt");
    const std::string stamp = stamped.substr(head.size(), 19);
    EXPECT_TRUE(stamp == FormatNameStamp(from) || stamp == FormatNameStamp(to)) << stamp;
}

}  // namespace

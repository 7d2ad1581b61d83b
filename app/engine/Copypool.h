// Small file copies in flight together: a few worker threads run CopyFileWithProgress jobs while the
// thread that hands them on goes on with its own work. Under Wine every file costs several round
// trips to the wine server; files copied side by side hide most of them.
//
// The pool keeps the order in which the jobs were handed on: results are taken back in that order
// only, one by one, each once it is complete, so whoever takes them can act on them (log, count,
// ask) exactly as if the copies had run one after another on its own thread. Nothing here blocks
// the submitting thread: it asks for room and for the next result, and waits itself (with its
// message loop running) on ReadyEvent, which is set whenever a job ends.
#pragma once

#include "Filehandle.h"

#include <windows.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What became of one job of the pool.
struct CopyJobResult {
    bool begun = false;   // false: the pool was aborted before the job started; nothing was done
    bool copied = false;  // the copy is complete
    DWORD error = 0;      // the thread's last error when it is not (ERROR_REQUEST_ABORTED: cancelled)
    FileState before, read;
};

class CopyPool {
public:
    struct Job {
        std::string src, dst;
        DWORD flags = 0;  // as CopyFileWithProgress takes them
        // Cut: the source's state is read before the copy (`before`) and by the copy itself, on
        // the handle it reads through (`read`), so that the source is deleted only if both match.
        bool keepStates = false;
    };
    using Result = CopyJobResult;

    // `workers` threads (at least 1); at most `maxInFlight` jobs handed on and not yet taken back.
    CopyPool(int workers, size_t maxInFlight);
    // Aborts whatever is under way and waits for every worker to end.
    ~CopyPool();
    CopyPool(const CopyPool&) = delete;
    CopyPool& operator=(const CopyPool&) = delete;

    // True while fewer than `maxInFlight` jobs are handed on and not yet taken back.
    bool HasRoom() const;
    // Hands a job on (also when there is no room: the bound is the caller's to keep).
    void Submit(Job job);
    // The result of the oldest job not yet taken, once that job has ended; false while it runs (or
    // when there is none).
    bool TakeNext(Result& result);
    // Jobs handed on and not yet taken back.
    size_t Pending() const;
    // Set (auto-reset) whenever a job ends.
    HANDLE ReadyEvent() const { return ready_.Get(); }

    // Paused: every running copy waits between two chunks, and no worker starts another job, until
    // the pool goes on or is aborted.
    void SetPaused(bool paused);
    // Running copies are cancelled at their next chunk (which removes what they wrote); jobs not yet
    // begun end at once with `begun` false. Final: the pool takes no new work afterwards (a job
    // handed on later ends unbegun).
    void Abort();
    bool Aborted() const;
    // Workers that wait for the pool to go on: inside a copy, between two chunks, or before their
    // next job.
    size_t Held() const;

    // Worker threads worth running on this machine: one a hardware thread, at most 4; 1 means none.
    // Measured with `bench engine-workers` (Copy by the window, files of 4 KiB, on a shared 8-core
    // machine): with 4,000 files, 2, 3 and 4 workers ran 1.54, 1.61 and 1.66 times as fast as one
    // thread over folders of 100 files and 2.02, 2.53 and 2.41 times as fast in one folder; with
    // 8,000 files under a heavier load, 0.78, 1.04 and 1.18 and 1.16, 1.24 and 1.30 times.
    static int WorkersForThisMachine();

    // Test seam: when set, called by a worker at every chunk of a copy (the job's source, the bytes
    // copied so far), just before the pool looks at its pause and abort flags.
    static void (*ChunkHook)(const std::string& src, int64_t done);

private:
    struct Slot {
        Job job;
        Result result;
        bool started = false;
        bool ended = false;
    };
    struct Routine;  // what a running copy's progress routine gets

    void Work();
    static DWORD CALLBACK Progress(LARGE_INTEGER totalSize, LARGE_INTEGER totalTransferred, LARGE_INTEGER,
                                   LARGE_INTEGER, DWORD, DWORD reason, HANDLE source, HANDLE, LPVOID data);
    // Waits while paused; true when the copy is to go on.
    bool GoOn();

    const size_t maxInFlight_;
    mutable std::mutex lock_;
    std::condition_variable changed_;  // a job, a pause, a go-on or the abort came
    std::deque<std::unique_ptr<Slot>> slots_;  // handed on and not taken back, oldest first
    size_t nextToStart_ = 0;                   // index in slots_ of the first job not begun
    size_t held_ = 0;
    bool paused_ = false;
    bool aborted_ = false;
    bool closing_ = false;
    TKernelHandle ready_;
    std::vector<std::thread> workers_;
};

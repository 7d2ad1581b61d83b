// Small files of a Copy or Cut copied in flight together: the walk hands each file whose destination
// name is known to be free to the copy pool's workers and goes on listing; the window's thread keeps
// the questions, the log, the counters and the progress, and applies the copies' results in the
// order the walk met the files. Anything else that logs, asks or acts on the destination first
// applies every earlier result, so a run reads exactly as one that copies file after file.
#include "Mainfrm.h"

#include "Copypool.h"
#include "Copyroutine.h"
#include "Walkutil.h"

#include <utility>

namespace {

// Below this size a copy takes a few chunks at most, which is where the workers pay off; a larger
// file is copied on the window's thread, with its own progress.
constexpr int64_t kInFlightBytes = 1024 * 1024;
// Jobs handed on and not yet applied, at most: the memory stays flat however many files there are.
constexpr size_t kMostInFlight = 48;
// How long a wait for the workers goes without looking at the window's messages.
constexpr DWORD kWaitSliceMs = 100;

int copyWorkers = -1;

}  // namespace

void SetCopyWorkersForRuns(int workers) { copyWorkers = workers; }

int CopyWorkersForRuns() { return copyWorkers < 0 ? CopyPool::WorkersForThisMachine() : copyWorkers; }

void TQuorCopyPasteWin::StartCopyPool(TOperation op) {
    EndCopyPool();
    // The workers start with the first file handed on: a run of large files alone never pays for
    // starting and joining them (some tens of milliseconds under Wine, more on a busy machine).
    const int workers = CopyWorkersForRuns();
    FPoolWorkers = Copies(op) && workers > 1 ? workers : 0;
}

void TQuorCopyPasteWin::EndCopyPool() {
    // Aborts and joins whatever is still under way (only when the walk ends by an exception: its
    // normal end applies every copy first).
    FPool.reset();
    FPoolWorkers = 0;
    FPooled.clear();
    FPooledNames.clear();
}

bool TQuorCopyPasteWin::MayCopyInFlight(TOperation op, int64_t size) const {
    // A flattened destination may give two files one name: those stay in walk order on this thread.
    return FPoolWorkers > 0 && !FAbort && Copies(op) && size < kInFlightBytes && !cbIgnorSubDir->Checked();
}

bool TQuorCopyPasteWin::CopyIsInFlightTo(const std::string& dst) const {
    return !FPooledNames.empty() && FPooledNames.count(AnsiLowerCase(dst)) > 0;
}

void TQuorCopyPasteWin::SubmitCopy(const std::string& src, const std::string& dst, int64_t size, bool cut,
                                   const std::wstring& expected) {
    if (!FPool && FPoolWorkers > 0) {
        FPool = std::make_unique<CopyPool>(FPoolWorkers, kMostInFlight);
        SyncCopyPool();
    }
    ApplyCopies(false);
    while (FPool && !FPool->HasRoom()) {
        WaitForCopies();
        ApplyCopies(false);
    }
    if (!FPool) return;
    ShowFileCaption("Copying " + src);
    CopyPool::Job job;
    job.src = src;
    job.dst = dst;
    // The name was free when it was looked up or listed; the copy makes sure of it when it gives it.
    // Cut's copy, and a copy into a folder that replaces an old one, is written through to the disk on
    // the worker, before what it replaces may go: the workers' flushes run side by side.
    job.flags = COPY_FILE_FAIL_IF_EXISTS | (FlushesCopy(cut) ? kCopyFileFlushed : 0);
    job.keepStates = cut;
    FPool->Submit(std::move(job));
    FPooled.push_back(PooledCopy{src, dst, size, cut, expected});
    FPooledNames.insert(AnsiLowerCase(dst));
}

void TQuorCopyPasteWin::SyncCopyPool() {
    if (!FPool) return;
    FPool->SetPaused(FPaused);
    if (FAbort) FPool->Abort();
}

void TQuorCopyPasteWin::WaitForCopies() {
    if (!FPool) return;
    const HANDLE ready = FPool->ReadyEvent();
    const DWORD woken = MsgWaitForMultipleObjectsEx(1, &ready, kWaitSliceMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    // A copy that ended is the common case, many times a second: the window's messages are handled
    // as often as the walk handles them, and at once when input came or the wait ran out.
    if (woken != WAIT_OBJECT_0 || PumpDue()) {
        PumpProgress();
        if (Application) Application->ProcessMessages();
        FPumpTick = GetTickCount();
    }
    SyncCopyPool();
}

void TQuorCopyPasteWin::ApplyCopies(bool all) {
    if (!FPool || FApplyingCopies || FPooled.empty()) return;
    SyncCopyPool();
    while (FPool && !FPooled.empty()) {
        CopyPool::Result result;
        if (FPool->TakeNext(result)) {
            PooledCopy copy = std::move(FPooled.front());
            FPooled.pop_front();
            const auto name = FPooledNames.find(AnsiLowerCase(copy.dst));
            if (name != FPooledNames.end()) FPooledNames.erase(name);
            ApplyCopy(copy, result);
            continue;
        }
        if (!all) return;
        WaitForCopies();
    }
    if (all) ClearFileLine();
}

void TQuorCopyPasteWin::ApplyCopy(const PooledCopy& copy, const CopyJobResult& result) {
    FlagScope applying(FApplyingCopies);
    if (!result.begun) {
        // Dropped by "Cancel" before it began: as a walk that stops at the cancel, it never met the file.
        --FScannedFiles;
        FScannedBytes -= copy.size;
        return;
    }
    if (result.copied) {
        CountCopied(copy.src, copy.dst, copy.size, copy.cut, copy.expected, result.before, result.read);
        return;
    }
    if (result.error == ERROR_FILE_EXISTS) {
        // A file came under the name meanwhile: it is asked about now, at this file's turn, before
        // anything is copied to it.
        ShowFileCaption("Copying " + copy.src);
        ShowFileBar(0, 0);
        CopyOverExisting(copy.src, copy.dst, copy.dst, copy.size, copy.cut, copy.expected, false);
        ClearFileLine();
        return;
    }
    CopyFailed(copy.src, copy.dst, result.error);
}

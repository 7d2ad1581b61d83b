/*
 * Runs the pool: jobs wait in slots_ oldest first, and workers claim them strictly in that order
 * at nextToStart_, copy outside the lock, then store the result and set ended under it, setting
 * ready_. TakeNext releases only the front slot once it has ended, so results return in submission
 * order even when later jobs finish first. Pause and abort reach a running copy through its
 * progress routine, which waits in GoOn.
 */
#include "Copypool.h"

#include "Copyroutine.h"

#include <algorithm>
#include <utility>

void (*CopyPool::ChunkHook)(const std::string& src, int64_t done) = nullptr;

namespace {

constexpr int kMostWorkers = 4;

}  // namespace

struct CopyPool::Routine {
    CopyPool* pool;
    Slot* slot;
};

CopyPool::CopyPool(int workers, size_t maxInFlight)
    : maxInFlight_(std::max<size_t>(1, maxInFlight)), ready_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {
    const int count = std::max(1, workers);
    workers_.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) workers_.emplace_back([this] { Work(); });
}

CopyPool::~CopyPool() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Setting aborted_ too lets a copy waiting in GoOn wake and cancel, so every worker gets
        // back to its loop, sees closing_ and returns before the join.
        aborted_ = true;
        closing_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

bool CopyPool::HasRoom() const {
    std::lock_guard<std::mutex> hold(lock_);
    return slots_.size() < maxInFlight_;
}

size_t CopyPool::Pending() const {
    std::lock_guard<std::mutex> hold(lock_);
    return slots_.size();
}

void CopyPool::Submit(Job job) {
    auto slot = std::make_unique<Slot>();
    slot->job = std::move(job);
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (aborted_) {
            // Nothing more starts after an abort: the job ends as one never begun.
            slot->started = slot->ended = true;
            // nextToStart_ equals the size only when every earlier slot has started; stepping past
            // the new slot keeps workers from claiming it. With three started slots it goes from 3
            // to 4.
            if (nextToStart_ == slots_.size()) ++nextToStart_;
            slots_.push_back(std::move(slot));
            SetEvent(ready_.Get());
            return;
        }
        slots_.push_back(std::move(slot));
    }
    changed_.notify_one();
}

bool CopyPool::TakeNext(Result& result) {
    std::lock_guard<std::mutex> hold(lock_);
    if (slots_.empty() || !slots_.front()->ended) return false;
    result = std::move(slots_.front()->result);
    slots_.pop_front();
    // Popping the front shifts every index by one: with slots A (ended), B (running) and C,
    // nextToStart_ 2 becomes 1 and still names C.
    if (nextToStart_ > 0) --nextToStart_;
    return true;
}

void CopyPool::SetPaused(bool paused) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (paused_ == paused) return;
        paused_ = paused;
    }
    changed_.notify_all();
}

void CopyPool::Abort() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (aborted_) return;
        aborted_ = true;
        // The jobs not begun end now, in order, as never begun.
        for (size_t i = nextToStart_; i < slots_.size(); ++i) slots_[i]->started = slots_[i]->ended = true;
        nextToStart_ = slots_.size();
        SetEvent(ready_.Get());
    }
    changed_.notify_all();
}

bool CopyPool::Aborted() const {
    std::lock_guard<std::mutex> hold(lock_);
    return aborted_;
}

int CopyPool::WorkersForThisMachine() {
    const DWORD processors = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    const unsigned threads = processors > 0 ? processors : std::thread::hardware_concurrency();
    // Eight processors give 4 workers, two give 2, and a count of zero from both sources gives 1.
    return static_cast<int>(std::min<unsigned>(threads == 0 ? 1 : threads, kMostWorkers));
}

void CopyPool::Work() {
    for (;;) {
        Slot* slot = nullptr;
        {
            std::unique_lock<std::mutex> hold(lock_);
            for (;;) {
                if (closing_) return;
                if (!paused_ && nextToStart_ < slots_.size()) break;
                // held_ counts idle workers only while paused, so Held covers those waiting before
                // their next job as well as those inside GoOn.
                const bool held = paused_;
                if (held) ++held_;
                changed_.wait(hold);
                if (held) --held_;
            }
            // The pointer stays valid outside the lock: slots live in unique_ptrs, and a slot is
            // popped only once it has ended.
            slot = slots_[nextToStart_++].get();
            slot->started = true;
        }
        // The slot stays where it is until its result is taken, which needs `ended`.
        Result result;
        result.begun = true;
        bool copy = true;
        if (slot->job.keepStates && !GetFileState(slot->job.src, result.before)) {
            result.error = GetLastError();
            copy = false;
        }
        if (copy) {
            Routine routine{this, slot};
            // Progress writes the read state into the slot, so it is cleared here and copied into
            // the result afterwards.
            slot->result.read = FileState();
            result.copied = CopyFileWithProgress(slot->job.src.c_str(), slot->job.dst.c_str(), Progress, &routine,
                                                 nullptr, slot->job.flags) != FALSE;
            result.error = result.copied ? 0 : GetLastError();
            result.read = slot->result.read;
        }
        {
            std::lock_guard<std::mutex> hold(lock_);
            slot->result = std::move(result);
            slot->ended = true;
            SetEvent(ready_.Get());
        }
    }
}

bool CopyPool::GoOn() {
    std::unique_lock<std::mutex> hold(lock_);
    if (paused_ && !aborted_) {
        ++held_;
        // An abort wakes this wait as well, so a paused copy cancels at once instead of waiting
        // for the pause to end.
        changed_.wait(hold, [this] { return aborted_ || !paused_; });
        --held_;
    }
    return !aborted_;
}

size_t CopyPool::Held() const {
    std::lock_guard<std::mutex> hold(lock_);
    return held_;
}

DWORD CALLBACK CopyPool::Progress(LARGE_INTEGER, LARGE_INTEGER totalTransferred, LARGE_INTEGER, LARGE_INTEGER, DWORD,
                                  DWORD reason, HANDLE source, HANDLE, LPVOID data) {
    auto* routine = static_cast<Routine*>(data);
    Slot* slot = routine->slot;
    if (reason == CALLBACK_STREAM_SWITCH && slot->job.keepStates) {
        // Only this worker touches the running job's result until it ends.
        if (!GetFileState(source, slot->result.read)) slot->result.read = FileState();
    }
    if (ChunkHook) ChunkHook(slot->job.src, totalTransferred.QuadPart);
    return routine->pool->GoOn() ? PROGRESS_CONTINUE : PROGRESS_CANCEL;
}

#include "Treelisting.h"

#include <utility>

namespace {

// Items handed over at once: a batch costs one meeting of the two threads.
constexpr size_t kBatchItems = 256;
// How long a waiting taker waits at most for a batch that is not full.
constexpr DWORD kWaitedMs = 10;

// A folder the lister is inside: its listing, its path and the final path it reaches.
struct OpenFolder {
    OpenFolder(const std::string& p, std::wstring r) : listing(p), path(p), real(std::move(r)) {}
    FolderListing listing;
    std::string path;
    std::wstring real;
};

// The folders open are the walk's trail, outermost first.
bool LeadsInto(const std::deque<OpenFolder>& trail, const std::wstring& target) {
    for (const OpenFolder& folder : trail)
        if (IsSameOrInside(folder.real, target)) return true;
    return false;
}

}  // namespace

TreeListing::TreeListing(const std::string& root, size_t bound) : root_(root), bound_(bound > 0 ? bound : 1) {
    batch_.reserve(kBatchItems);
    thread_ = std::thread([this] { List(); });
}

TreeListing::~TreeListing() {
    gone_.store(true);
    AcquireSRWLockExclusive(&lock_);
    closing_ = true;
    ReleaseSRWLockExclusive(&lock_);
    WakeConditionVariable(&room_);
    thread_.join();
}

bool TreeListing::Next(TreeItem& item) {
    if (ended_) return false;
    if (next_ == taken_.size()) {
        taken_.clear();
        next_ = 0;
        AcquireSRWLockExclusive(&lock_);
        while (batches_.empty() && !over_) {
            waiting_.store(true);
            SleepConditionVariableSRW(&filled_, &lock_, INFINITE, 0);
        }
        waiting_.store(false);
        if (!batches_.empty()) {
            taken_.swap(batches_.front());
            batches_.pop_front();
            queued_ -= taken_.size();
        }
        ReleaseSRWLockExclusive(&lock_);
        WakeConditionVariable(&room_);
        if (taken_.empty()) {
            ended_ = true;  // the lister could not go on: the walk ends with what it listed
            return false;
        }
    }
    item = std::move(taken_[next_++]);
    if (item.kind == TreeItem::Enter) ++depth_;
    if (item.kind == TreeItem::Leave && --depth_ == 0) ended_ = true;
    return true;
}

bool TreeListing::Put(TreeItem::Kind kind, std::string name, int64_t size, FILETIME lastWrite) {
    batch_.emplace_back();
    TreeItem& item = batch_.back();
    item.kind = kind;
    item.name = std::move(name);
    item.size = size;
    item.lastWrite = lastWrite;
    if (batch_.size() == 1) batchTick_ = GetTickCount();
    // A waiting taker gets what there is at the next folder, or after a while in a large or slow
    // one (it pumps the window's messages only between entries); otherwise a batch goes when full:
    // handing over item by item would cost a meeting of the threads for every entry.
    const bool due = batch_.size() >= kBatchItems ||
                     (waiting_.load(std::memory_order_relaxed) &&
                      (kind == TreeItem::Enter || kind == TreeItem::Leave || GetTickCount() - batchTick_ >= kWaitedMs));
    return due ? Hand(false) : !gone_.load(std::memory_order_relaxed);
}

bool TreeListing::Hand(bool last) {
    AcquireSRWLockExclusive(&lock_);
    while (!closing_ && !batch_.empty() && queued_ + batch_.size() > bound_ && queued_ > 0)
        SleepConditionVariableSRW(&room_, &lock_, INFINITE, 0);
    const bool closing = closing_;
    if (!closing) {
        if (!batch_.empty()) {
            queued_ += batch_.size();
            batches_.push_back(std::move(batch_));
        }
        over_ = last;
    }
    ReleaseSRWLockExclusive(&lock_);
    WakeConditionVariable(&filled_);
    batch_ = std::vector<TreeItem>();
    batch_.reserve(kBatchItems);
    return !closing;
}

void TreeListing::List() {
    try {
        // Folders stay open while the lister is inside them, each a listing at its place.
        std::deque<OpenFolder> open;
        if (!Put(TreeItem::Enter, root_)) return;
        open.emplace_back(root_, FinalPathOf(root_));
        FolderEntry entry;
        while (!open.empty()) {
            OpenFolder& folder = open.back();
            bool going = true;
            if (!folder.listing.Next(entry)) {
                if (folder.listing.BrokeOff()) brokeOff_.store(true);
                open.pop_back();
                going = Put(TreeItem::Leave);
            } else if (!entry.IsFolder()) {
                going = Put(TreeItem::File, entry.filterName, entry.size, entry.lastWrite);
            } else {
                // A name that the code page holds only as a look-alike would reach another folder or none.
                const std::string name = entry.IsDots() ? std::string() : entry.ReachableName(false);
                std::string path = name.empty() ? name : folder.path + "\\" + name;
                std::wstring real;
                if (!path.empty()) {
                    real = folder.real.empty() ? folder.real : folder.real + L"\\" + entry.wideName;
                    if (entry.IsLink()) {
                        real = FinalPathOf(path);
                        if (real.empty() || LeadsInto(open, real)) path.clear();
                    }
                }
                if (path.empty()) {
                    going = Put(TreeItem::Other);
                } else {
                    going = Put(TreeItem::Enter, path);
                    open.emplace_back(path, std::move(real));
                }
            }
            if (!going) return;
        }
        Hand(true);
    } catch (...) {
        // No memory for more: the walk ends with what was listed.
        AcquireSRWLockExclusive(&lock_);
        over_ = true;
        ReleaseSRWLockExclusive(&lock_);
        WakeConditionVariable(&filled_);
    }
}

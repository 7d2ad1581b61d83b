// A folder tree listed depth first on a thread of its own, ahead of the thread that takes its
// entries: the search's window thread keeps every step it takes with an entry (the lists, the totals,
// the label, its pumps), while the listing of the folders runs beside it, and beside whatever the
// window draws before and between those steps.
//
// The entries come in exactly the order a depth-first walk on the taking thread would meet them: a
// folder's entries in the order the system gives them, a subfolder's whole tree in place of the
// subfolder's entry. The lister runs ahead by at most a bounded number of entries, then waits for
// room; the two threads meet through a slim lock and condition variables (under Wine these cost no
// round trip to the wineserver, as events and semaphores do), and the entries pass in batches.
#pragma once

#include "Walkutil.h"

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <thread>
#include <vector>

// One step of the walk.
struct TreeItem {
    enum Kind {
        File,    // a file of the folder: `name` (as the name filters see it), `size`, `lastWrite`
        Other,   // an entry that is neither counted nor entered: "." and "..", a subfolder whose name
                 // the code page holds only as a look-alike, a folder link that leads back into a
                 // folder the walk is inside or that cannot be opened
        Enter,   // a subfolder (or, first of all, the root) is entered: `name` is its path
        Leave,   // the folder entered last is over; after the root's, the walk is over
    };
    Kind kind = Other;
    std::string name;
    int64_t size = 0;
    FILETIME lastWrite{};
};

// The walk of one folder tree from `root` (a path without a closing backslash). The first item is
// the root's Enter and the last the root's Leave, whatever the root is: a path that names no folder,
// or one that cannot be listed, is entered and left with nothing between (as is every folder inside
// that cannot be listed, or that went while it was listed). Folder links are entered like folders,
// except one that leads back into a folder the walk is inside.
class TreeListing {
public:
    // The lister starts at once; `bound` is the most entries it lists ahead of the taker.
    explicit TreeListing(const std::string& root, size_t bound = kDefaultBound);
    // Stops the lister wherever it is and waits for its thread to end.
    ~TreeListing();
    TreeListing(const TreeListing&) = delete;
    TreeListing& operator=(const TreeListing&) = delete;

    const std::string& Root() const { return root_; }
    // A folder's listing broke off before its end: what was given of the tree is not all of it.
    // Known for every folder whose Leave has been given.
    bool BrokeOff() const { return brokeOff_.load(); }

    // The next item, waiting for the lister when it has none ready; false once the root's Leave
    // has been given.
    bool Next(TreeItem& item);

    static constexpr size_t kDefaultBound = 65536;

private:
    void List();
    // The lister's own: adds an item to its batch, hands the batch over when it is full or the taker
    // waits. False once the taker has gone.
    bool Put(TreeItem::Kind kind, std::string name = std::string(), int64_t size = 0, FILETIME lastWrite = {});
    bool Hand(bool last);

    const std::string root_;
    const size_t bound_;
    std::thread thread_;
    SRWLOCK lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE filled_ = CONDITION_VARIABLE_INIT;  // a batch came, or the walk is over
    CONDITION_VARIABLE room_ = CONDITION_VARIABLE_INIT;    // the taker took a batch, or has gone
    // Under the lock:
    std::deque<std::vector<TreeItem>> batches_;
    size_t queued_ = 0;   // items in `batches_`
    bool over_ = false;   // the lister has handed over its last batch
    bool closing_ = false;
    // Read without the lock, as hints:
    std::atomic<bool> waiting_{false};  // the taker waits for a batch
    std::atomic<bool> gone_{false};     // the taker has gone
    std::atomic<bool> brokeOff_{false};
    // The lister's own:
    std::vector<TreeItem> batch_;
    DWORD batchTick_ = 0;  // when its first item came (GetTickCount)
    // The taker's own:
    std::vector<TreeItem> taken_;
    size_t next_ = 0;
    int depth_ = 0;       // folders entered and not yet left
    bool ended_ = false;  // the root's Leave has been given
};

// What the operation walk needs without a window: the arithmetic of the overall progress, the names
// the walk makes up, the test that keeps a destination out of its sources, directory listings that
// tell exact names from look-alikes, final paths through open handles, folder links, and the
// recursive delete of a folder tree.
#pragma once

#include "Filehandle.h"
#include "Handles.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <unordered_set>

// ---- Progress ----

// Bytes per step of the overall bar for a search total: 1 below 1 KiB, 1024 below 1 MiB, 1 MiB below
// 1 GiB, 10 MiB from there on.
int64_t ProgressUnitFor(int64_t foundBytes);

// Milliseconds still to go: elapsed x found / done - elapsed + 50 for every file still to come, each
// division truncating. Exact in 64 bits while the product fits; beyond that the same formula in
// floating point (a total of terabytes on a run of hours). `bytesDone` must be above 0.
int64_t RemainingMilliseconds(uint32_t elapsedMs, int64_t foundBytes, int64_t bytesDone, int64_t foundFiles,
                              int64_t scannedFiles);

// "Time Remaining 3m7s" for an estimate in milliseconds, rounded to the nearest second. An estimate
// below zero (more was met than the search found) reads as 0m0s.
std::string RemainingTimeText(int64_t estimateMs);

// "Spending 12s " for elapsed milliseconds, in whole seconds.
std::string SpendingText(uint32_t elapsedMs);

// done x 100 / total, truncated (total above 0); exact in 64 bits, and beyond them in floating point.
int64_t PercentOf(int64_t done, int64_t total);

// A 64-bit count as a position or maximum of a bar (signed 32 bits): clamped to 0 .. INT_MAX.
int ClampToBar(int64_t value);

// ---- Names ----

// The folder a folder source becomes at the destination: its last component, or "Driver_E" for the
// drive root "E:".
std::string SourceFolderName(const std::string& source);

// The name a Copy onto itself gets: "Copy of NAME", then "Copy (1) of NAME", "Copy (2) of NAME" and
// so on while `taken` says the name is in use.
std::string FreeCopyName(const std::string& name, const std::function<bool(const std::string&)>& taken);

// ---- Wide and narrow text ----

// Text of the system code page as UTF-16.
std::wstring Widen(const std::string& text);
// UTF-16 as text of the system code page; characters it cannot hold become look-alikes or "?". For
// messages and for the filters only, never for a path that is acted on.
std::string Narrow(const std::wstring& text);
// True when the code page holds every character of `text` exactly; `out` gets the text then.
bool NarrowExactly(const std::wstring& text, std::string& out);
// A name as the name filters see it: every character the code page holds exactly as itself, every
// other one as "|", which no mask can hold (it separates masks), so that only "?" and "*" match it.
std::string FilterSpelling(const std::wstring& name);
// True when the system's calls reach a file or folder of this name (met in a listing) under the
// name itself. Their path parser drops a closing dot or blank, so "a." reaches "a"; it reads the
// characters ? * : < > | " / \ and control characters otherwise; and a device name (CON, PRN, AUX,
// NUL, COM1-9, LPT1-9, CONIN$, CONOUT$, with or without an extension) reaches that device. A file
// system of another kind (the host's, under Wine) can hold all of these names. "." and ".." pass.
bool NameReachesItself(const std::wstring& name);

// ---- Paths on disk ----

// The path the system reaches through `path` (links followed), from a handle opened on it, without
// the "\\?\" prefix and without a closing backslash; empty when the path cannot be opened.
std::wstring FinalPathOf(const std::string& path);
// The same for a file already open.
std::wstring FinalPathOfOpenFile(HANDLE handle);

// A file opened to be deleted through its own handle: its final path is read from the same handle
// that deletes it, so nothing can put another file under the name between the check and the delete.
// The file goes when Delete succeeds; a handle closed without it leaves the file as it was. A file
// that another program holds open for reading or writing cannot be opened so (a sharing violation):
// it would go only when that program closes it.
class DeletionHandle {
public:
    explicit DeletionHandle(const std::string& path);

    bool Valid() const { return handle_.Valid(); }
    HANDLE Get() const { return handle_.Get(); }
    // As FinalPathOf gives it; empty when it cannot be read.
    std::wstring FinalPath() const;
    // Deletes the file; one that refuses (a read-only file) is given these attributes and deleted
    // then. False, with the thread's last error set, when the file stays (with its own attributes).
    bool Delete(DWORD attributes);

private:
    FileHandle handle_;
};

// Both paths the same, letter case ignored (ordinal comparison of UTF-16 text).
bool SamePathText(const std::wstring& a, const std::wstring& b);
// `inner` is `outer` or lies below it, letter case ignored.
bool IsSameOrInside(const std::wstring& inner, const std::wstring& outer);

// Final paths (as FinalPathOf gives them), letter case ignored: whether a path is one of them, lies
// inside one of them or holds one of them.
class PathSet {
public:
    void Add(const std::wstring& path);
    bool Overlaps(const std::wstring& path) const;

private:
    std::set<std::wstring> paths_;  // in upper case
};

// Volume serial number and file index of the file or folder at `path`; false when it cannot be opened.
struct DiskIdentity {
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;
    bool operator==(const DiskIdentity& o) const {
        return volume == o.volume && indexHigh == o.indexHigh && indexLow == o.indexLow;
    }
};
bool GetDiskIdentity(const std::string& path, DiskIdentity& identity);
// True when both paths reach one file or folder (the same identity), whatever their spelling.
bool SameDiskObject(const std::string& a, const std::string& b);

// Creates the folder `path` with any missing parents: 0 when it exists afterwards, otherwise the
// system's error of the step that failed.
DWORD CreateFolderPath(const std::string& path);

// After a delete that the system reported done: 0 when nothing is left at `path`; otherwise the
// error that tells why the file stays (the answer to opening it for deletion, or access denied).
// A read-only file system takes the call and keeps the file.
DWORD FileStaysAfterDelete(const std::string& path);
// The same for the file of this identity: another file found under the name (put there since) does
// not keep the deleted one from counting as gone.
DWORD FileStaysAfterDelete(const std::string& path, const DiskIdentity& deleted);

// True when `destination` is the folder `source` or lies inside it: by the text, letter case
// ignored, as typed or as the system reads it (forward slashes, "." and "..", a relative path); or
// on disk, when the destination or one of its existing parent folders is the source folder under
// another name (same volume and file index, or the same final path); and under Wine, when the way up
// ends at a drive letter that stands for a folder of the source (looked for among its folders).
bool DestinationWithinSource(const std::string& source, const std::string& destination);

// True for a drive root or a share root in any spelling ("C:", "C:\", "C:\.", "\\server\share\"),
// and for a path whose final path is one.
bool IsVolumeRoot(const std::string& path);

// ---- Listings ----

// One entry of a folder as the walk sees it.
struct FolderEntry {
    std::wstring wideName;   // the name as the file system holds it
    std::string name;        // in the code page; a look-alike when `exact` is false
    std::string filterName;  // as the name filters see it (FilterSpelling); `name` when `exact`
    bool exact = true;       // the code page holds the name exactly
    bool reachable = true;   // exact, and the system's calls reach the entry under it (NameReachesItself)
    // The 8.3 name, when there is one that the code page holds, that reaches the entry, and through
    // which the entry's final path can be checked (its own name reaches itself or is a look-alike).
    std::string shortName;
    DWORD attributes = 0;
    int64_t size = 0;
    FILETIME lastWrite{};

    bool IsFolder() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
    // A folder link (symbolic link or junction): the system marks it as a reparse point.
    bool IsLink() const { return IsFolder() && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
    bool IsDots() const { return wideName == L"." || wideName == L".."; }
    // The name under which the entry can be reached without a look-alike or another file's name: the
    // name itself, or the short name when `mayUseShortName`; empty when there is none.
    std::string ReachableName(bool mayUseShortName) const;
};

// The entries of a folder in the order the system gives them, every attribute admitted, names read
// in UTF-16 so that look-alikes are known. A folder path whose listing pattern the system's 8-bit
// calls cannot take (longer than MAX_PATH) is not listed (ERROR_FILENAME_EXCED_RANGE).
class FolderListing {
public:
    explicit FolderListing(const std::string& folder);

    // False when the folder could not be listed for a reason other than having no entries, or when
    // its listing broke off before its end (then after the last entry it gave).
    bool Listed() const { return error_ == 0; }
    // The error of a folder that could not be listed, or whose listing broke off; 0 otherwise.
    DWORD Error() const { return error_; }
    // The next entry ("." and ".." included); false at the end, and when the listing broke off.
    bool Next(FolderEntry& entry);
    // The listing began and broke off before its end (Error() tells why).
    bool BrokeOff() const { return brokeOff_; }

private:
    TFindHandle find_;
    DWORD error_ = 0;
    bool pending_ = false;  // the entry FindFirstFileW returned is still to be handed out
    bool brokeOff_ = false;
    WIN32_FIND_DATAW data_{};
};

// Test seam: the `nthNext`-th look for a folder listing's next entry from now on (1 = the next one, in
// any listing of any thread) fails with `error`, once. 0 switches it off.
void SetListingFailure(unsigned nthNext, DWORD error);

// The names a destination folder holds, letter case ignored, listed once (at the first question)
// instead of looked up file by file: under Wine a look-up of a name scans the folder. A folder that
// the walk has just created holds nothing and is not listed. "Free" only spares a look-up: the copy
// gives a new file its name without replacing (COPY_FILE_FAIL_IF_EXISTS), which fails for a name that
// came since; a name it holds may have gone since, so "may hold" is confirmed by a look-up.
class FolderNames {
public:
    FolderNames() = default;
    // `folder` as the walk spells it; `madeEmpty` when the walk has just created it.
    FolderNames(const std::string& folder, bool madeEmpty);

    // True when `folder` is this folder (the same text, closing backslashes aside).
    bool Covers(const std::string& folder) const;
    // False only when the folder was read and held no such name, long or short; the first call
    // lists the folder. A folder that cannot be read may hold anything.
    bool MayHold(const std::string& name);
    // A name that is known to stand in the folder since.
    void Add(const std::string& name);
    // True when the folder was read and held `name` (nothing is read for it).
    bool Held(const std::string& name) const;
    // The folder as the walk spells it, and the names it was read to hold.
    const std::string& Folder() const { return folder_; }
    size_t Count() const { return names_.size(); }

    // The walk's: the files handed on to be copied into the folder, and whether the copies are
    // written in a folder of their own there (asked for once).
    size_t copies = 0;
    bool copyFolderAsked = false;

private:
    std::string folder_;
    bool listed_ = false;
    bool readable_ = false;
    std::unordered_set<std::wstring> names_;  // in upper case
};

// ---- Links and the tree delete ----

// Removes the folder link at `path` itself, leaving what it leads to untouched. Under Wine, whose
// calls all act on a link's target (removing the "folder" would remove an empty target), the link
// is removed on the host's side. True when the link is gone.
bool RemoveFolderLink(const std::string& path);

// The sentences the walk logs for what it refuses to act on.
std::string LeadsElsewhereSentence(const std::string& path, const std::wstring& target);
std::string CopiedNotDeletedSentence(const std::string& path, const std::wstring& target);
// For an entry that ReachableName gives no name for, met at `path` (its folder and its name).
std::string UnreachableNameSentence(const FolderEntry& entry, const std::string& path);
std::string LinkLoopSentence(const std::string& path, const std::wstring& target);
std::string UnremovableLinkSentence(const std::string& path);
std::string DestinationLinkSentence(const std::string& path, const std::wstring& target);
std::string HoldsSourceSentence(const std::string& folder, const std::string& source);

// Something the tree delete would not act on, as a sentence for the log.
using RefusalReport = std::function<void(const std::string& sentence)>;

// Deletes the folder `path` with everything in it: files have their attributes set to normal and are
// deleted, subfolders go the same way, depth first; after the first failure nothing more is changed.
// A path shorter than 4 characters or naming a volume root is refused. A folder link is not entered:
// the link itself is removed. A file whose final path is not the path it was met under (a link) or
// whose name the code page holds only as a look-alike (and that has no short name) is not deleted:
// `refused` hears of it, and the delete stops there; so it does of a file or folder that the system
// would not delete (with its error text) or that stays although the call succeeded. True when the
// folder and all it held are gone.
bool DeleteFolderTree(const std::string& path, const RefusalReport& refused = nullptr);

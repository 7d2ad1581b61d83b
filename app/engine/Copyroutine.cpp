#include "Copyroutine.h"

#include "Filehandle.h"
#include "Filetests.h"
#include "SysUtils.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// How a copy holds what it writes until it is complete.
struct Holding {
    // Under a temporary name, in a file created to go when its handle closes (so from the create on,
    // however the process ends); given the destination's name as a second name when complete. False:
    // a new file created under its name and then marked to go, or a replacement so marked beside the
    // file it replaces, to be renamed over it.
    bool linked = false;
    bool replaces = false;  // the file at the destination is replaced when the copy is complete
};

// A stopped restartable copy: the source as it was when it stopped, and the partial destination,
// still open. The partial file is marked for deletion when its handle closes, so nothing else can
// take it for a whole file: it goes when the point is dropped, and with the process if that ends.
struct RestartPoint {
    std::string key;
    FileState source;
    FileHandle destination;
    int64_t done = 0;  // bytes copied
    Holding holding;
};

const size_t kMaxRestartPoints = 64;
std::mutex restartLock;
std::vector<RestartPoint> restartPoints;  // oldest first

std::string RestartKey(const char* src, const char* dst) {
    return AnsiLowerCase(ExpandFileName(src)) + "|" + AnsiLowerCase(ExpandFileName(dst));
}

void KeepRestartPoint(RestartPoint point) {
    std::lock_guard<std::mutex> lock(restartLock);
    restartPoints.erase(std::remove_if(restartPoints.begin(), restartPoints.end(),
                                       [&](const RestartPoint& p) { return p.key == point.key; }),
                        restartPoints.end());
    if (restartPoints.size() >= kMaxRestartPoints) restartPoints.erase(restartPoints.begin());
    restartPoints.push_back(std::move(point));
}

// Removes and returns the restart point of the two paths, if one was kept.
bool TakeRestartPoint(const char* src, const char* dst, RestartPoint& point) {
    std::lock_guard<std::mutex> lock(restartLock);
    if (restartPoints.empty()) return false;
    const std::string key = RestartKey(src, dst);
    for (auto it = restartPoints.begin(); it != restartPoints.end(); ++it) {
        if (it->key == key) {
            point = std::move(*it);
            restartPoints.erase(it);
            return true;
        }
    }
    return false;
}

// The destination of a stopped copy, to go on with it, with the source positioned at the byte where
// it stopped; an invalid handle when the source is not provably the one that was being copied.
FileHandle ResumeDestination(const char* src, const char* dst, HANDLE in, int64_t& done, Holding& holding) {
    RestartPoint point;
    FileState source;
    if (!TakeRestartPoint(src, dst, point) || !GetFileState(in, source) || !(point.source == source)) {
        return FileHandle();
    }
    FileHandle out(std::move(point.destination));
    LARGE_INTEGER offset;
    offset.QuadPart = point.done;
    if (!out.Valid() || !SetFilePointerEx(in, offset, nullptr, FILE_BEGIN) ||
        !SetFilePointerEx(out.Get(), offset, nullptr, FILE_BEGIN)) {
        return FileHandle();
    }
    done = point.done;
    holding = point.holding;
    return out;
}

std::atomic<unsigned> writesUntilFailure{0};
std::atomic<DWORD> injectedWriteError{0};
std::atomic<int> injectedLinkFault{static_cast<int>(CopyLinkFault::None)};
std::atomic<DWORD> injectedFlushError{0};

// Writes what the copy holds through to the disk, through the test seam's failure when one is set.
bool FlushCopy(HANDLE file) {
    const DWORD error = injectedFlushError.load();
    if (error != 0) {
        SetLastError(error);
        return false;
    }
    return FlushFileBuffers(file) != FALSE;
}

// Whether a volume gives a complete copy its name as a second name and keeps it when the first name
// goes, by the volume's root as a path names it ("c:", "\\server\share"). Learnt from the first
// copy to the volume, which looks after its close that the copy stands under its name. (A volume
// mounted in a folder of another counts as that one: if it differs, its first copy finds out.)
enum class VolumeLinks { Untried, Kept, Refused };
std::mutex linksLock;
std::map<std::string, VolumeLinks> volumeLinks;

std::string VolumeOf(const char* path) {
    std::string full = AnsiLowerCase(ExpandFileName(path));
    if (full.compare(0, 8, "\\\\?\\unc\\") == 0)
        full = "\\\\" + full.substr(8);
    else if (full.compare(0, 4, "\\\\?\\") == 0)
        full = full.substr(4);
    if (full.size() >= 2 && full[1] == ':') return full.substr(0, 2);
    if (full.compare(0, 2, "\\\\") != 0) return full;
    const std::string::size_type server = full.find('\\', 2);
    return full.substr(0, server == std::string::npos ? server : full.find('\\', server + 1));
}

VolumeLinks LinksOn(const std::string& volume) {
    std::lock_guard<std::mutex> lock(linksLock);
    const auto it = volumeLinks.find(volume);
    return it == volumeLinks.end() ? VolumeLinks::Untried : it->second;
}

void LearnLinks(const std::string& volume, VolumeLinks links) {
    std::lock_guard<std::mutex> lock(linksLock);
    volumeLinks[volume] = links;
}

// The second name for a complete copy, through the test seam's fault when one is set.
bool GiveName(HANDLE file, const char* dst, bool replace) {
    switch (static_cast<CopyLinkFault>(injectedLinkFault.load())) {
        case CopyLinkFault::Refused:
            SetLastError(ERROR_NOT_SUPPORTED);
            return false;
        case CopyLinkFault::Lost:
            return true;
        case CopyLinkFault::None:
            break;
    }
    return LinkByHandle(file, dst, replace);
}

// Whether the complete copy of `size` bytes stands under its name.
bool CopyStands(const char* dst, int64_t size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    return GetFileAttributesExA(dst, GetFileExInfoStandard, &data) &&
           !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
           ((static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow) == size;
}

// Writes all of the bytes; a write that takes none of them means the disk is full.
bool WriteAll(HANDLE out, const char* bytes, DWORD count) {
    while (count > 0) {
        const unsigned countdown = writesUntilFailure.load();
        if (countdown > 0 && writesUntilFailure.fetch_sub(1) == 1) {
            SetLastError(injectedWriteError.load());
            return false;
        }
        DWORD written = 0;
        if (!WriteFile(out, bytes, count, &written, nullptr)) return false;
        if (written == 0) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        bytes += written;
        count -= written;
    }
    return true;
}

bool AllZero(const char* bytes, DWORD count) {
    return count == 0 || (bytes[0] == 0 && std::memcmp(bytes, bytes + 1, count - 1) == 0);
}

char* CopyBuffer() {
    thread_local std::unique_ptr<char[]> buffer;
    if (!buffer) buffer.reset(new char[kCopyChunkSize]);
    return buffer.get();
}

// The source's chunks in order, each of at most kCopyChunkSize bytes, until `length` bytes are read
// or the source ends. A large file is read ahead on a thread of its own into a small ring of buffers
// while the calling thread writes and reports: the two copies that every chunk costs (from the
// source's cache into a buffer, from the buffer into the destination's) then run side by side. A
// smaller one is read on the calling thread into its one reused buffer. The two threads meet through
// a slim lock and condition variables, which cost no round trip to the wineserver under Wine (its
// events and semaphores do, tens of microseconds each).
class ChunkReader {
public:
    ChunkReader(HANDLE in, int64_t length) : in_(in), left_(length) {
        if (length < kReadAheadFrom) return;
        try {
            ring_.reset(new char[static_cast<size_t>(kReadAheadSlots) * kCopyChunkSize]);
            thread_ = std::thread([this] { ReadAhead(); });
        } catch (...) {
            ring_.reset();  // no memory or no thread for it: read on the calling thread
        }
    }
    ~ChunkReader() {
        if (!thread_.joinable()) return;
        // The copy's result is told by the thread's last error, set by then: the join keeps it.
        const DWORD error = GetLastError();
        AcquireSRWLockExclusive(&lock_);
        closing_ = true;
        ReleaseSRWLockExclusive(&lock_);
        WakeConditionVariable(&room_);
        thread_.join();
        SetLastError(error);
    }
    ChunkReader(const ChunkReader&) = delete;
    ChunkReader& operator=(const ChunkReader&) = delete;

    // The next chunk: `got` 0 at the source's end or once `length` bytes were given. False when the
    // read failed (the thread's last error tells why). The bytes stay until the next call.
    bool Next(const char*& bytes, DWORD& got) {
        if (!ring_) {
            char* buffer = CopyBuffer();
            bytes = buffer;
            return ReadOne(buffer, got);
        }
        AcquireSRWLockExclusive(&lock_);
        if (taken_ > 0) {
            --ready_;  // the chunk given last is written: its buffer is free again
            WakeConditionVariable(&room_);
        }
        while (ready_ == 0) SleepConditionVariableSRW(&filled_, &lock_, INFINITE, 0);
        // Held until the next call: the reading thread fills other buffers meanwhile.
        const Slot slot = slots_[taken_ % kReadAheadSlots];
        ReleaseSRWLockExclusive(&lock_);
        ++taken_;
        bytes = Buffer(slot.index);
        got = slot.got;
        if (slot.error != ERROR_SUCCESS) {
            SetLastError(slot.error);
            return false;
        }
        return true;
    }

private:
    struct Slot {
        int64_t index = 0;  // the chunk's number
        DWORD got = 0;
        DWORD error = ERROR_SUCCESS;
    };

    char* Buffer(int64_t index) const {
        return ring_.get() + static_cast<size_t>(index % kReadAheadSlots) * kCopyChunkSize;
    }

    bool ReadOne(char* buffer, DWORD& got) {
        const DWORD want = static_cast<DWORD>(std::min<int64_t>(kCopyChunkSize, left_));
        got = 0;
        if (want == 0) return true;
        if (!ReadFile(in_, buffer, want, &got, nullptr)) return false;
        left_ -= got;
        return true;
    }

    void ReadAhead() {
        for (int64_t index = 0;; ++index) {
            AcquireSRWLockExclusive(&lock_);
            while (!closing_ && ready_ == kReadAheadSlots) SleepConditionVariableSRW(&room_, &lock_, INFINITE, 0);
            const bool closing = closing_;
            ReleaseSRWLockExclusive(&lock_);
            if (closing) return;
            Slot slot;
            slot.index = index;
            if (!ReadOne(Buffer(index), slot.got)) slot.error = GetLastError();
            AcquireSRWLockExclusive(&lock_);
            slots_[index % kReadAheadSlots] = slot;
            ++ready_;
            ReleaseSRWLockExclusive(&lock_);
            WakeConditionVariable(&filled_);
            // After the end or a failure there is nothing more to read.
            if (slot.got == 0 || slot.error != ERROR_SUCCESS) return;
        }
    }

    HANDLE in_;
    int64_t left_;  // bytes still to read (the reading thread's own once it runs)
    std::unique_ptr<char[]> ring_;
    std::thread thread_;
    SRWLOCK lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE filled_ = CONDITION_VARIABLE_INIT;  // a chunk was read
    CONDITION_VARIABLE room_ = CONDITION_VARIABLE_INIT;    // a buffer is free, or the reading ends
    // Under the lock:
    Slot slots_[kReadAheadSlots];
    int ready_ = 0;  // chunks read and not yet written (the one given last among them)
    bool closing_ = false;
    // The calling thread's own:
    int64_t taken_ = 0;  // chunks given
};

// A name beside `dst` (or in its folder's folder for copies) for the copy while it is written:
// recognisable as this program's, and never one a file of the user's is likely to have.
const unsigned kTemporaryTries = 16;

std::string TemporaryName(const std::string& dst, unsigned n) {
    return dst + kTemporarySuffix + (n == 0 ? std::string() : std::to_string(n));
}

// The folders for copies in use: the destination folder (as a key) to its folder for copies.
std::mutex copyFoldersLock;
std::map<std::string, std::string> copyFolders;

std::string CopyFolderKey(const std::string& folder) {
    std::string key = AnsiLowerCase(folder);
    while (key.size() > 1 && key.back() == '\\') key.pop_back();
    return key;
}

std::string CopyFolderIn(const std::string& folder) {
    std::string path = folder;
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path + "\\" + kCopyFolderName;
}

// Where a copy to `dst` is written until it is complete: in its folder's folder for copies when one
// is in use, else beside it.
std::string TemporaryBase(const char* dst) {
    std::lock_guard<std::mutex> lock(copyFoldersLock);
    if (!copyFolders.empty()) {
        const auto it = copyFolders.find(CopyFolderKey(ExtractFileDir(dst)));
        if (it != copyFolders.end()) return it->second + "\\" + ExtractFileName(dst);
    }
    return dst;
}

// Removes `path` if it is an empty folder of its own (no link to another).
bool RemoveEmptyFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return false;
    // The system removes only an empty folder.
    return RemoveDirectoryA(path.c_str()) != FALSE;
}

const DWORD kCreateAttributes =
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
const DWORD kCopiedAttributes = kCreateAttributes | FILE_ATTRIBUTE_READONLY;

LARGE_INTEGER Large(int64_t value) {
    LARGE_INTEGER result;
    result.QuadPart = value;
    return result;
}

// Refuses what cannot be replaced: the source itself under another name (ERROR_SHARING_VIOLATION),
// a read-only file or a folder (ERROR_ACCESS_DENIED), as the kernel does. `attributes` gets the
// existing file's attributes.
bool CheckReplaceable(HANDLE in, const char* dst, DWORD& attributes) {
    FileHandle existing(CreateFileA(dst, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    FileState target, source;
    if (!existing.Valid() || !GetFileState(existing.Get(), target) || !GetFileState(in, source)) return false;
    if (source.SameFile(target)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return false;
    }
    attributes = target.attributes;
    if ((attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

}  // namespace

void SetCopyWriteFailure(unsigned nthWrite, DWORD error) {
    injectedWriteError = error;
    writesUntilFailure = nthWrite;
}

void SetCopyFlushFailure(DWORD error) { injectedFlushError = error; }

void (*CopyCreateHook)(const char* path) = nullptr;

bool OpenCopyFolder(const std::string& folder) {
    const std::string key = CopyFolderKey(folder);
    const std::string path = CopyFolderIn(folder);
    {
        std::lock_guard<std::mutex> lock(copyFoldersLock);
        if (copyFolders.count(key) != 0) return true;
    }
    if (!CreateDirectoryA(path.c_str(), nullptr)) {
        if (GetLastError() != ERROR_ALREADY_EXISTS || !RemoveEmptyFolder(path) ||
            !CreateDirectoryA(path.c_str(), nullptr))
            return false;
    }
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
    std::lock_guard<std::mutex> lock(copyFoldersLock);
    copyFolders[key] = path;
    return true;
}

bool CloseCopyFolder(const std::string& folder) {
    {
        std::lock_guard<std::mutex> lock(copyFoldersLock);
        if (copyFolders.erase(CopyFolderKey(folder)) == 0) return true;
    }
    return RemoveEmptyFolder(CopyFolderIn(folder));
}

void CloseCopyFolders() {
    std::map<std::string, std::string> open;
    {
        std::lock_guard<std::mutex> lock(copyFoldersLock);
        open.swap(copyFolders);
    }
    for (const auto& folder : open) RemoveEmptyFolder(folder.second);
}

bool RemoveLeftoverCopyFolder(const std::string& folder) {
    {
        std::lock_guard<std::mutex> lock(copyFoldersLock);
        if (copyFolders.count(CopyFolderKey(folder)) != 0) return false;
    }
    return RemoveEmptyFolder(CopyFolderIn(folder));
}

void SetCopyLinkFault(CopyLinkFault fault, bool forgetVolumes) {
    injectedLinkFault = static_cast<int>(fault);
    std::lock_guard<std::mutex> lock(linksLock);
    if (forgetVolumes) volumeLinks.clear();
}

namespace {

// CopyFileWithProgress; `mayLink` false makes a new file the way that gives no second name.
BOOL CopyFileMayLink(const char* src, const char* dst, LPPROGRESS_ROUTINE routine, LPVOID data, LPBOOL cancel,
                     DWORD flags, bool mayLink) {
    if (src == nullptr || dst == nullptr || *src == '\0' || *dst == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }

    // Shared for reading only: opening the same file again for writing, under whatever name, fails.
    FileHandle in(
        CreateFileA(src, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!in.Valid()) return FALSE;
    FILE_BASIC_INFO basic;
    FILE_STANDARD_INFO standard;
    if (!GetFileInformationByHandleEx(in.Get(), FileBasicInfo, &basic, sizeof basic) ||
        !GetFileInformationByHandleEx(in.Get(), FileStandardInfo, &standard, sizeof standard)) {
        return FALSE;
    }
    const int64_t total = standard.EndOfFile.QuadPart;
    FILETIME lastWrite;
    lastWrite.dwLowDateTime = static_cast<DWORD>(basic.LastWriteTime.QuadPart);
    lastWrite.dwHighDateTime = static_cast<DWORD>(basic.LastWriteTime.QuadPart >> 32);
    const DWORD sourceAttributes = basic.FileAttributes & kCopiedAttributes;
    const bool restartable = (flags & COPY_FILE_RESTARTABLE) != 0;

    int64_t done = 0;
    Holding holding;
    FileHandle out;
    if (restartable) out = ResumeDestination(src, dst, in.Get(), done, holding);
    DWORD createAttributes = sourceAttributes & kCreateAttributes;
    // The name the data goes under; not known for a resumed copy that is not written under dst.
    std::string written = out.Valid() && (holding.linked || holding.replaces) ? std::string() : std::string(dst);
    const std::string volume = VolumeOf(dst);
    const VolumeLinks links = LinksOn(volume);
    auto create = [&](const std::string& path, DWORD attributes, DWORD more) {
        FileHandle file(CreateFileA(
            path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
            (attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL) | FILE_FLAG_SEQUENTIAL_SCAN | more, nullptr));
        if (file.Valid() && CopyCreateHook) CopyCreateHook(path.c_str());
        return file;
    };
    // Under a temporary name based on `base`, trying a number after the ending when that is taken.
    auto createUnder = [&](const std::string& base, DWORD more) {
        for (unsigned n = 0; n < kTemporaryTries && !out.Valid(); ++n) {
            written = TemporaryName(base, n);
            out = create(written, createAttributes, more);
            if (!out.Valid() && GetLastError() != ERROR_FILE_EXISTS) break;
        }
        return out.Valid();
    };
    // In dst's folder's folder for copies when one is in use, else beside dst; beside it too when that
    // folder is gone (removed by another program meanwhile).
    auto createTemporary = [&](DWORD more, const std::string& base) {
        if (createUnder(base, more) || base == dst || GetLastError() != ERROR_PATH_NOT_FOUND) return out.Valid();
        return createUnder(dst, more);
    };
    // Replacing a hidden or system file takes those attributes at creation; the source's own
    // attributes are set when the copy is complete.
    auto replacing = [&](DWORD existing) {
        createAttributes |= existing & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
        holding.replaces = true;
    };
    if (!out.Valid() && mayLink && links != VolumeLinks::Refused) {
        // The new file carries its mark to go from its create on, under a temporary name; only a
        // complete copy gets the destination's name. The file at dst, when one may be replaced, is
        // checked before anything is written; otherwise the name is made sure of when it is given.
        holding.linked = true;
        if ((flags & COPY_FILE_FAIL_IF_EXISTS) == 0) {
            DWORD existing = 0;
            if (CheckReplaceable(in.Get(), dst, existing)) {
                replacing(existing);
            } else if (GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND) {
                return FALSE;
            }
        }
        if (!createTemporary(FILE_FLAG_DELETE_ON_CLOSE, TemporaryBase(dst))) return FALSE;
    } else if (!out.Valid()) {
        // Tried as a new file first: under Wine a look-up of a missing name costs as much as creating
        // it, and most destinations do not exist yet. The create is then the one look-up of the name;
        // under Wine it reads through the whole folder, letter case ignored, whatever the flags
        // (FILE_FLAG_POSIX_SEMANTICS spares nothing and makes no second spelling: `bench folder-names`).
        out = create(written, createAttributes, 0);
        if (!out.Valid()) {
            const DWORD createError = GetLastError();
            if (createError != ERROR_FILE_EXISTS || (flags & COPY_FILE_FAIL_IF_EXISTS) != 0) {
                SetLastError(createError);
                return FALSE;
            }
            DWORD existing = 0;
            if (!CheckReplaceable(in.Get(), dst, existing)) return FALSE;
            replacing(existing);
            // The file at dst stays whole until its replacement is complete beside it.
            if (!createTemporary(0, dst)) return FALSE;
        }
        // Until the copy is complete the new file goes when its handle closes, however the handle
        // closes (a failure, a cancel, the end of the process, if it comes after this mark).
        if (!SetDeleteOnClose(out.Get(), true)) {
            const DWORD error = GetLastError();
            out.Close();
            DeleteFileA(written.c_str());
            SetLastError(error);
            return FALSE;
        }
    }

    // From here on the new file is this call's own: closing its handle removes it.
    auto fail = [&](DWORD error) -> BOOL {
        out.Close();
        SetLastError(error);
        return FALSE;
    };
    // A sparse source stays sparse: its chunks of zeros are skipped over instead of written, and the
    // end of the file is set when the last chunk was skipped.
    const bool sparse = total > kCopyChunkSize && standard.AllocationSize.QuadPart < total;
    bool holeAtEnd = false;
    auto stop = [&]() -> BOOL {
        if (holeAtEnd && !SetEndOfFile(out.Get())) return fail(GetLastError());
        RestartPoint point;
        if (restartable && GetFileState(in.Get(), point.source)) {
            point.key = RestartKey(src, dst);
            point.done = done;
            point.holding = holding;
            point.destination = std::move(out);
            KeepRestartPoint(std::move(point));
        }
        out.Close();
        SetLastError(ERROR_REQUEST_ABORTED);
        return FALSE;
    };

    bool quiet = routine == nullptr;
    // The routine's answer: true to go on; false when the call ends (the result is in `result`).
    BOOL result = FALSE;
    auto report = [&](DWORD reason) -> bool {
        if (!quiet) {
            const DWORD answer =
                routine(Large(total), Large(done), Large(total), Large(done), 1, reason, in.Get(), out.Get(), data);
            if (answer == PROGRESS_CANCEL) {
                result = fail(ERROR_REQUEST_ABORTED);
                return false;
            }
            if (answer == PROGRESS_STOP) {
                result = stop();
                return false;
            }
            if (answer == PROGRESS_QUIET) quiet = true;
        }
        if (cancel != nullptr && *cancel) {
            result = fail(ERROR_REQUEST_ABORTED);
            return false;
        }
        return true;
    };

    if (!report(CALLBACK_STREAM_SWITCH)) return result;
    ChunkReader reader(in.Get(), total - done);
    while (done < total) {
        const char* buffer = nullptr;
        DWORD got = 0;
        if (!reader.Next(buffer, got)) return fail(GetLastError());
        if (got == 0) break;  // the source became shorter meanwhile: its end is the copy's end
        if (sparse && AllZero(buffer, got)) {
            if (!SetFilePointerEx(out.Get(), Large(got), nullptr, FILE_CURRENT)) return fail(GetLastError());
            holeAtEnd = true;
        } else {
            if (!WriteAll(out.Get(), buffer, got)) return fail(GetLastError());
            holeAtEnd = false;
        }
        done += got;
        if (!report(CALLBACK_CHUNK_FINISHED)) return result;
    }

    if (holeAtEnd && !SetEndOfFile(out.Get())) return fail(GetLastError());
    // Not checked, as in the kernel's copy: a file system that keeps no times still gets the data.
    SetFileTime(out.Get(), nullptr, nullptr, &lastWrite);
    // Still on disk: a program that is not bound by the sharing rules (one of the host's) may have
    // removed the file while it was written, and a copy that is nowhere is no copy.
    FILE_STANDARD_INFO finished;
    if (!GetFileInformationByHandleEx(out.Get(), FileStandardInfo, &finished, sizeof finished))
        return fail(GetLastError());
    if (finished.NumberOfLinks == 0) return fail(ERROR_FILE_NOT_FOUND);
    // What the complete copy destroys (the file it replaces, or the source the caller takes away)
    // goes only once the copy is on the disk: otherwise a crash soon after could leave the journal
    // holding the new name or the delete while the copy's data was never written.
    bool flushed = false;
    auto flushFirst = [&]() {
        if (flushed || ((flags & kCopyFileFlushed) == 0 && !holding.replaces)) return true;
        flushed = true;
        return FlushCopy(out.Get());
    };
    if (!flushFirst()) return fail(GetLastError());
    if (holding.linked) {
        bool named = GiveName(out.Get(), dst, holding.replaces);
        if (!named && (GetLastError() == ERROR_ALREADY_EXISTS || GetLastError() == ERROR_FILE_EXISTS)) {
            // A file came under the name meanwhile.
            if ((flags & COPY_FILE_FAIL_IF_EXISTS) != 0) return fail(ERROR_FILE_EXISTS);
            DWORD existing = 0;
            if (!CheckReplaceable(in.Get(), dst, existing)) return fail(GetLastError());
            holding.replaces = true;
            if (!flushFirst()) return fail(GetLastError());
            named = GiveName(out.Get(), dst, true);
        }
        if (!named) {
            const DWORD error = GetLastError();
            // Refused for a reason of the file's own (an old file held open elsewhere, for instance),
            // or one that the other way would meet as well. On a volume whose first copy is this one
            // the other way is tried all the same: a system that gives no second name to a file
            // marked to go may say so with the same errors, and the copy must not fail for it.
            if (links == VolumeLinks::Kept &&
                (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_DISK_FULL))
                return fail(error);
        } else {
            out.Close();
        }
        if (!named || (links == VolumeLinks::Untried && !CopyStands(dst, done))) {
            // A volume that gives no second name, or one that does not keep it when the first goes:
            // what was written goes with its handle (an old file stays as it was if the name was not
            // given), and this copy is made again the other way; so is every later one to the volume,
            // unless it gave names before (another kind of volume mounted in a folder of it).
            if (links == VolumeLinks::Untried) LearnLinks(volume, VolumeLinks::Refused);
            out.Close();
            in.Close();
            return CopyFileMayLink(src, dst, routine, data, cancel, flags, false);
        }
        if (links == VolumeLinks::Untried) LearnLinks(volume, VolumeLinks::Kept);
    } else {
        if (!SetDeleteOnClose(out.Get(), false)) return fail(GetLastError());
        if (holding.replaces && !RenameByHandle(out.Get(), dst, true)) {
            // The old file stands as it was; the complete new one goes.
            const DWORD error = GetLastError();
            if (!SetDeleteOnClose(out.Get(), true)) {
                out.Close();
                if (!written.empty()) DeleteFileA(written.c_str());
            }
            return fail(error);
        }
        out.Close();
    }
    if (holding.replaces || createAttributes != (sourceAttributes & kCreateAttributes) ||
        (sourceAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        SetFileAttributesA(dst, sourceAttributes != 0 ? sourceAttributes : FILE_ATTRIBUTE_NORMAL);
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

}  // namespace

BOOL CopyFileWithProgress(const char* src, const char* dst, LPPROGRESS_ROUTINE routine, LPVOID data, LPBOOL cancel,
                          DWORD flags) {
    return CopyFileMayLink(src, dst, routine, data, cancel, flags, true);
}

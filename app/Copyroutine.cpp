#include "Copyroutine.h"

#include "Filetests.h"
#include "SysUtils.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// An open file handle, closed when it goes out of scope.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    FileHandle(FileHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = INVALID_HANDLE_VALUE; }
    FileHandle& operator=(FileHandle&& other) noexcept
    {
        if (this != &other) {
            Close();
            handle_ = other.handle_;
            other.handle_ = INVALID_HANDLE_VALUE;
        }
        return *this;
    }

    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE Get() const { return handle_; }
    void Close()
    {
        if (Valid()) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// What identifies a file's state: which file it is, how long it is and when it was last written.
struct FileState {
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;
    int64_t size = 0;
    FILETIME lastWrite{};

    bool operator==(const FileState& other) const
    {
        return volume == other.volume && indexHigh == other.indexHigh && indexLow == other.indexLow &&
               size == other.size && CompareFileTime(&lastWrite, &other.lastWrite) == 0;
    }
};

FileState StateOf(const BY_HANDLE_FILE_INFORMATION& info)
{
    FileState state;
    state.volume = info.dwVolumeSerialNumber;
    state.indexHigh = info.nFileIndexHigh;
    state.indexLow = info.nFileIndexLow;
    state.size = MakeInt64(info.nFileSizeHigh, info.nFileSizeLow);
    state.lastWrite = info.ftLastWriteTime;
    return state;
}

// A stopped restartable copy: the two files as they were when it stopped.
struct RestartPoint {
    std::string key;
    FileState source;
    FileState destination;  // its size is the number of bytes copied
};

const size_t kMaxRestartPoints = 64;
std::mutex restartLock;
std::vector<RestartPoint> restartPoints;  // oldest first

std::string RestartKey(const char* src, const char* dst)
{
    return AnsiLowerCase(ExpandFileName(src)) + "|" + AnsiLowerCase(ExpandFileName(dst));
}

void KeepRestartPoint(RestartPoint point)
{
    std::lock_guard<std::mutex> lock(restartLock);
    restartPoints.erase(std::remove_if(restartPoints.begin(), restartPoints.end(),
                                       [&](const RestartPoint& p) { return p.key == point.key; }),
                        restartPoints.end());
    if (restartPoints.size() >= kMaxRestartPoints) restartPoints.erase(restartPoints.begin());
    restartPoints.push_back(std::move(point));
}

// Removes and returns the restart point of the two paths, if one was kept.
bool TakeRestartPoint(const char* src, const char* dst, RestartPoint& point)
{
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

// The state of an open file. Under Wine this call costs about half a millisecond (it asks for the
// volume's serial number), so it is made only when a copy stops or resumes.
bool GetFileState(HANDLE file, FileState& state)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info)) return false;
    state = StateOf(info);
    return true;
}

// Opens the destination of a stopped copy to go on with it, with both files positioned at the
// byte where it stopped; an invalid handle when this is not provably the same copy.
FileHandle ResumeDestination(const char* src, const char* dst, HANDLE in, int64_t& done)
{
    RestartPoint point;
    FileState source;
    if (!TakeRestartPoint(src, dst, point) || !GetFileState(in, source) || !(point.source == source)) {
        return FileHandle();
    }
    FileHandle out(CreateFileA(dst, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                               nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!out.Valid() || !GetFileInformationByHandle(out.Get(), &info) ||
        !(StateOf(info) == point.destination)) {
        return FileHandle();
    }
    LARGE_INTEGER offset;
    offset.QuadPart = point.destination.size;
    if (!SetFilePointerEx(in, offset, nullptr, FILE_BEGIN) ||
        !SetFilePointerEx(out.Get(), offset, nullptr, FILE_BEGIN)) {
        return FileHandle();
    }
    done = point.destination.size;
    return out;
}

std::atomic<unsigned> writesUntilFailure{0};
std::atomic<DWORD> injectedWriteError{0};

// Writes all of the bytes; a write that takes none of them means the disk is full.
bool WriteAll(HANDLE out, const char* bytes, DWORD count)
{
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

bool AllZero(const char* bytes, DWORD count)
{
    return count == 0 || (bytes[0] == 0 && std::memcmp(bytes, bytes + 1, count - 1) == 0);
}

char* CopyBuffer()
{
    thread_local std::unique_ptr<char[]> buffer;
    if (!buffer) buffer.reset(new char[kCopyChunkSize]);
    return buffer.get();
}

const DWORD kCreateAttributes =
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
const DWORD kCopiedAttributes = kCreateAttributes | FILE_ATTRIBUTE_READONLY;

LARGE_INTEGER Large(int64_t value)
{
    LARGE_INTEGER result;
    result.QuadPart = value;
    return result;
}

}  // namespace

void SetCopyWriteFailure(unsigned nthWrite, DWORD error)
{
    injectedWriteError = error;
    writesUntilFailure = nthWrite;
}

BOOL CopyFileWithProgress(const char* src, const char* dst, LPPROGRESS_ROUTINE routine, LPVOID data,
                          LPBOOL cancel, DWORD flags)
{
    if (src == nullptr || dst == nullptr || *src == '\0' || *dst == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }

    // Shared for reading only: opening the same file again for writing, under whatever name, fails.
    FileHandle in(CreateFileA(src, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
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
    FileHandle out;
    if (restartable) out = ResumeDestination(src, dst, in.Get(), done);
    DWORD createAttributes = sourceAttributes & kCreateAttributes;
    if (!out.Valid()) {
        // Tried as a new file first: under Wine a look-up of a missing name costs as much as creating
        // it, and most destinations do not exist yet.
        auto create = [&](DWORD disposition, DWORD attributes) {
            return FileHandle(CreateFileA(dst, GENERIC_WRITE, 0, nullptr, disposition,
                                          (attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL) |
                                              FILE_FLAG_SEQUENTIAL_SCAN,
                                          nullptr));
        };
        out = create(CREATE_NEW, createAttributes);
        if (!out.Valid()) {
            const DWORD createError = GetLastError();
            const DWORD existing = GetFileAttributesA(dst);
            if (createError != ERROR_FILE_EXISTS || (flags & COPY_FILE_FAIL_IF_EXISTS) != 0 ||
                existing == INVALID_FILE_ATTRIBUTES) {
                SetLastError(createError);
                return FALSE;
            }
            if ((existing & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
                SetLastError(ERROR_ACCESS_DENIED);
                return FALSE;
            }
            // Replacing a hidden or system file takes those attributes at creation; the source's
            // own attributes are set when the copy is complete.
            createAttributes |= existing & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
            out = create(CREATE_ALWAYS, createAttributes);
            if (!out.Valid()) return FALSE;
        }
    }

    // From here on the destination is this call's own: a failure removes it.
    auto fail = [&](DWORD error) -> BOOL {
        out.Close();
        DeleteFileA(dst);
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
        if (restartable && GetFileState(in.Get(), point.source) && GetFileState(out.Get(), point.destination)) {
            point.key = RestartKey(src, dst);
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
            const DWORD answer = routine(Large(total), Large(done), Large(total), Large(done), 1, reason,
                                         in.Get(), out.Get(), data);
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
    char* buffer = total > 0 ? CopyBuffer() : nullptr;
    while (done < total) {
        const DWORD want = static_cast<DWORD>(std::min<int64_t>(kCopyChunkSize, total - done));
        DWORD got = 0;
        if (!ReadFile(in.Get(), buffer, want, &got, nullptr)) return fail(GetLastError());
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
    out.Close();
    if (createAttributes != (sourceAttributes & kCreateAttributes) ||
        (sourceAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        SetFileAttributesA(dst, sourceAttributes != 0 ? sourceAttributes : FILE_ATTRIBUTE_NORMAL);
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

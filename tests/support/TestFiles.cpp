/*
 * Implements the file helpers on top of the Win32 file calls, and reports failures to the running
 * gtest test through ADD_FAILURE or EXPECT rather than throwing. Writers open through
 * OpenForWriting and finish in WriteAll, which closes the handle on both outcomes. Work the Win32
 * calls cannot do here (links, mounts, removal that never follows links) goes to host shell
 * scripts built from HostName and Quoted and run by RunHost. TempFolder removes its folder on the
 * host's side first, then through RemoveTree for whatever is left.
 */
#include "TestFiles.h"

#include "HostCommand.h"

#include <gtest/gtest.h>

#include <tlhelp32.h>

#include <algorithm>
#include <vector>

namespace test_support {

// The deadline is fixed once, and the condition is tested before the deadline is. A condition that
// holds at the last poll still counts, and a timeout of 0 still tests it once.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs, DWORD pollMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (condition()) return true;
        if (GetTickCount64() >= deadline) return false;
        Sleep(pollMs);
    }
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsFile(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsFolder(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string ReadBytes(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    // The marker lets tests compare the content of a file that is absent with an expected string.
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    // A buffer the file's size (and one byte, to meet its end), at most 1 MiB: a fresh 1 MiB for
    // each of thousands of small files costs seconds in page faults alone.
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    // For example, a 10-byte file gets an 11-byte buffer: the first read returns 10 and the second
    // returns 0, which ends the loop. A 5 MiB file is read in 1 MiB pieces. If the size query
    // fails, the size stays 0 and the file is read one byte per call.
    const int64_t want = std::min<int64_t>(std::max<int64_t>(size.QuadPart, 0) + 1, 1 << 20);
    std::string bytes;
    std::vector<char> buffer(static_cast<size_t>(want));
    DWORD got = 0;
    // The loop stops on the first failing or empty read, so a read error returns the bytes
    // gathered so far.
    while (ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got > 0)
        bytes.append(buffer.data(), got);
    CloseHandle(file);
    return bytes;
}

namespace {

// Opens a file for writing with `disposition`; a failure is reported to the running test.
HANDLE OpenForWriting(const std::string& path, DWORD access, DWORD disposition) {
    // Share mode 0 keeps any other handle off the file while it is written.
    HANDLE file = CreateFileA(path.c_str(), access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        ADD_FAILURE() << "cannot open " << path << " for writing, error " << error;
    }
    return file;
}

bool WriteAll(HANDLE file, const std::string& path, const std::string& bytes) {
    DWORD written = 0;
    // Empty content skips WriteFile, so the file stays empty (created or kept as it was) and the
    // call counts as a success.
    const bool ok =
        bytes.empty() ||
        (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size());
    if (!ok) {
        const DWORD error = GetLastError();
        ADD_FAILURE() << "wrote " << written << " of " << bytes.size() << " bytes to " << path << ", error " << error;
    }
    CloseHandle(file);
    return ok;
}

}  // namespace

bool WriteBytes(const std::string& path, const std::string& bytes) {
    HANDLE file = OpenForWriting(path, GENERIC_WRITE, CREATE_ALWAYS);
    // OpenForWriting has already reported a failed open, and the short circuit keeps the invalid
    // handle away from WriteAll.
    return file != INVALID_HANDLE_VALUE && WriteAll(file, path, bytes);
}

bool AppendBytes(const std::string& path, const std::string& bytes) {
    // FILE_APPEND_DATA alone puts every write at the end, and OPEN_EXISTING fails on a missing
    // file instead of creating one.
    HANDLE file = OpenForWriting(path, FILE_APPEND_DATA, OPEN_EXISTING);
    return file != INVALID_HANDLE_VALUE && WriteAll(file, path, bytes);
}

bool MakeSparseFile(const std::string& path, int64_t size) {
    HANDLE file = OpenForWriting(path, GENERIC_WRITE, CREATE_ALWAYS);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER end;
    end.QuadPart = size;
    // Moving the pointer to `size` and setting the end there lengthens the file without writing a
    // single byte.
    const bool ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    if (!ok) {
        const DWORD error = GetLastError();
        ADD_FAILURE() << "the file system takes no file of " << size << " bytes at " << path << ", error " << error;
    }
    CloseHandle(file);
    return ok;
}

SYSTEMTIME LocalTime(int year, int month, int day, int hour, int minute, int second, int ms) {
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = static_cast<WORD>(second);
    t.wMilliseconds = static_cast<WORD>(ms);
    return t;
}

FILETIME LocalToFileTime(const SYSTEMTIME& local) {
    FILETIME localTime{}, utc{};
    // The time goes first to a local FILETIME with no offset applied, then to UTC with the current
    // bias. A failed step is a non-fatal test failure.
    EXPECT_TRUE(SystemTimeToFileTime(&local, &localTime));
    EXPECT_TRUE(LocalFileTimeToFileTime(&localTime, &utc));
    return utc;
}

bool SetWriteTime(const std::string& path, const FILETIME& utc) {
    // FILE_FLAG_BACKUP_SEMANTICS lets CreateFileA open a folder, so folders can get a time too.
    // FILE_WRITE_ATTRIBUTES is all that SetFileTime needs.
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        ADD_FAILURE() << "cannot open " << path << " to set its time, error " << error;
        return false;
    }
    // The null arguments leave the creation and access times as they are.
    const bool ok = SetFileTime(file, nullptr, nullptr, &utc) != FALSE;
    EXPECT_TRUE(ok) << path;
    CloseHandle(file);
    return ok;
}

bool SetLocalWriteTime(const std::string& path, const SYSTEMTIME& local) {
    return SetWriteTime(path, LocalToFileTime(local));
}

HeldOpen::HeldOpen(const std::string& path, DWORD access, DWORD share)
    : handle_(CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr)) {
    // On failure the handle stays INVALID_HANDLE_VALUE, so Held() returns false and the destructor
    // closes nothing.
    EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << path << " error " << GetLastError();
}

HeldOpen::~HeldOpen() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

std::wstring Wide(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0],
                                      static_cast<int>(wide.size()));
    // The buffer has one UTF-16 unit per input byte and is cut to the count converted. A failed or
    // empty conversion returns 0 and gives an empty string.
    wide.resize(static_cast<size_t>(n > 0 ? n : 0));
    return wide;
}

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    // The first call, with no buffer, only measures the output. For example, L"é" measures 2
    // bytes, and the second call fills them.
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

std::string HostName(const std::string& path) {
    using UnixName = char*(CDECL*)(LPCWSTR);
    // The export is looked up by name once per process. When it is absent, every call returns an
    // empty string.
    static const UnixName unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName) return std::string();
    char* name = unixName(Wide(path).c_str());
    const std::string result = name ? name : "";
    // The name returned by the call is freed here on the process heap.
    if (name) HeapFree(GetProcessHeap(), 0, name);
    return result;
}

std::string Quoted(const std::string& hostPath) {
    std::string q = "'";
    // Each single quote becomes '\'' (close the quote, an escaped quote, open again). For example,
    // a'b becomes 'a'\''b'.
    for (char c : hostPath) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

bool RunHost(const std::string& script, DWORD timeoutMs) { return RunHostScript(script, timeoutMs); }

bool MakeLink(const std::string& link, const std::string& target) {
    const std::string hostTarget = HostName(target), hostLink = HostName(link);
    if (hostTarget.empty() || hostLink.empty()) return false;
    // RunHost returning true only means the script ended in time. Success also needs the link to
    // be visible through the system's calls.
    return RunHost("ln -s " + Quoted(hostTarget) + " " + Quoted(hostLink)) && Exists(link);
}

int ThreadsOfThisProcess() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    int count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    // The snapshot lists the threads of every process, so only those owned by this one are
    // counted.
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    CloseHandle(snapshot);
    return count;
}

SmallFileSystem::SmallFileSystem(const std::string& folder, const std::string& fill, bool readOnly)
    : host_(HostName(folder)) {
    // Outside Wine nothing is tried: Mounted() stays false and the destructor runs no unmount.
    if (host_.empty()) return;
    // This is set before the script runs, so the destructor unmounts even after a later check has
    // failed.
    attempted_ = true;
    // The steps are chained with &&, so a failed mount stops cd and the fill script from running
    // in the real folder below.
    std::string script = "mount -t tmpfs -o size=1m tmpfs " + Quoted(host_) + " && cd " + Quoted(host_);
    if (!fill.empty()) script += " && { " + fill + "; }";
    if (readOnly) script += " && mount -o remount,ro " + Quoted(host_);
    if (!RunHost(script + " 2>/dev/null")) return;
    const std::string root = folder.back() == '\\' ? folder : folder + "\\";
    ULARGE_INTEGER available{}, capacity{};
    // A mount that took reports about 1 MiB of capacity. If the folder still reports more than 16
    // MiB, it is still on the disk below, and the mount did not take.
    if (!GetDiskFreeSpaceExA(root.c_str(), &available, &capacity, nullptr) || capacity.QuadPart > 16 * 1024 * 1024)
        return;
    if (readOnly) {
        // A file that can be made here says the file system is not read-only.
        const std::string probe = root + "write probe";
        // CREATE_NEW makes a new file and never overwrites one.
        const HANDLE file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            DeleteFileA(probe.c_str());
            return;
        }
    }
    mounted_ = true;
}

SmallFileSystem::~SmallFileSystem() {
    // umount -l detaches at once even while a handle inside is still open.
    if (attempted_) RunHost("umount -l " + Quoted(host_) + " 2>/dev/null");
}

namespace {

// Removes a folder with all it holds through the system's calls: read-only entries are made
// writable first, and a link to a folder is removed itself, never entered.
void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            if (name == "." || name == "..") continue;
            const std::string path = folder + "\\" + name;
            // Attributes are cleared first, so read-only files and folders can be deleted.
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            const bool isFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            const bool isLink = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
            // A folder that is a reparse point is removed by RemoveDirectoryA as a link, so the
            // tree it points to is left alone.
            if (isFolder && !isLink)
                RemoveTree(path);
            else if (isFolder)
                RemoveDirectoryA(path.c_str());
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(find, &entry));
        FindClose(find);
    }
    // The folder goes last, once it is empty; failures are ignored.
    RemoveDirectoryA(folder.c_str());
}

}  // namespace

TempFolder::TempFolder(const std::string& namePart) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::string base = temp;
    if (!base.empty() && base.back() == '\\') base.pop_back();
    // The counter is shared by every TempFolder of the process. Together with the process id it
    // gives each try a new name, for up to 1000 tries.
    static unsigned counter = 0;
    // A name that exists already (left by a run that was stopped; process ids come round again) is
    // passed over.
    for (unsigned attempt = 0; attempt < 1000 && path_.empty(); ++attempt) {
        const std::string candidate =
            base + "\\" + namePart + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
        if (CreateDirectoryA(candidate.c_str(), nullptr)) path_ = candidate;
    }
    EXPECT_FALSE(path_.empty()) << "no folder of the test's own under " << base;
}

TempFolder::~TempFolder() { Remove(); }

bool TempFolder::Remove() {
    // Once removed (or never created), this only reports whether the path is gone.
    if (path_.empty() || removed_) return !Exists(path_);
    removed_ = true;
    const std::string host = HostName(path_);
    // The length guard keeps rm -rf away from very short host paths such as "/". chmod runs first
    // so that rm can enter read-only folders.
    if (host.size() > 5) RunHost("chmod -R u+w " + Quoted(host) + " 2>/dev/null; rm -rf " + Quoted(host));
    // This covers runs outside Wine, or whatever the host's removal left.
    if (Exists(path_)) RemoveTree(path_);
    return !Exists(path_);
}

std::string TempFolder::Folder(const std::string& part) const {
    const std::string path = *this / part;
    size_t start = 0;
    // Each prefix up to a backslash is created in turn. For example, C:\T\a\b creates C:\T, C:\T\a
    // and C:\T\a\b. The size check skips the bare drive "C:", and existing folders fail without
    // harm.
    while (start <= path.size()) {
        const size_t end = path.find('\\', start);
        const std::string built = path.substr(0, end == std::string::npos ? path.size() : end);
        if (built.size() > 2) CreateDirectoryA(built.c_str(), nullptr);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    EXPECT_TRUE(IsFolder(path)) << path;
    return path;
}

std::string TempFolder::File(const std::string& part, const std::string& bytes) const {
    const size_t slash = part.rfind('\\');
    if (slash != std::string::npos) Folder(part.substr(0, slash));
    const std::string path = *this / part;
    // A write failure is reported in the test, but the path is still returned.
    WriteBytes(path, bytes);
    return path;
}

std::string TempFolder::CopyIn(const std::string& file) const {
    // The name is cut after the last backslash, slash or colon, so "D:name" also yields "name".
    const std::string::size_type cut = file.find_last_of("\\/:");
    const std::string target = path_ + "\\" + (cut == std::string::npos ? file : file.substr(cut + 1));
    // The FALSE argument lets the copy overwrite a file of the same name.
    return !path_.empty() && CopyFileA(file.c_str(), target.c_str(), FALSE) ? target : std::string();
}

std::string PseudoRandomBytes(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    // The seed is spread by an odd multiplier, then stepped by a linear congruential generator.
    // Only the top byte of each step is kept, because the low bits of such a generator repeat with
    // short periods.
    uint32_t x = seed * 2654435761u + 3;
    for (char& c : bytes) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    // Sorting makes the result independent of the order in which the file system lists names.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace test_support

// Helpers of the walk's tests: scratch folders removed on the host's side (so that links in them are
// removed as links), links and drive letters made on the host's side (the system's own calls make no
// links here), files with names the code page cannot hold, and snapshots of whole trees to prove
// that what lies outside the sources is byte-identical after a run.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace walk_test {

// Polls until the condition holds or the time is up; true when it held.
inline bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs = 10000)
{
    const DWORD start = GetTickCount();
    for (;;) {
        if (condition()) return true;
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(2);
    }
}

inline bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

inline bool IsFolder(const std::string& path)
{
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

inline bool IsFile(const std::string& path)
{
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The host's name of a path (Wine's conversion); empty outside Wine.
inline std::string HostName(const std::string& path)
{
    using UnixName = char*(CDECL*)(LPCWSTR);
    static const UnixName unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName) return std::string();
    std::wstring wide(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
    char* name = unixName(wide.c_str());
    const std::string result = name ? name : "";
    if (name) HeapFree(GetProcessHeap(), 0, name);
    return result;
}

// A host path in single quotes for the shell.
inline std::string Quoted(const std::string& hostPath)
{
    std::string q = "'";
    for (char c : hostPath) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs a shell script on the host and waits (within a bound) for its end, which it marks with a file:
// a host process gives Wine no handle to wait on. The script must hold no double quote.
inline bool RunHost(const std::string& script, DWORD timeoutMs = 30000)
{
    static unsigned count = 0;
    const std::string marker =
        "/tmp/walk-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++count) + ".done";
    std::string markerPath = "Z:" + marker;
    for (char& c : markerPath)
        if (c == '/') c = '\\';
    std::string line = "/bin/sh -c \"" + script + "; echo > " + marker + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA("/bin/sh", &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    if (process.hThread) CloseHandle(process.hThread);
    if (process.hProcess) CloseHandle(process.hProcess);
    const bool ended = WaitFor([&] { return Exists(markerPath); }, timeoutMs);
    DeleteFileA(markerPath.c_str());
    return ended;
}

// A symbolic link at `link` to `target` (a file or a folder).
inline bool MakeLink(const std::string& link, const std::string& target)
{
    const std::string hostTarget = HostName(target), hostLink = HostName(link);
    if (hostTarget.empty() || hostLink.empty()) return false;
    return RunHost("ln -s " + Quoted(hostTarget) + " " + Quoted(hostLink)) && Exists(link);
}

inline void Write(const std::string& path, const std::string& bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path << " error " << GetLastError();
    DWORD written = 0;
    EXPECT_TRUE(bytes.empty() || WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CloseHandle(file);
}

inline std::wstring Wide(const std::string& text)
{
    std::wstring wide(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
    wide.pop_back();
    return wide;
}

// A file with a UTF-16 name (one the code page may not hold) in `folder`.
inline void WriteWide(const std::string& folder, const std::wstring& name, const std::string& bytes)
{
    const std::wstring path = Wide(folder) + L"\\" + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << "error " << GetLastError();
    DWORD written = 0;
    EXPECT_TRUE(bytes.empty() || WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CloseHandle(file);
}

inline bool ExistsWide(const std::string& folder, const std::wstring& name)
{
    return GetFileAttributesW((Wide(folder) + L"\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The whole content of a file; "<missing>" when it cannot be opened.
inline std::string Read(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes;
    std::vector<char> buffer(1 << 20);
    DWORD got = 0;
    while (ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got > 0)
        bytes.append(buffer.data(), got);
    CloseHandle(file);
    return bytes;
}

// Everything below a folder, by relative path (UTF-8): "folder", "link" (a folder link, not entered)
// or "file SIZE HASH" with a hash of the bytes read through it.
using Snapshot = std::map<std::string, std::string>;

inline std::string Utf8(const std::wstring& text)
{
    if (text.empty()) return std::string();
    std::string out(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], static_cast<int>(out.size()), nullptr, nullptr);
    out.pop_back();
    return out;
}

inline std::string FileDigest(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "unreadable";
    uint64_t hash = 1469598103934665603ULL, size = 0;
    std::vector<unsigned char> buffer(1 << 20);
    DWORD got = 0;
    while (ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got > 0) {
        for (DWORD i = 0; i < got; ++i) hash = (hash ^ buffer[i]) * 1099511628211ULL;
        size += got;
    }
    CloseHandle(file);
    return "file " + std::to_string(size) + " " + std::to_string(hash);
}

inline void SnapshotInto(const std::wstring& folder, const std::string& prefix, Snapshot& out)
{
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::string key = prefix + Utf8(name);
        const std::wstring full = folder + L"\\" + name;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            out[key] = "link";
        } else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out[key] = "folder";
            SnapshotInto(full, key + "/", out);
        } else {
            out[key] = FileDigest(full);
        }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
}

inline Snapshot TakeSnapshot(const std::string& folder)
{
    Snapshot out;
    SnapshotInto(Wide(folder), "", out);
    return out;
}

// A folder of the test's own under the temporary folder. It is removed by the host's rm, which
// removes links as links and never follows them.
class Scratch {
public:
    explicit Scratch(const std::string& namePart)
    {
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        std::string base = temp;
        if (!base.empty() && base.back() == '\\') base.pop_back();
        static unsigned counter = 0;
        for (unsigned attempt = 0; attempt < 1000 && path_.empty(); ++attempt) {
            const std::string candidate = base + "\\" + namePart + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                                          std::to_string(++counter);
            if (CreateDirectoryA(candidate.c_str(), nullptr)) path_ = candidate;
        }
        EXPECT_FALSE(path_.empty()) << "no scratch folder under " << base;
    }
    ~Scratch()
    {
        const std::string host = HostName(path_);
        if (!path_.empty() && host.size() > 5) RunHost("chmod -R u+w " + Quoted(host) + " 2>/dev/null; rm -rf " + Quoted(host));
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& part) const { return path_ + "\\" + part; }
    // A folder (with its parents) below the scratch folder; its path.
    std::string Folder(const std::string& part) const
    {
        const std::string path = *this / part;
        std::string built;
        size_t start = 0;
        while (start <= path.size()) {
            const size_t end = path.find('\\', start);
            built = path.substr(0, end == std::string::npos ? path.size() : end);
            if (built.size() > 2) CreateDirectoryA(built.c_str(), nullptr);
            if (end == std::string::npos) break;
            start = end + 1;
        }
        EXPECT_TRUE(IsFolder(path)) << path;
        return path;
    }
    // A file below the scratch folder (its folders made as needed); its path.
    std::string File(const std::string& part, const std::string& bytes) const
    {
        const size_t slash = part.rfind('\\');
        if (slash != std::string::npos) Folder(part.substr(0, slash));
        const std::string path = *this / part;
        Write(path, bytes);
        return path;
    }

private:
    std::string path_;
};

// A drive letter of the prefix mapped to a folder through the prefix's dosdevices folder, for the
// life of the object; Letter() is 0 when no letter could be mapped.
class MappedDrive {
public:
    explicit MappedDrive(const std::string& folder)
    {
        const std::string cDrive = HostName("C:\\");  // .../dosdevices/c:/
        const size_t cut = cDrive.rfind("/c:");
        if (cut == std::string::npos) return;
        dosdevices_ = cDrive.substr(0, cut);
        for (char letter = 'q'; letter <= 'y' && letter_ == 0; ++letter) {
            const std::string drive = std::string(1, static_cast<char>(letter - 'a' + 'A')) + ":\\";
            if (GetDriveTypeA(drive.c_str()) != DRIVE_NO_ROOT_DIR) continue;
            const std::string link = dosdevices_ + "/" + std::string(1, letter) + ":";
            if (RunHost("ln -sfn " + Quoted(HostName(folder)) + " " + Quoted(link)) &&
                WaitFor([&] { return GetDriveTypeA(drive.c_str()) != DRIVE_NO_ROOT_DIR; }, 5000)) {
                letter_ = static_cast<char>(letter - 'a' + 'A');
                link_ = link;
            }
        }
    }
    ~MappedDrive()
    {
        if (link_.empty()) return;
        RunHost("rm -f " + Quoted(link_));
        const std::string drive = std::string(1, letter_) + ":\\";
        WaitFor([&] { return GetDriveTypeA(drive.c_str()) == DRIVE_NO_ROOT_DIR; }, 5000);
        // Wine keeps what it knows of the drives for about a second; a folder made meanwhile can get
        // the removed folder's inode and would pass for that drive's root.
        Sleep(1100);
    }
    MappedDrive(const MappedDrive&) = delete;
    MappedDrive& operator=(const MappedDrive&) = delete;

    char Letter() const { return letter_; }
    // "Q:" for drive Q.
    std::string Drive() const { return std::string(1, letter_) + ":"; }

private:
    std::string dosdevices_, link_;
    char letter_ = 0;
};

}  // namespace walk_test

// Helpers of the walk's tests beside the shared file helpers (TestFiles.h): files with names the code
// page cannot hold, drive letters mapped on the host's side, and snapshots of whole trees to prove
// that what lies outside the sources is byte-identical after a run.
#pragma once

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace walk_test {

// A file with a UTF-16 name (one the code page may not hold) in `folder`.
inline void WriteWide(const std::string& folder, const std::wstring& name, const std::string& bytes) {
    const std::wstring path = test_support::Wide(folder) + L"\\" + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << "error " << GetLastError();
    DWORD written = 0;
    EXPECT_TRUE(bytes.empty() || WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CloseHandle(file);
}

inline bool ExistsWide(const std::string& folder, const std::wstring& name) {
    return GetFileAttributesW((test_support::Wide(folder) + L"\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Everything below a folder, by relative path (UTF-8): "folder", "link" (a folder link, not entered)
// or "file SIZE HASH" with a hash of the bytes read through it.
using Snapshot = std::map<std::string, std::string>;

inline std::string FileDigest(const std::wstring& path) {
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

inline void SnapshotInto(const std::wstring& folder, const std::string& prefix, Snapshot& out) {
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::string key = prefix + test_support::Utf8(name);
        const std::wstring full = folder + L"\\" + name;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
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

inline Snapshot TakeSnapshot(const std::string& folder) {
    Snapshot out;
    SnapshotInto(test_support::Wide(folder), "", out);
    return out;
}

// A drive letter of the prefix mapped to a folder through the prefix's dosdevices folder, for the
// life of the object; Letter() is 0 when no letter could be mapped.
class MappedDrive {
public:
    explicit MappedDrive(const std::string& folder) : folder_(folder) {
        const std::string cDrive = test_support::HostName("C:\\");  // .../dosdevices/c:/
        const size_t cut = cDrive.rfind("/c:");
        if (cut == std::string::npos) return;
        dosdevices_ = cDrive.substr(0, cut);
        for (char letter = 'q'; letter <= 'y' && letter_ == 0; ++letter) {
            const std::string drive = std::string(1, static_cast<char>(letter - 'a' + 'A')) + ":\\";
            if (GetDriveTypeA(drive.c_str()) != DRIVE_NO_ROOT_DIR) continue;
            const std::string link = dosdevices_ + "/" + std::string(1, letter) + ":";
            const std::string target = test_support::Quoted(test_support::HostName(folder));
            if (test_support::RunHost("ln -sfn " + target + " " + test_support::Quoted(link)) &&
                test_support::WaitUntil([&] { return GetDriveTypeA(drive.c_str()) != DRIVE_NO_ROOT_DIR; }, 5000, 2)) {
                letter_ = static_cast<char>(letter - 'a' + 'A');
                link_ = link;
            }
        }
    }
    ~MappedDrive() {
        if (link_.empty()) return;
        test_support::RunHost("rm -f " + test_support::Quoted(link_));
        const std::string drive = std::string(1, letter_) + ":\\";
        test_support::WaitUntil([&] { return GetDriveTypeA(drive.c_str()) == DRIVE_NO_ROOT_DIR; }, 5000, 2);
        // Wine keeps what it knows of the drives for about a second: until then the folder's final
        // path still names the letter, and a folder made meanwhile that gets the removed folder's
        // inode would pass for that drive's root.
        test_support::WaitUntil([&] { return !NamedByLetter(); }, 5000, 10);
    }
    MappedDrive(const MappedDrive&) = delete;
    MappedDrive& operator=(const MappedDrive&) = delete;

    char Letter() const { return letter_; }
    // "Q:" for drive Q.
    std::string Drive() const { return std::string(1, letter_) + ":"; }
    // Waits (within a bound) until the system names the folder by the new letter: until then the
    // final paths read of what lies in it may name either, and change between two reads.
    bool Settle() const {
        return letter_ != 0 && test_support::WaitUntil([&] { return NamedByLetter(); }, 5000, 10);
    }

private:
    // Whether the mapped folder's final path, as this process reads it, still lies on the letter.
    bool NamedByLetter() const {
        HANDLE handle =
            CreateFileA(folder_.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return false;  // gone: no name of it is left to read
        char final[MAX_PATH * 2] = "";
        const DWORD length = GetFinalPathNameByHandleA(handle, final, sizeof final, FILE_NAME_NORMALIZED);
        CloseHandle(handle);
        const std::string drive = std::string("\\\\?\\") + letter_ + ":";
        return length > 0 && length < sizeof final && _strnicmp(final, drive.c_str(), drive.size()) == 0;
    }

    std::string folder_, dosdevices_, link_;
    char letter_ = 0;
};

}  // namespace walk_test

/*
 * Reads a file's identity, size, times, link count and attributes through a handle, and sets its
 * attributes, its delete-on-close mark, a new name or a second name. The path form of GetFileState
 * opens the file only to read its attributes. Rename and link turn the given path into a full path
 * first. Linking goes through ntdll's NtSetInformationFile with a native path and a request laid
 * out like a rename's, and its status is turned into the thread's last error.
 */
#include "Filehandle.h"

#include "Filetests.h"
#include "Walkutil.h"

#include <cstring>
#include <vector>

bool GetFileState(HANDLE file, FileState& state) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info)) return false;
    state.volume = info.dwVolumeSerialNumber;
    state.indexHigh = info.nFileIndexHigh;
    state.indexLow = info.nFileIndexLow;
    state.size = MakeInt64(info.nFileSizeHigh, info.nFileSizeLow);
    state.lastWrite = info.ftLastWriteTime;
    state.links = info.nNumberOfLinks;
    state.attributes = info.dwFileAttributes;
    FILE_BASIC_INFO basic{};
    // A failed FileBasicInfo query leaves `changed` at zero instead of failing the call, so two
    // states compare equal there only on everything else.
    state.changed.QuadPart =
        GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) ? basic.ChangeTime.QuadPart : 0;
    return true;
}

bool GetFileState(const std::string& path, FileState& state) {
    // Only attribute access is asked for, with every sharing mode, so a file other handles hold
    // open can still be read. Backup semantics lets a folder be opened too.
    FileHandle file(CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file.Valid() && GetFileState(file.Get(), state);
}

bool SetAttributesByHandle(HANDLE file, DWORD attributes) {
    FILE_BASIC_INFO basic{};  // times of zero stay as they are
    basic.FileAttributes = attributes;
    return SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != FALSE;
}

// With `remove` false this clears a mark set earlier on the same file.
bool SetDeleteOnClose(HANDLE file, bool remove) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = remove ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

namespace {

// `path` as a full path; empty (with the thread's last error) when it cannot be made one.
std::wstring FullPathOf(const std::string& path) {
    const std::wstring given = Widen(path);
    std::wstring full(MAX_PATH, L'\0');
    DWORD length = GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
    // When the buffer is too small the call returns the size needed including the terminator. For
    // a 300-character full path it returns 301, the buffer grows to 302, and the second call
    // returns 300.
    if (length >= full.size()) {
        full.resize(length + 1);
        length = GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
    }
    // A second result that still does not fit means the full path grew between the calls, for
    // instance through a change of current folder.
    if (length == 0 || length >= full.size()) return std::wstring();
    full.resize(length);
    return full;
}

// A name and what to do with one that is taken, as the system's rename and link requests take them.
std::vector<char> NameRequest(const std::wstring& name, bool replace) {
    // FileNameLength counts bytes without a terminator. FILE_RENAME_INFO already holds one WCHAR
    // of FileName, so the buffer has room to spare.
    const size_t bytes = name.size() * sizeof(wchar_t);
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + bytes);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = replace ? TRUE : FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(bytes);
    std::memcpy(info->FileName, name.data(), bytes);
    return buffer;
}

// The native form of a full path: "\??\C:\...", "\??\UNC\server\share\...".
std::wstring NativePathOf(const std::wstring& full) {
    if (full.compare(0, 4, L"\\\\?\\") == 0 || full.compare(0, 4, L"\\\\.\\") == 0) return L"\\??\\" + full.substr(4);
    if (full.compare(0, 2, L"\\\\") == 0) return L"\\??\\UNC\\" + full.substr(2);
    return L"\\??\\" + full;
}

// The system's own call for what its Win32 layer offers by name only: a second name for an open
// file (FileLinkInformation). Looked up once; the layout of its request is that of a rename's.
struct IoStatusBlock {
    union {
        LONG status;
        PVOID pointer;
    };
    ULONG_PTR information;
};
using SetInformationFileCall = LONG(WINAPI*)(HANDLE, IoStatusBlock*, PVOID, ULONG, int);
using StatusToErrorCall = ULONG(WINAPI*)(LONG);
constexpr int kFileLinkInformation = 11;

template <typename Call>
Call NativeCall(const char* name) {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll ? reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(ntdll, name))) : nullptr;
}

}  // namespace

bool RenameByHandle(HANDLE file, const std::string& path, bool replace) {
    const std::wstring full = FullPathOf(path);
    if (full.empty()) return false;
    std::vector<char> request = NameRequest(full, replace);
    return SetFileInformationByHandle(file, FileRenameInfo, request.data(), static_cast<DWORD>(request.size())) !=
           FALSE;
}

bool LinkByHandle(HANDLE file, const std::string& path, bool replace) {
    // The function-local statics look the calls up once per process.
    static const auto setInformation = NativeCall<SetInformationFileCall>("NtSetInformationFile");
    static const auto statusToError = NativeCall<StatusToErrorCall>("RtlNtStatusToDosError");
    if (setInformation == nullptr || statusToError == nullptr) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    const std::wstring full = FullPathOf(path);
    if (full.empty()) return false;
    // The native call takes a native path, unlike the rename above, which is given the Win32 full
    // path.
    std::vector<char> request = NameRequest(NativePathOf(full), replace);
    IoStatusBlock io{};
    const LONG status =
        setInformation(file, &io, request.data(), static_cast<ULONG>(request.size()), kFileLinkInformation);
    // A status of zero or more is success, informational statuses included.
    if (status >= 0) return true;
    SetLastError(statusToError(status));
    return false;
}

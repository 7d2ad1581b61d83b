// The window-free side of the operation walk: progress arithmetic, names, path tests, listings,
// final paths, folder links and the tree delete.
#include "Walkutil.h"

#include "HostCommand.h"
#include "Stampname.h"
#include "SysUtils.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cwchar>
#include <cwctype>
#include <vector>

// ---- Progress ----

int64_t ProgressUnitFor(int64_t foundBytes) {
    if (foundBytes < 1024) return 1;
    if (foundBytes < 1048576) return 1024;
    if (foundBytes < 1073741824) return 1048576;
    return 10485760;
}

int64_t RemainingMilliseconds(uint32_t elapsedMs, int64_t foundBytes, int64_t bytesDone, int64_t foundFiles,
                              int64_t scannedFiles) {
    if (bytesDone <= 0) bytesDone = 1;
    const int64_t elapsed = elapsedMs;
    int64_t projected;
    if (elapsed != 0 && foundBytes > INT64_MAX / elapsed) {
        const long double exact = static_cast<long double>(elapsed) * static_cast<long double>(foundBytes) /
                                  static_cast<long double>(bytesDone);
        projected = exact >= static_cast<long double>(INT64_MAX / 2) ? INT64_MAX / 2 : static_cast<int64_t>(exact);
    } else {
        projected = elapsed * foundBytes / bytesDone;
    }
    return projected - elapsed + (foundFiles - scannedFiles) * 50;
}

std::string RemainingTimeText(int64_t estimateMs) {
    const int64_t seconds = estimateMs < 0 ? 0 : (estimateMs + 500) / 1000;
    return "Time Remaining " + std::to_string(seconds / 60) + "m" + std::to_string(seconds % 60) + "s";
}

std::string SpendingText(uint32_t elapsedMs) { return "Spending " + std::to_string(elapsedMs / 1000) + "s "; }

int64_t PercentOf(int64_t done, int64_t total) {
    if (total <= 0) return 0;
    if (done > INT64_MAX / 100 || done < INT64_MIN / 100)
        return static_cast<int64_t>(static_cast<long double>(done) * 100 / static_cast<long double>(total));
    return done * 100 / total;
}

int ClampToBar(int64_t value) {
    if (value < 0) return 0;
    if (value > INT_MAX) return INT_MAX;
    return static_cast<int>(value);
}

// ---- Names ----

std::string SourceFolderName(const std::string& source) {
    if (!source.empty() && source.back() == ':') return "Driver_" + source.substr(0, source.size() - 1);
    return ExtractFileName(source);
}

std::string FreeCopyName(const std::string& name, const std::function<bool(const std::string&)>& taken) {
    std::string candidate = "Copy of " + name;
    for (int n = 1; taken(candidate); ++n) candidate = "Copy (" + std::to_string(n) + ") of " + name;
    return candidate;
}

// ---- Wide and narrow text ----

std::wstring Widen(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

std::string Narrow(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int length =
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &narrow[0], length, nullptr, nullptr);
    return narrow;
}

bool NarrowExactly(const std::wstring& text, std::string& out) {
    out.clear();
    if (text.empty()) return true;
    // A UTF-8 code page holds everything, and takes neither the flag nor the default-character query.
    const bool utf8 = GetACP() == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultQuery = utf8 ? nullptr : &usedDefault;
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_ACP, flags, text.data(), size, nullptr, 0, nullptr, usedDefaultQuery);
    if (length <= 0 || usedDefault) return false;
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, flags, text.data(), size, &narrow[0], length, nullptr, usedDefaultQuery);
    // The way back must give the same name, or the 8-bit name reaches another file.
    if (usedDefault || Widen(narrow) != text) return false;
    out = narrow;
    return true;
}

std::string FilterSpelling(const std::wstring& name) {
    std::string exact;
    if (NarrowExactly(name, exact)) return exact;
    std::string spelt;
    for (size_t i = 0; i < name.size(); ++i) {
        // A character beyond UTF-16's first plane is two units: one character all the same.
        const size_t units = IS_HIGH_SURROGATE(name[i]) && i + 1 < name.size() && IS_LOW_SURROGATE(name[i + 1]) ? 2 : 1;
        std::string one;
        spelt += NarrowExactly(name.substr(i, units), one) ? one : std::string("|");
        i += units - 1;
    }
    return spelt;
}

bool NameReachesItself(const std::wstring& name) {
    if (name.empty()) return false;
    if (name == L"." || name == L"..") return true;
    if (name.back() == L'.' || name.back() == L' ') return false;
    for (const wchar_t c : name)
        if (c < 0x20 || std::wcschr(L"?*:<>|\"/\\", c) != nullptr) return false;
    // A device name stands before the first dot, blanks at its end aside; none is longer than 7.
    size_t length = std::min(name.find(L'.'), name.size());
    while (length > 0 && name[length - 1] == L' ') --length;
    if (length < 3 || length > 7) return true;
    std::wstring base = name.substr(0, length);
    for (wchar_t& c : base) c = static_cast<wchar_t>(std::towupper(c));
    static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* device : kDevices)
        if (base == device) return false;
    const bool numbered = base.size() == 4 && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0);
    return !(numbered && base[3] >= L'1' && base[3] <= L'9');
}

// ---- Paths on disk ----

namespace {

// A handle opened for nothing but its metadata, shared with everyone; folders open too.
FileHandle OpenForMetadata(const std::string& path) {
    // "E:" alone would name the current folder of the drive: its root is meant.
    const std::string target = path.size() == 2 && path[1] == ':' ? path + "\\" : path;
    return FileHandle(CreateFileA(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
    return text.compare(0, wcslen(prefix), prefix) == 0;
}

bool EqualNoCase(const wchar_t* a, size_t aLength, const wchar_t* b, size_t bLength) {
    if (aLength != bLength) return false;
    if (aLength == 0) return true;
    return CompareStringOrdinal(a, static_cast<int>(aLength), b, static_cast<int>(bLength), TRUE) == CSTR_EQUAL;
}

std::string WithoutTrailingBackslash(const std::string& path) {
    std::string result = path;
    while (result.size() > 1 && result.back() == '\\' && !(result.size() == 3 && result[1] == ':')) result.pop_back();
    return result;
}

// A final path (as FinalPathOf gives it) of a drive root ("C:") or a share root ("\\server\share").
bool IsRootFinalPath(const std::wstring& path) {
    if (path.size() == 2 && path[1] == L':') return true;
    if (StartsWith(path, L"\\\\")) {
        const size_t server = path.find(L'\\', 2);
        return server != std::wstring::npos && path.find(L'\\', server + 1) == std::wstring::npos;
    }
    return false;
}

}  // namespace

namespace {

std::wstring FinalPathOfHandle(HANDLE handle) {
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    DWORD length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    if (length >= buffer.size()) {
        buffer.resize(length + 1);
        length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    }
    if (length == 0 || length >= buffer.size()) return std::wstring();
    std::wstring result(buffer.data(), length);
    if (StartsWith(result, L"\\\\?\\UNC\\"))
        result = L"\\\\" + result.substr(8);
    else if (StartsWith(result, L"\\\\?\\"))
        result = result.substr(4);
    while (!result.empty() && result.back() == L'\\') result.pop_back();
    return result;
}

}  // namespace

std::wstring FinalPathOf(const std::string& path) {
    if (path.empty()) return std::wstring();
    const FileHandle handle = OpenForMetadata(path);
    return handle.Valid() ? FinalPathOfHandle(handle.Get()) : std::wstring();
}

std::wstring FinalPathOfOpenFile(HANDLE handle) { return FinalPathOfHandle(handle); }

DeletionHandle::DeletionHandle(const std::string& path) {
    if (path.empty()) return;
    // Shared for deletion alone: a file that another program holds open for its data refuses this
    // open (a sharing violation), so it is never marked to go when that program closes it, after
    // the report has counted it.
    handle_.Reset(CreateFileA(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

std::wstring DeletionHandle::FinalPath() const { return Valid() ? FinalPathOfHandle(handle_.Get()) : std::wstring(); }

bool DeletionHandle::Delete(DWORD attributes) {
    if (!Valid()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    // Most files take the delete as they are; one that refuses it (read-only) gets the attributes
    // first and is asked again.
    if (!SetFileInformationByHandle(handle_.Get(), FileDispositionInfo, &disposition, sizeof disposition)) {
        FILE_BASIC_INFO before{};
        const bool known = GetFileInformationByHandleEx(handle_.Get(), FileBasicInfo, &before, sizeof before) != FALSE;
        SetAttributesByHandle(handle_.Get(), attributes);
        if (!SetFileInformationByHandle(handle_.Get(), FileDispositionInfo, &disposition, sizeof disposition)) {
            // The file stays as it was.
            const DWORD error = GetLastError();
            if (known) SetAttributesByHandle(handle_.Get(), before.FileAttributes);
            SetLastError(error);
            return false;
        }
    }
    return handle_.Close();
}

bool SamePathText(const std::wstring& a, const std::wstring& b) {
    return EqualNoCase(a.data(), a.size(), b.data(), b.size());
}

bool IsSameOrInside(const std::wstring& inner, const std::wstring& outer) {
    if (outer.empty()) return false;
    if (SamePathText(inner, outer)) return true;
    return inner.size() > outer.size() && inner[outer.size()] == L'\\' &&
           EqualNoCase(inner.data(), outer.size(), outer.data(), outer.size());
}

bool GetDiskIdentity(const std::string& path, DiskIdentity& identity) {
    const FileHandle handle = OpenForMetadata(path);
    if (!handle.Valid()) return false;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle.Get(), &info)) return false;
    identity.volume = info.dwVolumeSerialNumber;
    identity.indexHigh = info.nFileIndexHigh;
    identity.indexLow = info.nFileIndexLow;
    return true;
}

bool SameDiskObject(const std::string& a, const std::string& b) {
    DiskIdentity first, second;
    return GetDiskIdentity(a, first) && GetDiskIdentity(b, second) && first == second;
}

DWORD CreateFolderPath(const std::string& path) {
    const std::string folder = WithoutTrailingBackslash(path);
    if (folder.empty()) return ERROR_PATH_NOT_FOUND;
    if (DirectoryExists(folder)) return 0;
    const std::string parent = WithoutTrailingBackslash(ExtractFileDir(folder));
    // A drive or a root has nothing above it to create.
    if (!parent.empty() && parent != folder && parent.size() < folder.size() && !DirectoryExists(parent)) {
        const DWORD error = CreateFolderPath(parent);
        if (error != 0) return error;
    }
    if (CreateDirectoryA(folder.c_str(), nullptr)) return 0;
    const DWORD error = GetLastError();
    if (DirectoryExists(folder)) return 0;  // made meanwhile
    return error != 0 ? error : ERROR_CANNOT_MAKE;
}

namespace {

// Both forms of FileStaysAfterDelete: `deleted` (may be null) is the file the delete was meant for.
DWORD StaysAfterDelete(const std::string& path, const DiskIdentity* deleted) {
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
    const FileHandle probe(CreateFileA(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!probe.Valid()) {
        const DWORD error = GetLastError();
        return error != 0 ? error : ERROR_ACCESS_DENIED;
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = deleted && GetFileInformationByHandle(probe.Get(), &info);
    // Another file under the name since (put there by someone else): the one deleted is gone.
    if (known && !(info.dwVolumeSerialNumber == deleted->volume && info.nFileIndexHigh == deleted->indexHigh &&
                   info.nFileIndexLow == deleted->indexLow))
        return 0;
    return ERROR_ACCESS_DENIED;
}

}  // namespace

DWORD FileStaysAfterDelete(const std::string& path) { return StaysAfterDelete(path, nullptr); }

DWORD FileStaysAfterDelete(const std::string& path, const DiskIdentity& deleted) {
    return StaysAfterDelete(path, &deleted);
}

namespace {

// By the text, in any letter case.
bool TextWithinSource(const std::string& folder, const std::string& destination) {
    const std::string lowerSource = AnsiLowerCase(folder);
    const std::string lowerDestination = AnsiLowerCase(destination);
    return lowerDestination == lowerSource || lowerDestination.find(lowerSource + "\\") != std::string::npos;
}

using WineUnixFileName = char*(CDECL*)(LPCWSTR);

// Wine's own conversion of a path to the host's file name; null on Windows.
WineUnixFileName WineUnixNameFunction() {
    static const WineUnixFileName function = reinterpret_cast<WineUnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    return function;
}

// True when a folder whose final path is `wanted` lies anywhere below `folder` (folder links are not
// entered).
bool HoldsFolderAt(const std::string& folder, const std::wstring& wanted) {
    FolderListing listing(folder);
    FolderEntry entry;
    while (listing.Next(entry)) {
        if (entry.IsDots() || !entry.IsFolder() || entry.IsLink()) continue;
        const std::string name = entry.ReachableName(true);
        if (name.empty()) continue;
        const std::string sub = folder + "\\" + name;
        if (SamePathText(FinalPathOf(sub), wanted) || HoldsFolderAt(sub, wanted)) return true;
    }
    return false;
}

}  // namespace

bool DestinationWithinSource(const std::string& source, const std::string& typed) {
    const auto withoutOneBackslash = [](std::string path) {
        if (!path.empty() && path.back() == '\\') path.pop_back();
        return path;
    };
    const std::string folder = withoutOneBackslash(source);
    if (folder.empty()) return false;
    if (TextWithinSource(folder, typed)) return true;

    // As the system reads the texts: forward slashes, "." and "..", trailing dots, a relative path.
    const std::string destination = ExpandFileName(typed);
    if (TextWithinSource(withoutOneBackslash(ExpandFileName(source)), destination)) return true;

    // On disk: the same folder under another name (a link, another drive letter, a short name).
    if (!DirectoryExists(folder) || destination.empty()) return false;
    DiskIdentity sourceIdentity;
    const bool haveIdentity = GetDiskIdentity(folder, sourceIdentity);
    const std::wstring sourceFinal = FinalPathOf(folder);
    std::string candidate = WithoutTrailingBackslash(destination);
    bool deepestChecked = false;
    for (;;) {
        if (DirectoryExists(candidate)) {
            DiskIdentity identity;
            if (haveIdentity && GetDiskIdentity(candidate, identity) && identity == sourceIdentity) return true;
            if (!deepestChecked) {
                // The final path of the deepest existing folder has every link on the way resolved.
                deepestChecked = true;
                const std::wstring final = FinalPathOf(candidate);
                if (!final.empty() && !sourceFinal.empty() && IsSameOrInside(final, sourceFinal)) return true;
            }
        }
        const std::string parent = WithoutTrailingBackslash(ExtractFileDir(candidate));
        if (parent.empty() || parent == candidate) break;
        candidate = parent;
    }
    // The way up ended at a drive's root that is not the root the source lies under. Under Wine a
    // drive letter may stand for any folder, and the final path of all that lies in that folder names
    // the letter: the root has no parent to go on with, and may be a folder of the source. The
    // source's folders are looked through for it. (On Windows a final path never names such a
    // letter: the way up has found the source already.)
    if (WineUnixNameFunction() == nullptr || !DirectoryExists(candidate)) return false;
    const std::wstring rootFinal = FinalPathOf(candidate);
    if (rootFinal.empty() || sourceFinal.empty() || IsSameOrInside(sourceFinal, rootFinal)) return false;
    return HoldsFolderAt(folder, rootFinal);
}

bool IsVolumeRoot(const std::string& path) {
    if (path.empty()) return false;
    char buffer[MAX_PATH];
    const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, buffer, nullptr);
    if (length > 0 && length < MAX_PATH) {
        std::string full(buffer, length);
        while (full.size() > 2 && full.back() == '\\') full.pop_back();
        if (IsRootFinalPath(Widen(full))) return true;
    }
    const std::wstring final = FinalPathOf(path);
    return !final.empty() && IsRootFinalPath(final);
}

// ---- Listings ----

std::string FolderEntry::ReachableName(bool mayUseShortName) const {
    if (reachable) return name;
    if (mayUseShortName) return shortName;
    return std::string();
}

FolderListing::FolderListing(const std::string& folder) {
    std::string pattern = folder;
    if (pattern.empty() || pattern.back() != '\\') pattern += '\\';
    pattern += "*.*";
    if (pattern.size() >= MAX_PATH) {
        error_ = ERROR_FILENAME_EXCED_RANGE;
        return;
    }
    find_.Reset(FindFirstFileW(Widen(pattern).c_str(), &data_));
    if (!find_.Valid()) {
        const DWORD error = GetLastError();
        // Nothing there (a folder gone, an empty drive root) is no failure to list.
        const bool nothing =
            error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_NO_MORE_FILES;
        error_ = nothing ? 0 : error;
        return;
    }
    pending_ = true;
}

namespace {

std::atomic<unsigned> nextsUntilFailure{0};
std::atomic<DWORD> injectedListingError{0};

// FindNextFileW, through the test seam's failure when one is due.
bool FindNext(HANDLE find, WIN32_FIND_DATAW& data) {
    const unsigned countdown = nextsUntilFailure.load();
    if (countdown > 0 && nextsUntilFailure.fetch_sub(1) == 1) {
        SetLastError(injectedListingError.load());
        return false;
    }
    return FindNextFileW(find, &data) != FALSE;
}

}  // namespace

void SetListingFailure(unsigned nthNext, DWORD error) {
    injectedListingError = error;
    nextsUntilFailure = nthNext;
}

bool FolderListing::Next(FolderEntry& entry) {
    if (!find_.Valid() || error_ != 0) return false;
    if (!pending_ && !FindNext(find_.Get(), data_)) {
        // Only the end of the entries ends a listing well: anything else leaves the rest unlisted.
        const DWORD error = GetLastError();
        if (error != ERROR_NO_MORE_FILES) {
            error_ = error != 0 ? error : ERROR_READ_FAULT;
            brokeOff_ = true;
        }
        return false;
    }
    pending_ = false;
    entry.wideName = data_.cFileName;
    entry.exact = NarrowExactly(entry.wideName, entry.name);
    if (!entry.exact) entry.name = Narrow(entry.wideName);
    entry.filterName = entry.exact ? entry.name : FilterSpelling(entry.wideName);
    const bool reachesItself = NameReachesItself(entry.wideName);
    entry.reachable = entry.exact && reachesItself;
    // A short name reaches a file whose own name the calls read otherwise, but the final path that
    // they report for it is the name they read ("a." as "a"): nothing done through it could be checked.
    if (!reachesItself || !NarrowExactly(data_.cAlternateFileName, entry.shortName) ||
        !NameReachesItself(data_.cAlternateFileName))
        entry.shortName.clear();
    entry.attributes = data_.dwFileAttributes;
    entry.size = static_cast<int64_t>((static_cast<uint64_t>(data_.nFileSizeHigh) << 32) | data_.nFileSizeLow);
    entry.lastWrite = data_.ftLastWriteTime;
    return true;
}

namespace {

std::wstring UpperCase(const std::wstring& name) {
    if (name.empty()) return name;
    std::wstring upper(name.size(), L'\0');
    const int length = LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, name.data(), static_cast<int>(name.size()),
                                    &upper[0], static_cast<int>(upper.size()));
    return length == static_cast<int>(name.size()) ? upper : name;
}

}  // namespace

FolderNames::FolderNames(const std::string& folder, bool madeEmpty)
    : folder_(folder), listed_(madeEmpty), readable_(madeEmpty) {
    while (!folder_.empty() && folder_.back() == '\\') folder_.pop_back();
}

bool FolderNames::Covers(const std::string& folder) const {
    std::string text = folder;
    while (!text.empty() && text.back() == '\\') text.pop_back();
    return !folder_.empty() && text == folder_;
}

bool FolderNames::MayHold(const std::string& name) {
    if (!listed_) {
        listed_ = true;
        FolderListing listing(folder_);
        readable_ = listing.Listed();
        FolderEntry entry;
        while (readable_ && listing.Next(entry)) {
            if (entry.IsDots()) continue;
            names_.insert(UpperCase(entry.wideName));
            if (!entry.shortName.empty()) names_.insert(UpperCase(Widen(entry.shortName)));
        }
        // A listing that broke off may have left out any name.
        readable_ = listing.Listed();
    }
    return !readable_ || names_.count(UpperCase(Widen(name))) != 0;
}

void FolderNames::Add(const std::string& name) { names_.insert(UpperCase(Widen(name))); }

bool FolderNames::Held(const std::string& name) const {
    return listed_ && readable_ && names_.count(UpperCase(Widen(name))) != 0;
}

void PathSet::Add(const std::wstring& path) {
    if (!path.empty()) paths_.insert(UpperCase(path));
}

bool PathSet::Overlaps(const std::wstring& path) const {
    if (path.empty() || paths_.empty()) return false;
    const std::wstring upper = UpperCase(path);
    // It or a folder above it.
    for (size_t at = upper.find(L'\\'); at != std::wstring::npos; at = upper.find(L'\\', at + 1))
        if (paths_.count(upper.substr(0, at)) != 0) return true;
    if (paths_.count(upper) != 0) return true;
    // Something below it.
    const std::wstring below = upper + L'\\';
    const auto next = paths_.lower_bound(below);
    return next != paths_.end() && next->compare(0, below.size(), below) == 0;
}

// ---- Links ----

namespace {

bool IsGone(const std::string& path) {
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// How long the host may take to remove a link before the removal counts as failed.
constexpr DWORD kHostRemovalTimeoutMs = 3000;

}  // namespace

bool RemoveFolderLink(const std::string& path) {
    const WineUnixFileName unixName = WineUnixNameFunction();
    // On Windows a link folder is removed as the link, never as its target.
    if (unixName == nullptr) return RemoveDirectoryA(path.c_str()) != FALSE;

    char* hostName = unixName(Widen(path).c_str());
    if (hostName == nullptr) return false;
    const std::string host = hostName;
    HeapFree(GetProcessHeap(), 0, hostName);
    // The name goes to the host's rm as one quoted argument; a name that quoting cannot carry is left.
    if (host.empty() || host.find_first_of("\"\\") != std::string::npos) return false;

    // rm without -r removes a link and never a folder, whatever the name has become meanwhile.
    if (!StartHostProgram("/bin/rm", "/bin/rm -f -- \"" + host + "\"")) return false;
    // A host process gives Wine no handle to wait on: wait for the name to go, within a bound.
    const DWORD start = GetTickCount();
    while (!IsGone(path)) {
        if (GetTickCount() - start > kHostRemovalTimeoutMs) return false;
        Sleep(2);
    }
    return true;
}

std::string LeadsElsewhereSentence(const std::string& path, const std::wstring& target) {
    return "\r\nFile " + path + " is a link to " + Narrow(target) + ", so it is left untouched!";
}

std::string CopiedNotDeletedSentence(const std::string& path, const std::wstring& target) {
    return "\r\nFile " + path + " is a link to " + Narrow(target) + ", so it is copied but not deleted!";
}

std::string UnreachableNameSentence(const FolderEntry& entry, const std::string& path) {
    return std::string("\r\n") + (entry.IsFolder() ? "Folder " : "File ") + path +
           (entry.exact ? " has a name that the system's calls take for another name or a device"
                        : " has a name that the system code page cannot hold") +
           ", so it is left untouched!";
}

std::string LinkLoopSentence(const std::string& path, const std::wstring& target) {
    return "\r\nFolder " + path + " is a link to " + Narrow(target) +
           ", which would copy a folder into itself, so it is not copied!";
}

std::string UnremovableLinkSentence(const std::string& path) {
    return "\r\nFolder " + path + " is a link that could not be removed; what it leads to is left untouched!";
}

std::string DestinationLinkSentence(const std::string& path, const std::wstring& target) {
    return "\r\nFolder " + path + " is a link to " + Narrow(target) + ", so nothing is written through it!";
}

std::string HoldsSourceSentence(const std::string& folder, const std::string& source) {
    return "\r\nFolder " + folder + " is or holds the source " + source + ", so it is left untouched!";
}

// ---- The tree delete ----

namespace {

// Removes an emptied folder; true when it is gone, otherwise `refused` hears why.
bool RemoveFolderOrReport(const std::string& folder, const RefusalReport& refused) {
    DWORD error = 0;
    if (!RemoveDirectoryA(folder.c_str()))
        error = GetLastError();
    else if (DirectoryExists(folder))
        error = ERROR_ACCESS_DENIED;
    if (error != 0 && refused)
        refused("\r\nBecause " + LastErrorText(error) + " So failed to delete folder " + folder + "!");
    return error == 0;
}

// Empties the folder `folder` (ending with a backslash), whose final path is `real`.
bool DeleteContents(const std::string& folder, const std::wstring& real, const RefusalReport& refused) {
    FolderListing listing(folder);
    FolderEntry entry;
    bool allDeleted = true;
    while (allDeleted && listing.Next(entry)) {
        if (entry.IsDots()) continue;
        const std::string name = entry.ReachableName(true);
        if (name.empty()) {
            if (refused) refused(UnreachableNameSentence(entry, folder + entry.name));
            allDeleted = false;
            break;
        }
        const std::string full = folder + name;
        if (entry.IsLink()) {
            allDeleted = RemoveFolderLink(full);
            if (!allDeleted && refused) refused(UnremovableLinkSentence(full));
        } else if (entry.IsFolder()) {
            allDeleted = DeleteContents(full + "\\", real.empty() ? real : real + L"\\" + entry.wideName, refused) &&
                         RemoveFolderOrReport(full, refused);
        } else {
            const std::wstring final = FinalPathOf(full);
            if (!real.empty() && !final.empty() && !SamePathText(final, real + L"\\" + entry.wideName)) {
                if (refused) refused(LeadsElsewhereSentence(full, final));
                allDeleted = false;
                break;
            }
            SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
            DWORD error = DeleteFileA(full.c_str()) ? FileStaysAfterDelete(full) : GetLastError();
            allDeleted = error == 0;
            if (!allDeleted && refused)
                refused("\r\nBecause " + LastErrorText(error) + " So failed to delete file " + full + "!");
        }
    }
    return allDeleted;
}

}  // namespace

bool DeleteFolderTree(const std::string& path, const RefusalReport& refused) {
    if (path.size() < 4 || IsVolumeRoot(path)) return false;
    const std::string folder = IncludeTrailingBackslash(path);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        const std::string link = WithoutTrailingBackslash(path);
        const bool removed = RemoveFolderLink(link);
        if (!removed && refused) refused(UnremovableLinkSentence(link));
        return removed;
    }
    const bool allDeleted = DeleteContents(folder, FinalPathOf(path), refused);
    return allDeleted && RemoveFolderOrReport(WithoutTrailingBackslash(path), refused);
}

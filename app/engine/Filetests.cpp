#include "Filetests.h"

#include "Handles.h"

namespace {

// Looks the path up in its folder; false when it is not there. A path holding a wildcard names no
// one file and is not looked up.
bool FindEntry(const std::string& path, WIN32_FIND_DATAA& entry) {
    if (path.empty() || path.find_first_of("*?") != std::string::npos) return false;
    const TFindHandle search(FindFirstFileA(path.c_str(), &entry));
    return search.Valid();
}

}  // namespace

int64_t MakeInt64(uint32_t high, uint32_t low) {
    return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
}

TDateTime FileTimeToModTime(const FILETIME& fileTime) {
    FILETIME local;
    SYSTEMTIME parts;
    if (!FileTimeToLocalFileTime(&fileTime, &local) || !FileTimeToSystemTime(&local, &parts)) return 0;
    // The range is tested here because some systems hand back a wrapped-around year instead of
    // refusing a time after 2107.
    TDateTime value = 0;
    if (parts.wYear >= 1980 && parts.wYear <= 2107 && FileTimeToLocalDosTime(fileTime, value)) return value;
    if (parts.wYear > 9999) return 0;
    parts.wSecond = static_cast<WORD>(parts.wSecond & ~1);
    parts.wMilliseconds = 0;
    return SystemTimeToDateTime(parts);
}

TDateTime GetFileModTime(const std::string& path) {
    WIN32_FIND_DATAA entry;
    if (!FindEntry(path, entry)) return Now();
    return FileTimeToModTime(entry.ftLastWriteTime);
}

int64_t GetFileSize64(const std::string& path) {
    WIN32_FIND_DATAA entry;
    if (!FindEntry(path, entry)) return -1;
    return MakeInt64(entry.nFileSizeHigh, entry.nFileSizeLow);
}

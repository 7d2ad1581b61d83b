/*
 * Makes time-stamped names that dodge existing files and fetches the system's text for an error
 * code. MakeStampedName cuts the path at its last backslash and then cuts the name at its last
 * dot, inserts the tag and stamp, and asks FileExists until a numbered form is free.
 */
#include "Stampname.h"

#include <cstdio>

std::string FormatNameStamp(TDateTime when) {
    int year, month, day, hour, minute, second, millisecond;
    DecodeDate(when, year, month, day);
    DecodeTime(when, hour, minute, second, millisecond);
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "%04d_%02d_%02d_%02d_%02d_%02d", year, month, day, hour, minute, second);
    return stamp;
}

std::string MakeStampedName(const std::string& path, const std::string& tag, TDateTime now) {
    // Only a backslash separates; the extension is sought in the name alone, so a dot in a folder
    // name is never taken for one.
    const std::string::size_type slash = path.rfind('\\');
    const std::string::size_type nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string folder = path.substr(0, nameStart);
    const std::string name = path.substr(nameStart);
    const std::string::size_type dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    const std::string base = name.substr(0, name.size() - ext.size());

    const std::string stem = folder + base + tag + FormatNameStamp(now);
    std::string candidate = stem;
    // The loop ends only at a name where FileExists is false, so on a disk that never answers
    // false it does not end.
    for (unsigned n = 1; FileExists(candidate + ext); ++n) {
        candidate = stem + "_(" + std::to_string(n) + ")";
    }
    return candidate + ext;
}

std::string LastErrorText(DWORD code) {
    const std::string text = SysErrorMessageRaw(code);
    return text.empty() ? std::string(" Sorry, cannot find this error info. ") : text;
}

std::string LastErrorText() {
    // Read before any other call can overwrite the thread's last error.
    const DWORD code = GetLastError();
    return LastErrorText(code);
}

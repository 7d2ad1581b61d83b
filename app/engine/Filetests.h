// Facts about a file on disk: its modification time as the program compares and shows it, and its
// 64-bit size.
#pragma once

#include "SysUtils.h"

#include <windows.h>

#include <cstdint>
#include <string>

// The 64-bit value high x 2^32 + low, both halves taken as unsigned 32-bit values.
int64_t MakeInt64(uint32_t high, uint32_t low);

// A file time (UTC, as the file system keeps it) as the program compares and shows it: converted to
// local time with the time zone's current offset, then cut to the even second below through the
// MS-DOS date and time form (FileTimeToLocalDosTime). Directory listings use it for their entries.
// The MS-DOS form holds 1 January 1980 to 31 December 2107 only. A local time outside that range
// is cut to the even second below directly, giving the value that form would have given had it
// reached that far; so a file of 1975 still shows and compares as of 1975, and the search, the
// filters and the conflict dialog all see one and the same value. A file time that a date-time value
// cannot hold (after the year 9999) gives 0 (30 December 1899).
TDateTime FileTimeToModTime(const FILETIME& fileTime);

// The modification time of a file or folder (FileTimeToModTime of its directory entry); the current
// local time, milliseconds included, when the path cannot be found.
TDateTime GetFileModTime(const std::string& path);

// The size in bytes of a file (0 for a folder's own entry), from its directory entry; -1 when the path
// cannot be found.
int64_t GetFileSize64(const std::string& path);

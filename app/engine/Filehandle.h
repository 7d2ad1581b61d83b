// Files acted on through their open handles: one owner type for a file handle, what identifies a
// file's state, and the attribute change, rename and delete that act on the file a handle holds
// rather than on whatever a name leads to by then.
#pragma once

#include "Handles.h"

#include <windows.h>

#include <cstdint>
#include <string>

// An open file handle, closed when it goes out of scope. Both invalid values (null and
// INVALID_HANDLE_VALUE) count as no handle.
using FileHandle = TKernelHandle;

// Which file it is (volume serial number and file index), how long it is and when it was last written.
struct FileState {
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;
    int64_t size = 0;
    FILETIME lastWrite{};
    // When the file last changed in any way (its data or its metadata). A program can put a file's
    // last-write time back after it rewrote the file; this time it cannot put back (under Wine it is
    // the host's change time), so a rewrite shows here whatever its last-write time says. 0 where
    // the file system keeps none.
    LARGE_INTEGER changed{};
    // Not part of the comparison:
    DWORD links = 0;  // the names the file has (hard links)
    DWORD attributes = 0;

    bool SameFile(const FileState& other) const {
        return volume == other.volume && indexHigh == other.indexHigh && indexLow == other.indexLow;
    }
    bool operator==(const FileState& other) const {
        return SameFile(other) && size == other.size && CompareFileTime(&lastWrite, &other.lastWrite) == 0 &&
               changed.QuadPart == other.changed.QuadPart;
    }
};

// The state of an open file. Under Wine this call costs about half a millisecond (it asks for the
// volume's serial number).
bool GetFileState(HANDLE file, FileState& state);
// The same for the file or folder at `path` (links followed); false when it cannot be opened.
bool GetFileState(const std::string& path, FileState& state);

// Gives the open file these attributes (0 leaves them); the file's times stay as they are.
bool SetAttributesByHandle(HANDLE file, DWORD attributes);

// Marks an open file (opened with DELETE access) to be deleted when its last handle closes, or takes
// the mark off; false, with the thread's last error, when the system refuses.
bool SetDeleteOnClose(HANDLE file, bool remove);

// Renames an open file (opened with DELETE access) to `path` (made a full path), replacing a file
// there when `replace`; false, with the thread's last error, when the file keeps its name.
bool RenameByHandle(HANDLE file, const std::string& path, bool replace);

// Gives an open file a second name, `path` (made a full path; on the same volume), replacing a file
// there when `replace`, as a hard link does. A file created to go when its handle closes loses only
// the name it was created under then: what the second name holds stays. False, with the thread's
// last error, when the system refuses (ERROR_ALREADY_EXISTS for a name that is taken; a file system
// without hard links gives an error of its own, such as ERROR_INVALID_FUNCTION or
// ERROR_NOT_SUPPORTED).
bool LinkByHandle(HANDLE file, const std::string& path, bool replace);

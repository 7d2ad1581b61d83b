// Helpers of every test group for files on disk: folders of the test's own under the temporary folder,
// whole files written and read, file times, and commands run on the host's side under Wine (links,
// removals that never follow a link, file systems that only the host can mount).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace test_support {

// Polls until the condition holds or the time is up; true when it held.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs, DWORD pollMs = 20);

bool Exists(const std::string& path);
bool IsFile(const std::string& path);
bool IsFolder(const std::string& path);

// The whole content of a file; "<missing>" when it cannot be opened.
std::string ReadBytes(const std::string& path);
// Writes the file anew with exactly these bytes; a failure is reported to the running test and
// the result is false.
bool WriteBytes(const std::string& path, const std::string& bytes);
// Adds the bytes at the end of an existing file; reported and false on failure.
bool AppendBytes(const std::string& path, const std::string& bytes);
// A file of the given length that holds no data (a hole from start to end); reported and false on
// failure.
bool MakeSparseFile(const std::string& path, int64_t size);

// A local date and time as the system's calls take it.
SYSTEMTIME LocalTime(int year, int month, int day, int hour, int minute, int second, int ms = 0);
// The UTC file time of a local time, through the system's conversion with the current offset.
FILETIME LocalToFileTime(const SYSTEMTIME& local);
// Gives a file or a folder the last-write time `utc`; reported and false on failure.
bool SetWriteTime(const std::string& path, const FILETIME& utc);
// The same with the time that reads as `local` in local time.
bool SetLocalWriteTime(const std::string& path, const SYSTEMTIME& local);

// A handle held on a file for the length of a scope, with the sharing it allows others.
class HeldOpen {
public:
    HeldOpen(const std::string& path, DWORD access, DWORD share);
    ~HeldOpen();
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

    bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

// `size` bytes that differ from offset to offset; files made with other seeds differ everywhere.
std::string PseudoRandomBytes(size_t size, uint32_t seed);

// Text of the code page as UTF-16 (embedded zeros kept), and UTF-16 as UTF-8.
std::wstring Wide(const std::string& text);
std::string Utf8(const std::wstring& text);

// The host's name of a path (Wine's conversion); empty outside Wine.
std::string HostName(const std::string& path);
// A host path in single quotes for the shell.
std::string Quoted(const std::string& hostPath);
// Runs a shell script on the host and waits (within a bound) for its end, which it marks with a file:
// a host process gives Wine no handle to wait on and no exit code, so callers look at the outcome.
// The script must hold no double quote. True when the script ended in time.
bool RunHost(const std::string& script, DWORD timeoutMs = 60000);
// A symbolic link at `link` to `target` (a file or a folder), made on the host's side (the system's
// own calls make no links here).
bool MakeLink(const std::string& link, const std::string& target);

// The threads this process has now (-1 when they cannot be counted).
int ThreadsOfThisProcess();

// A small file system (1 MiB, in memory) that the host mounts on the existing empty folder `folder`
// for the life of the object, and unmounts when it goes (lazily: Wine may still hold a handle in it).
// `fill`, a host script (no double quote), runs first with the file system's root as its current
// folder; with `readOnly` the file system is then mounted again read-only. Mounting needs root:
// Mounted() tells whether it took (a small file system is there, read-only when asked).
class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string& folder, const std::string& fill = std::string(), bool readOnly = false);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return mounted_; }

private:
    std::string host_;
    bool mounted_ = false;
    bool attempted_ = false;
};

// A fresh folder of the test's own under the temporary folder, removed with all it holds when the
// object goes. The name part may contain blanks. The removal runs on the host's side first (it makes
// read-only folders writable, removes links as links and never follows them), then through the
// system's calls for what is left (read-only files included; links are not entered).
class TempFolder {
public:
    explicit TempFolder(const std::string& namePart);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& part) const { return path_ + "\\" + part; }

    // A folder (with its parents) below this folder; its path.
    std::string Folder(const std::string& part) const;
    // A file below this folder (its folders made as needed); its path.
    std::string File(const std::string& part, const std::string& bytes) const;
    // Copies a file into the folder under its own name; the new path, or empty on failure.
    std::string CopyIn(const std::string& file) const;

    // Removes the folder now (the object then removes nothing more); true when it is gone.
    bool Remove();

private:
    std::string path_;
    bool removed_ = false;
};

// Every name in a folder but "." and "..", sorted.
std::vector<std::string> NamesIn(const std::string& folder);

}  // namespace test_support

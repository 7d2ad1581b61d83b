// Helpers for end-to-end tests that drive the built programs from another process: starting them,
// waiting (with a bound) for their windows and their end, and reading what they were started with.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace e2e {

// Class of the main program's main window: a window of it marks a running instance.
extern const char kMainWindowClass[];

// Bounds for what a program under Wine needs to start, show a window or end.
constexpr DWORD kStartTimeoutMs = 30000;
constexpr DWORD kExitTimeoutMs = 15000;

// Where the built programs lie (Windows paths); QUORCOPY_EXE and RUN_EXE in the environment win.
std::string QuorCopyExe();
std::string RunExe();

// Polls until the condition holds or the time is up; true when it held.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs, DWORD pollMs = 20);

// Visible or not, the top-level windows of a class, of one process (or of any, for processId 0).
std::vector<HWND> TopLevelWindows(const std::string& className, DWORD processId = 0);

// The first such window to appear within the bound, or null.
HWND WaitForTopLevelWindow(const std::string& className, DWORD processId, DWORD timeoutMs);

// A process that the test owns: ended (terminated if need be) when the object goes.
class Process {
public:
    Process() = default;
    explicit Process(HANDLE handle, DWORD id) : handle_(handle), id_(id) {}
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    // Starts "exe" with the argument text (which may be empty); on failure the result is empty and
    // error says why.
    static Process Start(const std::string& exe, const std::string& arguments, std::string& error);
    // Opens the running process of that id for waiting, reading and ending.
    static Process Open(DWORD processId);

    explicit operator bool() const { return handle_ != nullptr; }
    DWORD Id() const { return id_; }
    HANDLE Handle() const { return handle_; }

    // True when the process ended within the bound; its exit code goes to exitCode.
    bool WaitForExit(DWORD timeoutMs, DWORD& exitCode) const;
    bool Running() const;
    // Full path of the executable image.
    std::string ImagePath() const;
    // The command line the process was started with.
    std::string CommandLine() const;
    // Ends it now if it still runs and waits for its end.
    void Terminate();

private:
    void Reset();

    HANDLE handle_ = nullptr;
    DWORD id_ = 0;
};

// Splits a command line as the system does for a program's arguments (quotes group, are removed).
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// A folder of the test's own under the system's temporary folder, removed with all it holds when
// the object goes. The name may contain blanks.
class TempFolder {
public:
    explicit TempFolder(const std::string& namePart);
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const std::string& Path() const { return path_; }
    // Copies a file into the folder under its own name; the new path, or empty on failure.
    std::string CopyIn(const std::string& file) const;

private:
    std::string path_;
};

}  // namespace e2e

// Helpers for end-to-end tests that drive the built programs from another process: starting them,
// waiting (with a bound) for their windows and their end, and reading what they were started with.
#pragma once

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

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

// Visible or not, the top-level windows of a class, of one process (or of any, for processId 0).
std::vector<HWND> TopLevelWindows(const std::string& className, DWORD processId = 0);

// The first such window to appear within the bound, or null.
HWND WaitForTopLevelWindow(const std::string& className, DWORD processId, DWORD timeoutMs);

// The text of a window of another process, asked for in UTF-16 and turned into the code page.
std::string WindowText(HWND window);

// Waits until a main window started with a source path has settled: the search of that source has
// ended (a completed search disables the pickers of the time filter) and the destination field reads
// `folder`, the source's folder, where the trees go once the search is over. True when both held
// within the bound; nothing of the start writes the destination field after that.
bool WaitForStartToSettle(HWND window, const std::string& folder, DWORD timeoutMs);

// Types a text into a combo box of another process as the user does: the text, then the change
// notice that the last key stroke sends to its parent.
void TypeIntoCombo(HWND combo, const std::string& text);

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

    // Starts "exe" with the argument text (which may be empty), in the current folder or in
    // `folder`; on failure the result is empty and error says why.
    static Process Start(const std::string& exe, const std::string& arguments, std::string& error,
                         const std::string& folder = std::string());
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

// Every test of such a fixture starts on a desktop where no instance of the main program runs (a
// start would hand over to it) and leaves none behind: instances still running at its end are ended.
class NoInstanceAround : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace e2e

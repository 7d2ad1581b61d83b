/*
 * Helpers for the end-to-end tests, which run the main program and a runner as separate processes.
 * They find each executable from an environment variable or a built-in default path, find
 * top-level windows by class and owning process, read control text, and type into a combo box so
 * that its parent is notified. Process owns one process handle and can only be moved; Reset
 * terminates a child that still runs before it closes the handle, so a Process leaving scope tries
 * to end its child first. NoInstanceAround checks that no main window exists before a test and
 * kills the owners of any that remain afterwards.
 */
#include "E2eSupport.h"

#include "Controls.h"
#include "TestPaths.h"
#include "TestWindows.h"

#include <shellapi.h>
#include <winternl.h>

#include <cstdlib>
#include <memory>
#include <utility>

namespace e2e {

// The window class that the fixture and the start helpers look for to tell that a main window is
// up.
const char kMainWindowClass[] = "TQuorCopyPasteWin";

namespace {

// A variable that is unset or set to an empty string both fall back to the built-in default.
std::string FromEnvironment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : std::string(fallback);
}

// Converts exactly `length` UTF-16 units to the ANSI code page, so the text need not end in a
// null. The first call measures the size and the second fills the buffer. A length of zero or
// below gives an empty string without calling the converter.
std::string Narrow(const wchar_t* text, int length) {
    if (length <= 0) return std::string();
    const int size = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, length, &result[0], size, nullptr, nullptr);
    return result;
}

}  // namespace

std::string QuorCopyExe() { return FromEnvironment("QUORCOPY_EXE", QUORCOPY_EXE_PATH); }
std::string RunExe() { return FromEnvironment("RUN_EXE", RUN_EXE_PATH); }

namespace {

// Carries the search to the enumeration callback through its LPARAM; a processId of 0 matches
// windows of any process.
struct WindowSearch {
    const std::string* className;
    DWORD processId;
    std::vector<HWND> found;
};

// Returning TRUE every time keeps EnumWindows going, so every matching window is collected rather
// than only the first.
BOOL CALLBACK CollectWindow(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (*search.className == test_support::ClassOf(window) && (search.processId == 0 || search.processId == owner))
        search.found.push_back(window);
    return TRUE;
}

}  // namespace

std::vector<HWND> TopLevelWindows(const std::string& className, DWORD processId) {
    WindowSearch search{&className, processId, {}};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Polls the full window list until one matches, then returns the first found. It returns null if
// none appears within timeoutMs.
HWND WaitForTopLevelWindow(const std::string& className, DWORD processId, DWORD timeoutMs) {
    HWND found = nullptr;
    test_support::WaitUntil(
        [&] {
            const std::vector<HWND> windows = TopLevelWindows(className, processId);
            found = windows.empty() ? nullptr : windows.front();
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

// The buffer holds the reported length plus one for the terminating null. The count that
// WM_GETTEXT returns, not the earlier length, decides how much is converted, so text that shrank
// between the two messages is not padded with nulls.
std::string WindowText(HWND window) {
    const int length = static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    const int got = static_cast<int>(SendMessageW(window, WM_GETTEXT, wide.size(), reinterpret_cast<LPARAM>(&wide[0])));
    return Narrow(wide.c_str(), got);
}

// The start has settled once the date picker "dtp1" is disabled and the destination combo "cbPath"
// shows the folder. The comparison ignores letter case and trailing backslashes; the size > 3
// guard keeps the backslash of a root such as "C:\". If either control is missing, this returns
// false at once, without waiting.
bool WaitForStartToSettle(HWND window, const std::string& folder, DWORD timeoutMs) {
    const auto withoutBackslash = [](std::string path) {
        while (path.size() > 3 && path.back() == '\\') path.pop_back();
        return path;
    };
    const std::string wanted = withoutBackslash(folder);
    HWND pickers = FindWindowByComponentName(window, "dtp1");
    HWND destination = FindWindowByComponentName(window, "cbPath");
    if (!pickers || !destination) return false;
    return test_support::WaitUntil(
        [&] {
            return !IsWindowEnabled(pickers) &&
                   lstrcmpiA(withoutBackslash(WindowText(destination)).c_str(), wanted.c_str()) == 0;
        },
        timeoutMs, 20);
}

// WM_SETTEXT alone does not tell the parent, so a CBN_EDITCHANGE is sent the way typing would send
// it. The parent's handler then runs on the new text.
void TypeIntoCombo(HWND combo, const std::string& text) {
    const std::wstring wide = test_support::Wide(text);
    SendMessageW(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_EDITCHANGE),
                 reinterpret_cast<LPARAM>(combo));
}

// The source is left with a null handle and id 0, so its destructor and Reset do nothing.
Process::Process(Process&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), id_(std::exchange(other.id_, 0)) {}

// Reset first ends and closes any child this object already owns, so taking over another handle
// does not leave it running. The self-check keeps a self-move from killing its own child.
Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        Reset();
        handle_ = std::exchange(other.handle_, nullptr);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

Process::~Process() { Reset(); }

// Only an object that holds a handle is terminated and closed. The id is cleared along with the
// handle, so a reset Process reads as empty.
void Process::Reset() {
    if (handle_) {
        Terminate();
        CloseHandle(handle_);
        handle_ = nullptr;
        id_ = 0;
    }
}

// The exe is quoted as the first token so that a path with spaces stays one argument.
// CreateProcessA may write into its command line, hence the mutable buffer. An empty folder makes
// the child inherit this process's current directory. On failure the error text gets the exit code
// of GetLastError and an empty Process is returned.
Process Process::Start(const std::string& exe, const std::string& arguments, std::string& error,
                       const std::string& folder) {
    std::string commandLine = "\"" + exe + "\"";
    if (!arguments.empty()) commandLine += " " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
        error = "CreateProcess(" + exe + ") failed with error " + std::to_string(GetLastError());
        return Process();
    }
    // Only the process handle is kept; the primary thread's handle is closed at once.
    CloseHandle(info.hThread);
    return Process(info.hProcess, info.dwProcessId);
}

// The rights asked cover waiting, terminating, and reading the image path and the command line out
// of the child's memory. If the open fails, the result is an empty Process.
Process Process::Open(DWORD processId) {
    HANDLE handle =
        OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    return handle ? Process(handle, processId) : Process();
}

// Returns false when there is no handle, when the wait times out, or when the exit code cannot be
// read; exitCode is written only on success.
bool Process::WaitForExit(DWORD timeoutMs, DWORD& exitCode) const {
    if (!handle_ || WaitForSingleObject(handle_, timeoutMs) != WAIT_OBJECT_0) return false;
    return GetExitCodeProcess(handle_, &exitCode) != 0;
}

// A zero-length wait that times out means the process object is not yet signaled, that is, still
// running.
bool Process::Running() const { return handle_ && WaitForSingleObject(handle_, 0) == WAIT_TIMEOUT; }

// On success `size` comes back as the number of characters written, which bounds the returned
// string.
std::string Process::ImagePath() const {
    char path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    if (!handle_ || !QueryFullProcessImageNameA(handle_, 0, path, &size)) return std::string();
    return std::string(path, size);
}

// NtQueryInformationProcess is looked up at run time from ntdll. The code reads three blocks in
// turn from the other process: the PEB, the parameter block it points to, and the command-line
// buffer. Length counts bytes, so it is divided by the size of a wchar_t. Any failed step gives an
// empty string.
std::string Process::CommandLine() const {
    // The command line lies in the process's parameter block, which its PEB points to.
    using QueryProcess = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<QueryProcess>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
    if (!handle_ || !query) return std::string();
    PROCESS_BASIC_INFORMATION basic = {};
    if (query(handle_, ProcessBasicInformation, &basic, sizeof(basic), nullptr) != 0 || !basic.PebBaseAddress)
        return std::string();
    PEB peb = {};
    RTL_USER_PROCESS_PARAMETERS parameters = {};
    if (!ReadProcessMemory(handle_, basic.PebBaseAddress, &peb, sizeof(peb), nullptr) ||
        !ReadProcessMemory(handle_, peb.ProcessParameters, &parameters, sizeof(parameters), nullptr))
        return std::string();
    const size_t chars = parameters.CommandLine.Length / sizeof(wchar_t);
    // One extra zeroed character ends the text, since the copy from the other process carries no
    // terminating null.
    std::unique_ptr<wchar_t[]> text(new wchar_t[chars + 1]());
    if (!ReadProcessMemory(handle_, parameters.CommandLine.Buffer, text.get(), chars * sizeof(wchar_t), nullptr))
        return std::string();
    return Narrow(text.get(), static_cast<int>(chars));
}

// After TerminateProcess the code waits up to kExitTimeoutMs, so the child has normally exited
// before its handle is closed or the next test starts.
void Process::Terminate() {
    if (Running()) {
        TerminateProcess(handle_, 1);
        WaitForSingleObject(handle_, kExitTimeoutMs);
    }
}

// The text goes to UTF-16 through the ANSI code page and is split by CommandLineToArgvW, so quotes
// and backslashes follow the system's rules. Each argument is then narrowed back. An empty command
// line returns no arguments before the split is called. The array is released with LocalFree, as
// that function's result requires.
std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> result;
    if (commandLine.empty()) return result;
    const int wideLength = MultiByteToWideChar(CP_ACP, 0, commandLine.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_ACP, 0, commandLine.c_str(), -1, &wide[0], wideLength);
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(wide.c_str(), &count);
    if (!arguments) return result;
    for (int i = 0; i < count; ++i) result.push_back(Narrow(arguments[i], lstrlenW(arguments[i])));
    LocalFree(arguments);
    return result;
}

// A new start would hand its work to a main window that is already up, so the test would talk to
// the wrong process; the test stops here instead.
void NoInstanceAround::SetUp() {
    ASSERT_TRUE(TopLevelWindows(kMainWindowClass).empty())
        << "a window of class " << kMainWindowClass << " exists already: a new start would hand over to it";
}

// Kills the owner of every main window still open, whether or not this test started it. Each
// temporary Process from Open closes its handle at the end of its statement.
void NoInstanceAround::TearDown() {
    for (HWND window : TopLevelWindows(kMainWindowClass)) {
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        Process::Open(processId).Terminate();
    }
}

}  // namespace e2e

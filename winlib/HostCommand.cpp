// Programs of the host system under Wine: one start, one way to let go of what the start returned.
#include "HostCommand.h"

#include <atomic>

void CloseStartedHandles(const PROCESS_INFORMATION& started) {
    if (started.dwThreadId != 0 && started.hThread && GetThreadId(started.hThread) == started.dwThreadId)
        CloseHandle(started.hThread);
    if (started.dwProcessId != 0 && started.hProcess && GetProcessId(started.hProcess) == started.dwProcessId)
        CloseHandle(started.hProcess);
}

bool StartHostProgram(const std::string& program, const std::string& commandLine) {
    std::string line = commandLine;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return false;
    CloseStartedHandles(started);
    return true;
}

bool RunHostScript(const std::string& script, DWORD timeoutMs) {
    // Process ids of other Wine prefixes come round again: the tick count keeps two markers apart.
    static std::atomic<unsigned> count{0};
    const std::string marker = "/tmp/host-script-" + std::to_string(GetCurrentProcessId()) + "-" +
                               std::to_string(GetTickCount64()) + "-" + std::to_string(++count) + ".done";
    std::string markerPath = "Z:" + marker;
    for (char& c : markerPath)
        if (c == '/') c = '\\';
    if (!StartHostProgram("/bin/sh", "/bin/sh -c \"" + script + "; echo > " + marker + "\"")) return false;
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (GetFileAttributesA(markerPath.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (GetTickCount64() >= deadline) return false;
        Sleep(2);
    }
    DeleteFileA(markerPath.c_str());
    return true;
}

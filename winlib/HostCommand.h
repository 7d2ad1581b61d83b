// Programs of the host system under Wine. Wine starts a host (Linux) executable named by its path,
// but gives back neither a handle to wait on nor an exit code: a caller looks at the outcome.
#pragma once

#include <windows.h>

#include <string>

// Closes the handles that a start filled in, but only those that prove to be the started process's
// and thread's own. For a host program Wine fills the record with values that name no such process
// or thread; closing them could close some other handle of this process (its standard output, say).
void CloseStartedHandles(const PROCESS_INFORMATION& started);

// Starts the host program `program` with `commandLine` (the program's name first) and does not wait.
// True when it started.
bool StartHostProgram(const std::string& program, const std::string& commandLine);

// Runs `script` through the host's /bin/sh and waits, within the bound, for its end, which it marks
// with a file of its own. The script must hold no double quote. True when it ended in time.
bool RunHostScript(const std::string& script, DWORD timeoutMs);

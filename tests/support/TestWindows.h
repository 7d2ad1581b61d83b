// Helpers of every test group for windows: the application object, message pumps with a bound, and
// what a window says of itself.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace test_support {

// Makes the application object (titled as the program titles it) the first time it is needed.
void EnsureApplication();

// Handles the thread's messages until `done` holds or `timeoutMs` has passed; returns `done()`.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);
// Handles what is waiting now (paint and layout messages of new windows).
void PumpPending();

// Posts a key press (down and up) to the control with the focus, as the keyboard would.
void PostKey(WORD key);
// Holds Shift down (or lets it go) in this thread's keyboard state, for the keys posted next.
void SetShift(bool down);

// The window's text and its class name.
std::string TextOf(HWND window);
std::string ClassOf(HWND window);

}  // namespace test_support

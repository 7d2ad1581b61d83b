// What every window procedure of ours shares: the boundary that no exception crosses into the
// system's code, and the hidden windows that carry timers, the notification icon and menus.
#pragma once

#include <windows.h>

// Hands the exception that is being handled to the application's exception box (a standard one with
// its text, any other with a text of its own); nothing when there is no application object. Call it
// only inside a catch block. It throws nothing itself.
void ReportCurrentException() noexcept;

// Runs `handler` at the boundary to the system's code: whatever it throws goes to the application's
// exception box and ends there. False when it threw.
template <class Handler>
bool CallGuarded(Handler&& handler) noexcept {
    try {
        handler();
        return true;
    } catch (...) {
        ReportCurrentException();
        return false;
    }
}

// A window of ours that is never shown, of the class `className` (registered with `procedure` the first
// time), with `object` in its GWLP_USERDATA. A message-only window gets no broadcasts; the other kind is a
// tool window without a taskbar button. When the window cannot be made: Exception with the text
// `failure`, or null when `failure` is null.
HWND CreateHiddenWindow(const char* className, WNDPROC procedure, void* object, bool messageOnly, const char* failure);

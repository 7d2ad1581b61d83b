/*
 * Holds window helpers for tests: a lazily made application object, bounded message pumps, key
 * posting and window queries.
 */
#include "TestWindows.h"

#include "Forms.h"

namespace test_support {

// The global Application is tested first, so the object is made once per process.
void EnsureApplication() {
    if (!Application) {
        new TApplication();
        Application->Initialize();
        Application->SetTitle("Vandle");
    }
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        // At the timeout, done() is asked once more, so a change during the last wait still
        // counts.
        if (GetTickCount() - start > timeoutMs) return done();
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchOneMessage(msg);
        else
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

void PumpPending() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchOneMessage(msg);
}

std::string TextOf(HWND window) {
    char text[4096] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string ClassOf(HWND window) {
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

void PostKey(WORD key) {
    HWND focus = GetFocus();
    PostMessageA(focus, WM_KEYDOWN, key, 1);
    // 0xC0000001 sets the previous-state and transition bits that mark a key release, with a
    // repeat count of 1.
    PostMessageA(focus, WM_KEYUP, key, 0xC0000001);
}

void SetShift(bool down) {
    BYTE keys[256];
    GetKeyboardState(keys);
    // Only Shift's entry changes, and the high bit 0x80 marks the key as down.
    keys[VK_SHIFT] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

}  // namespace test_support

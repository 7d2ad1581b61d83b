// Helpers of the tests of the class library's extra controls: the application object, a shown form,
// and a message pump that waits for a condition with a bound.
#pragma once

#include "Forms.h"

#include <functional>

namespace ext_test {

inline void EnsureApplication() {
    if (!Application) {
        new TApplication();
        Application->Initialize();
        Application->SetTitle("Vandle");
    }
}

// Handles the thread's messages until `done` holds or `timeoutMs` has passed; returns `done()`.
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return done();
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchOneMessage(msg);
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    return true;
}

// Handles what is waiting now (paint and layout messages of new windows).
inline void PumpPending() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchOneMessage(msg);
}

// A form of the tests, freed by the fixture that made it.
inline TForm* NewShownForm(int clientW = 400, int clientH = 300) {
    EnsureApplication();
    auto* form = new TForm(Application, "TExtTestForm");
    form->SetBounds(40, 40, 100, 100);
    form->SetClientWidth(clientW);
    form->SetClientHeight(clientH);
    form->Show();
    PumpPending();
    return form;
}

inline COLORREF PixelOf(HBITMAP bmp, int x, int y) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

}  // namespace ext_test

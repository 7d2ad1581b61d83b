/*
 * Nests redraw holds per window by counting them in a window property. The first hold turns
 * drawing off with WM_SETREDRAW, and inner ones only raise the count. The last release removes the
 * property, turns drawing on and redraws.
 */
#include "Redrawhold.h"

namespace {

// The number of holds on a window, kept with the window: holds nest.
const char kHoldCount[] = "QuorcopyRedrawHolds";

}  // namespace

TRedrawHold::TRedrawHold(TControl* control) {
    const HWND window = control ? control->HandleOrNull() : nullptr;
    const auto holds = reinterpret_cast<UINT_PTR>(window ? GetPropA(window, kHoldCount) : nullptr);
    if (!window || (holds == 0 && !(GetWindowLongPtrA(window, GWL_STYLE) & WS_VISIBLE))) return;
    // When the count cannot be stored, window_ stays null and the destructor releases nothing.
    if (!SetPropA(window, kHoldCount, reinterpret_cast<HANDLE>(holds + 1))) return;
    window_ = window;
    if (holds == 0) SendMessageA(window_, WM_SETREDRAW, FALSE, 0);
}

TRedrawHold::~TRedrawHold() {
    if (!window_ || !IsWindow(window_)) return;
    const auto holds = reinterpret_cast<UINT_PTR>(GetPropA(window_, kHoldCount));
    if (holds > 1) {
        SetPropA(window_, kHoldCount, reinterpret_cast<HANDLE>(holds - 1));
        return;
    }
    RemovePropA(window_, kHoldCount);
    SendMessageA(window_, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

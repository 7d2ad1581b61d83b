/*
 * Reports exceptions that escape window procedures to the application's exception box, and makes
 * hidden windows that carry an object pointer in GWLP_USERDATA for their procedure to read back.
 */
#include "WindowProcs.h"

#include "Forms.h"

void ReportCurrentException() noexcept {
    try {
        try {
            // Rethrowing the active exception lets the handlers below tell a standard exception
            // from any other kind.
            throw;
        } catch (const std::exception& e) {
            if (Application) Application->HandleException(e);
        } catch (...) {
            if (Application) Application->HandleException(Exception("Unexpected error in a window procedure"));
        }
    } catch (...) {
        // The exception box failed in turn: nothing more can be told, and nothing may unwind further.
    }
}

HWND CreateHiddenWindow(const char* className, WNDPROC procedure, void* object, bool messageOnly, const char* failure) {
    HINSTANCE inst = GetModuleHandleA(nullptr);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    // A class already registered keeps its first procedure; later calls with the same name reuse
    // it.
    if (!GetClassInfoExA(inst, className, &wc)) {
        wc = WNDCLASSEXA{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = procedure;
        wc.hInstance = inst;
        wc.lpszClassName = className;
        RegisterClassExA(&wc);
    }
    HWND wnd = messageOnly ? CreateWindowExA(0, className, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, inst, nullptr)
                           : CreateWindowExA(WS_EX_TOOLWINDOW, className, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                             inst, nullptr);
    if (!wnd && failure) throw Exception(failure);
    // Set only after creation, so messages sent during CreateWindowExA find no object;
    // TrayWindowProc passes those to DefWindowProcA.
    if (wnd && object) SetWindowLongPtrA(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    return wnd;
}

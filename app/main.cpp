// Entry of quorcopy.exe: one instance per desktop. A second start hands its argument to the running
// main window and ends; the first one runs the application.
#include "Mainfrm.h"

#include <windows.h>

#include <string>

namespace {

// The word a start without an argument sends: the running window only shows itself.
const char kShowWord[] = "showquorcopywin";
// The data identifier of the hand-over message; the receiver takes no other.
constexpr ULONG_PTR kHandOverId = 12;

void HandOver(HWND running) {
    std::string text = ParamStr(1);
    std::string full;
    // A relative path names something in this start's current folder, not in the running instance's.
    if (text.empty())
        text = kShowWord;
    else if (FullPathOf(text, full))
        text = full;
    COPYDATASTRUCT data{};
    data.dwData = kHandOverId;
    data.cbData = static_cast<DWORD>(text.size());
    data.lpData = &text[0];
    SendMessageA(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    SetForegroundWindow(running);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // The class is the identity of a running instance; hidden windows (in the tray) count.
    if (HWND running = FindWindowA("TQuorCopyPasteWin", nullptr)) {
        HandOver(running);
        return 0;
    }
    try {
        if (!Application) new TApplication();
        Application->Initialize();
        Application->SetTitle("Vandle");
        Application->CreateForm(QuorCopyPasteWin);
        Application->Run();
        // Frees the main window while its handlers still run: it leaves the clipboard viewer chain
        // and takes its notification-area icon away.
        delete Application;
    } catch (const Exception& e) {
        if (Application) Application->ShowException(e);
    } catch (...) {
        if (Application) Application->ShowException(Exception(""));
    }
    return 0;
}

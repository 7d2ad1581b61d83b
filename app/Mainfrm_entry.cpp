// The main window's message map and the receiver of the single-instance hand-over.
#include "Mainfrm.h"

#include <cstring>
#include <string>

namespace {

// The word a start without an argument sends: show the window, change nothing.
const char kShowWord[] = "showquorcopywin";
// Only our own sender's messages are taken: its data identifier, and no more text than a path
// (or a word) can sensibly be.
constexpr ULONG_PTR kHandOverId = 12;
constexpr DWORD kHandOverMaxBytes = 32767;

void PlaceTopMost(HWND window) { SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// Top-most with no window above it but its own (a window it owns always lies above it), hidden
// windows included.
bool FirstOnTop(HWND window) {
    if (!(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST)) return false;
    for (HWND above = GetWindow(window, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV))
        if (GetAncestor(above, GA_ROOTOWNER) != window) return false;
    return true;
}

}  // namespace

void TQuorCopyPasteWin::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case WM_COPYDATA:
            WMCopyData(Message);
            return;
        case WM_DROPFILES:
            WMDropFiles(Message);
            return;
        default:
            TForm::Dispatch(Message);
            return;
    }
}

void TQuorCopyPasteWin::WMCopyData(TMessage& Message) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(Message.LParam);
    if (!data || data->dwData != kHandOverId || data->cbData > kHandOverMaxBytes || (data->cbData > 0 && !data->lpData))
        return;  // not a hand-over of ours: left alone

    // The sender's memory is valid only during this message: copy at most cbData bytes. The text
    // ends at its first zero byte, should a sender count its terminating zero (or more).
    std::string text(static_cast<const char*>(data->lpData), data->cbData);
    text.resize(std::strlen(text.c_str()));
    const bool offer = text != kShowWord && !RunIsActive();

    // The folder the text names is listed from now on, ahead of the search that taking it will ask
    // for: the listing runs while the window comes forward and opens the destination section.
    std::string source;
    if (offer && FullPathOf(text, source) && source.size() < MAX_PATH) {
        if (source.back() == '\\') source.pop_back();  // as the source list holds it
        ListAheadForSearch(source);
    }

    try {
        TrayIcon1->SetVisible(true);
    } catch (const std::exception&) {
        // The icon is a convenience; the hand-over goes on without it.
    }

    // The window comes forward before the text is taken: the destination section then opens with a
    // layout that leaves the whole window to be drawn, and a placement of the window made after that
    // would have the system erase all of it at once (and the paint that follows draw it again).
    ComeForwardOnTop();

    // A run takes no new sources: the text is dropped and only the window comes forward.
    if (offer) {
        const int index = OfferIncomingPath(text);
        if (index < 0) {
            FSearchAhead.reset();  // no search follows
            pExists->SetVisible(true);
        } else {
            BitBtn1Click(BitBtn1);
        }
    }
}

void TQuorCopyPasteWin::ComeForwardOnTop() {
    // Placing a window costs milliseconds here even when it changes nothing, so each step is taken
    // only when the window is not so already. The first placement leaves it above every window; the
    // last one puts it back there, should showing it have placed it otherwise.
    HWND self = Handle();
    if (!FirstOnTop(self)) PlaceTopMost(self);
    if (GetForegroundWindow() != self) SetForegroundWindow(self);
    if (!FirstOnTop(self)) BringWindowToTop(self);
    Show();
    if (!FirstOnTop(self)) PlaceTopMost(self);
}

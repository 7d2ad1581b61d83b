// Clipboard monitoring: the main window is a clipboard viewer for the whole life of its window. A list
// of files and folders copied or cut in Explorer is captured in the window procedure and applied by
// SysClipTimer once no run and no search is active: it becomes the source list for a Copy.
#include "Mainfrm.h"

#include "Handles.h"
#include "Walkutil.h"

#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A path is read into a buffer of this many characters, its terminating zero included.
constexpr size_t kPathBuffer = 260;

// The paths of a dropped-file list as the clipboard holds it (a DROPFILES header, then the names,
// each ending with a zero, and an empty name), in their order. False when the block holds no such
// list, or no name can be read from it: such a block leaves the sources as they are. The block
// comes from another program: nothing is read outside it or inside its header, a name that runs to
// its end is not taken, and a name that does not fit the path buffer, or that the system's code page
// cannot spell, is passed over rather than shortened or bent into the name of another file.
bool ReadFileList(const BYTE* data, SIZE_T size, std::vector<std::string>& paths) {
    paths.clear();
    if (!data || size < sizeof(DROPFILES)) return false;
    DROPFILES header;
    std::memcpy(&header, data, sizeof header);
    if (header.pFiles < sizeof(DROPFILES) || header.pFiles > size) return false;

    size_t names = 0;  // read whole, taken or not

    size_t at = header.pFiles;
    if (header.fWide) {
        for (;;) {
            std::wstring name;
            bool ended = false;
            while (at + sizeof(WCHAR) <= size) {
                WCHAR c;
                std::memcpy(&c, data + at, sizeof c);
                at += sizeof c;
                if (c == L'\0') {
                    ended = true;
                    break;
                }
                name.push_back(c);
            }
            if (!ended || name.empty()) break;
            ++names;
            std::string path;
            if (NarrowExactly(name, path) && path.size() < kPathBuffer) paths.push_back(path);
        }
    } else {
        for (;;) {
            const char* start = reinterpret_cast<const char*>(data + at);
            const void* zero = std::memchr(start, '\0', size - at);
            if (!zero) break;
            const size_t len = static_cast<size_t>(static_cast<const char*>(zero) - start);
            if (len == 0) break;
            ++names;
            if (len < kPathBuffer) paths.emplace_back(start, len);
            at += len + 1;
        }
    }
    return names > 0;
}

}  // namespace

void TQuorCopyPasteWin::WndProc(TMessage& Message) {
    TForm::WndProc(Message);
    switch (Message.Msg) {
        case WM_CREATE:
            // The system sends the new viewer its first notice from inside this call.
            FNextClipViewer = SetClipboardViewer(HandleOrNull());
            break;
        case WM_DESTROY:
            ChangeClipboardChain(HandleOrNull(), FNextClipViewer);
            FNextClipViewer = nullptr;
            break;
        case WM_CHANGECBCHAIN: {
            const HWND leaving = reinterpret_cast<HWND>(Message.WParam);
            if (leaving == FNextClipViewer)
                FNextClipViewer = reinterpret_cast<HWND>(Message.LParam);
            else if (FNextClipViewer)
                SendMessageA(FNextClipViewer, WM_CHANGECBCHAIN, Message.WParam, Message.LParam);
            break;
        }
        case WM_DRAWCLIPBOARD:
            ClipboardChanged(Message);
            break;
        default:
            break;
    }
}

void TQuorCopyPasteWin::ClipboardChanged(TMessage& Message) {
    if (FNextClipViewer) SendMessageA(FNextClipViewer, WM_DRAWCLIPBOARD, Message.WParam, Message.LParam);

    // Every change puts the notification-area icon back, should the system have lost it.
    try {
        TrayIcon1->SetVisible(true);
    } catch (const std::exception&) {
        // An icon that is there already is refused; either way nothing is to be done.
    }

    if (RunIsActive() || !cbMonitorClipboard->Checked()) return;

    TClipboardOpen clipboard;
    if (!clipboard) return;  // another program holds it: this change is not taken
    const HANDLE list = GetClipboardData(CF_HDROP);
    if (!list) return;
    std::vector<std::string> paths;
    {
        TGlobalLock memory(static_cast<HGLOBAL>(list));
        const auto* data = static_cast<const BYTE*>(memory.Data());
        if (!data || !ReadFileList(data, memory.Size(), paths)) return;
    }
    FClipFiles->Clear();
    for (const std::string& path : paths) FClipFiles->Add(path);
    FStopSearch = true;  // a running search stops at its next test
    SysClipTimer->SetEnabled(true);
}

void TQuorCopyPasteWin::SysClipTimerTimer(TObject*) {
    // The list waits while a run is active or a search runs.
    if (RunIsActive() || SearchRuns()) return;

    // A single copied file is not taken; a single folder is.
    if (FClipFiles->Count() == 1 && FileExists((*FClipFiles)[0])) {
        SysClipTimer->SetEnabled(false);
        return;
    }
    SysClipTimer->SetEnabled(false);

    rbCopyClick(rbCopy);  // copy and cut in Explorer are not told apart
    sourceList->ClearItems();
    // A copy: a capture while the sources are added must not change the list being walked.
    const std::vector<std::string> paths(FClipFiles->begin(), FClipFiles->end());
    for (const std::string& path : paths) OfferIncomingPath(path);  // refused paths are passed over

    Hide();
    Show();
    if (Application) {
        Application->Restore();
        Application->RestoreTopMosts();
        Application->BringToFront();
    }

    BitBtn1Click(BitBtn1);  // the search starts and the destination section opens

    // Above every other window, and it stays there.
    ComeForwardOnTop();
}

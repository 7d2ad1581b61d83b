// The two folder trees of the main window. Each is the shell's browse-for-folder dialog, opened by a
// step timer: the first tick opens the dialog, whose call returns only when the dialog ends, and the
// later ticks arrive inside the dialog's own message loop and finish the embedding. The dialog's tree
// view is moved into its host panel (Panel3, Panel8) and the rest of the dialog is parked in the
// hidden Panel14. A choice in the destination tree becomes the destination path, one in the source
// tree fills the source field.
#include "Mainfrm.h"

#include "WindowProcs.h"

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

HWND DestBrowseDialog = nullptr, SourceBrowseDialog = nullptr, DestTreeView = nullptr, SourceTreeView = nullptr;
int DestBrowseStep = -1, SourceBrowseStep = -1;

// One side of the trees: its step counter and timer, its host panel and the windows it remembers.
struct TQuorCopyPasteWin::BrowseSide {
    int& step;
    TTimer* timer;
    TPanel* host;
    HWND& dialog;
    HWND& tree;
    void (TQuorCopyPasteWin::*open)();
};

// One call of the shell's browse dialog, on the stack of the opening operation while the call runs:
// the dialog's callback gets it as its data. It carries the window (with the window's life token, for
// a call that outlives the window) and what the select requests need of the dialog.
struct TQuorCopyPasteWin::BrowseCall {
    TQuorCopyPasteWin* window;
    std::shared_ptr<bool> alive;
    HWND dialog = nullptr;          // from BFFM_INITIALIZED on
    HWND tree = nullptr;            // the tree view found in it then, if any
    unsigned selectionReports = 0;  // a select request looks at this count to see whether the tree moved
    bool quietSelection = false;    // while set, the tree's selection reports write nothing

    // The window, while it lives.
    TQuorCopyPasteWin* Window() const { return *alive ? window : nullptr; }
};

namespace {

// Messages of the browse dialog.
constexpr UINT kEnableOk = BFFM_ENABLEOK;           // 0x465
constexpr UINT kSetSelection = BFFM_SETSELECTIONA;  // 0x466
// Caption, system menu, sizing frame, minimise and maximise boxes off.
constexpr LONG kEmbeddedStyleMask = static_cast<LONG>(0xFF30FFFF);
constexpr UINT kDestinationFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX;          // 0x50
constexpr UINT kSourceFlags = BIF_BROWSEINCLUDEFILES | BIF_RETURNONLYFSDIRS;  // 0x4001

using BrowseCall = TQuorCopyPasteWin::BrowseCall;

// Every browse call that has not returned yet, in the order they began (the calls nest, so they
// return newest first). The select requests and the close of the trees find a dialog's call here.
std::vector<BrowseCall*> OpenCalls;

// Keeps a call among the open ones while the shell's call runs. Once it has returned, its dialog is
// gone; a tree view of it that still lies in a host panel goes too (it would report to nobody), and
// the slots that named them are cleared.
class OpenCallScope {
public:
    OpenCallScope(BrowseCall& call, HWND& dialogSlot, HWND& treeSlot)
        : call_(call), dialogSlot_(dialogSlot), treeSlot_(treeSlot) {
        OpenCalls.push_back(&call_);
    }
    ~OpenCallScope() {
        OpenCalls.erase(std::remove(OpenCalls.begin(), OpenCalls.end(), &call_), OpenCalls.end());
        if (call_.tree && IsWindow(call_.tree)) DestroyWindow(call_.tree);
        if (call_.dialog && dialogSlot_ == call_.dialog) dialogSlot_ = nullptr;
        if (call_.tree && treeSlot_ == call_.tree) treeSlot_ = nullptr;
    }
    OpenCallScope(const OpenCallScope&) = delete;
    OpenCallScope& operator=(const OpenCallScope&) = delete;

private:
    BrowseCall& call_;
    HWND& dialogSlot_;
    HWND& treeSlot_;
};

// The open call whose dialog this is, or none.
BrowseCall* CallOfDialog(HWND dialog) {
    if (!dialog) return nullptr;
    for (BrowseCall* call : OpenCalls)
        if (call->dialog == dialog) return call;
    return nullptr;
}

bool IsTreeView(HWND window) {
    char name[32] = "";
    GetClassNameA(window, name, sizeof name);
    return std::strcmp(name, "SysTreeView32") == 0;
}

std::string PathOfItem(LPCITEMIDLIST item) {
    char buf[MAX_PATH] = "";
    if (!item || !SHGetPathFromIDListA(item, buf)) buf[0] = '\0';
    return buf;
}

// The placement at the end of every step: the tree fills its panel, above its siblings.
void PlaceTreeView(HWND tree, TPanel* host) {
    if (tree) SetWindowPos(tree, HWND_TOP, 0, 0, host->Width(), host->Height(), 0);
}

// BFFM_INITIALIZED: the dialog is remembered, moved out of sight, stripped of its two buttons, and
// its tree view (or, without one, the whole dialog) goes into the host panel.
void EmbedDialog(BrowseCall& call, HWND dialog, HWND& dialogSlot, HWND& treeSlot, TPanel* host, TPanel* park) {
    dialogSlot = dialog;
    call.dialog = dialog;
    RECT r{};
    GetWindowRect(dialog, &r);
    MoveWindow(dialog, -5, -30, r.right - r.left, r.bottom - r.top, FALSE);
    HWND ok = GetDlgItem(dialog, IDOK);
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    if (ok) ShowWindow(ok, SW_HIDE);
    if (cancel) ShowWindow(cancel, SW_HIDE);
    if (ok) EnableWindow(ok, FALSE);
    if (cancel) EnableWindow(cancel, FALSE);

    HWND found = FindTreeViewChild(dialog);
    if (found) treeSlot = found;
    call.tree = found;
    if (treeSlot) {
        SetParent(treeSlot, host->Handle());
        SetParent(dialog, park->Handle());
    } else {
        SetParent(dialog, host->Handle());
    }
}

// Selects a path on a drive in the tree by its names, level by level from the drive's item, which
// the dialog itself finds. Only the selection of the path's own item is reported; when the path is
// not in the tree, or was selected already, the selection goes back to where it was. True when the
// path is selected.
bool SelectByNames(BrowseCall& call, const std::string& path) {
    const HWND dialog = call.dialog, tree = call.tree;
    const std::string full = ExcludeTrailingBackslash(path);
    if (full.size() < 2 || full[1] != ':' || (full.size() > 2 && full[2] != '\\')) return false;
    if (!FileExists(full) && !DirectoryExists(full)) return false;

    HTREEITEM item = nullptr;
    HTREEITEM before = TreeView_GetSelection(tree);
    {
        FlagScope quiet(call.quietSelection);
        const std::string drive = full.substr(0, 2) + "\\";
        SendMessageA(dialog, kSetSelection, TRUE, reinterpret_cast<LPARAM>(drive.c_str()));
        item = TreeView_GetSelection(tree);
        const std::string mark = "(" + UpperCase(full.substr(0, 2)) + ")";
        if (!item || UpperCase(TreeItemText(tree, item)).find(mark) == std::string::npos) item = nullptr;

        size_t start = 3;
        while (item && start < full.size()) {
            size_t end = full.find('\\', start);
            if (end == std::string::npos) end = full.size();
            const std::string name = full.substr(start, end - start);
            start = end + 1;
            if (name.empty()) continue;
            TreeView_Expand(tree, item, TVE_EXPAND);
            HTREEITEM child = TreeView_GetChild(tree, item);
            while (child && !AnsiSameText(TreeItemText(tree, child), name))
                child = TreeView_GetNextSibling(tree, child);
            item = child;
        }
        // Not found, or selected already: the selection goes back, and nothing has moved.
        if (!item || item == before) {
            if (before) TreeView_SelectItem(tree, before);
            return item != nullptr;
        }
    }
    TreeView_SelectItem(tree, item);
    TreeView_EnsureVisible(tree, item);
    return true;
}

// One call of the shell's browse dialog with these flags and callback, `call` being the callback's data;
// the item chosen, or none. It returns when the dialog ends.
LPITEMIDLIST BrowseForFolder(BrowseCall& call, UINT flags, BFFCALLBACK callback, HWND& dialogSlot, HWND& treeSlot) {
    BROWSEINFOA info{};
    info.hwndOwner = nullptr;  // the main window stays usable while the dialog's loop runs
    info.pidlRoot = nullptr;
    info.pszDisplayName = nullptr;
    info.lpszTitle = ".";
    info.ulFlags = flags;
    info.lpfn = callback;
    info.lParam = reinterpret_cast<LPARAM>(&call);

    OpenCallScope open(call, dialogSlot, treeSlot);
    const HRESULT ole = OleInitialize(nullptr);
    LPITEMIDLIST item = SHBrowseForFolderA(&info);
    if (SUCCEEDED(ole)) OleUninitialize();
    return item;
}

}  // namespace

void SendSelectRequest(HWND dialog, const std::string& path) {
    if (!dialog) return;
    BrowseCall* call = CallOfDialog(dialog);
    const unsigned reports = call ? call->selectionReports : 0;
    SendMessageA(dialog, kSetSelection, TRUE, reinterpret_cast<LPARAM>(path.c_str()));
    // The call may have ended meanwhile (the dialog's messages run): it is looked up again.
    call = CallOfDialog(dialog);
    if (!call || call->selectionReports != reports) return;
    // The shell's dialog matches the path's items against those it has listed, access times
    // included, so a folder read since it was listed is not found. Such a path is then found in the
    // dialog's tree by its names.
    if (call->tree) SelectByNames(*call, path);
}

HWND FindTreeViewChild(HWND parent) {
    HWND result = nullptr;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsTreeView(child)) {
            result = child;
            break;
        }
        if (HWND inner = FindTreeViewChild(child)) result = inner;
    }
    return result;
}

void CloseBrowseDialogs() {
    // No step may open a dialog again once the trees are closing.
    for (BrowseCall* call : OpenCalls)
        if (TQuorCopyPasteWin* w = call->Window()) {
            w->Timer1->SetEnabled(false);
            w->Timer2->SetEnabled(false);
        }
    std::vector<HWND> order{DestBrowseDialog, SourceBrowseDialog};
    for (auto it = OpenCalls.rbegin(); it != OpenCalls.rend(); ++it) order.push_back((*it)->dialog);
    std::vector<HWND> closed;
    for (HWND dialog : order) {
        if (!dialog || !IsWindow(dialog)) continue;
        bool seen = false;
        for (HWND c : closed) seen = seen || c == dialog;
        if (seen) continue;
        closed.push_back(dialog);
        // The tree view goes back into its dialog, so that it ends with it.
        for (const BrowseCall* open : OpenCalls)
            if (open->dialog == dialog && open->tree && IsWindow(open->tree) && GetParent(open->tree) != dialog) {
                ShowWindow(open->tree, SW_HIDE);
                SetParent(open->tree, dialog);
            }
        SendMessageA(dialog, WM_CLOSE, 0, 0);
    }
}

// ---- Step timers ----

void TQuorCopyPasteWin::Timer1Timer(TObject*) {
    RunBrowseStep(
        {DestBrowseStep, Timer1, Panel3, DestBrowseDialog, DestTreeView, &TQuorCopyPasteWin::OpenDestinationBrowser});
}

void TQuorCopyPasteWin::Timer2Timer(TObject*) {
    RunBrowseStep(
        {SourceBrowseStep, Timer2, Panel8, SourceBrowseDialog, SourceTreeView, &TQuorCopyPasteWin::OpenSourceBrowser});
}

void TQuorCopyPasteWin::RunBrowseStep(const BrowseSide& side) {
    const int step = ++side.step;
    if (step == 0) {
        // Returns when the dialog ends; the later steps run meanwhile, from inside its loop.
        const std::shared_ptr<bool> alive = FTreesLife.alive;
        (this->*side.open)();
        if (!*alive) return;  // the window went while the dialog was open
    } else if (step == 1) {
        if (!FBrowseStartPath.empty()) SendSelectRequest(side.dialog, FBrowseStartPath);
    } else if (step == 2) {
        if (side.dialog) {
            SendMessageA(side.dialog, kEnableOk, 0, 0);
            SetWindowLongA(side.dialog, GWL_STYLE, GetWindowLongA(side.dialog, GWL_STYLE) & kEmbeddedStyleMask);
            MoveWindow(side.dialog, 0, 0, side.host->Width(), side.host->Height(), TRUE);
        }
    } else {
        side.timer->SetEnabled(false);
        // A restart covers the earlier tree: when that one had the focus, the new one takes it.
        const HWND focus = GetFocus();
        if (side.tree && focus && focus != side.tree && GetParent(focus) == side.host->Handle() && IsTreeView(focus))
            ::SetFocus(side.tree);
    }
    PlaceTreeView(side.tree, side.host);
}

// ---- Opening operations ----

void TQuorCopyPasteWin::OpenDestinationBrowser() {
    BrowseCall call{this, FTreesLife.alive};
    LPITEMIDLIST item =
        BrowseForFolder(call, kDestinationFlags, DestinationBrowseCallback, DestBrowseDialog, DestTreeView);
    if (item) {
        if (*call.alive) {
            FDestPath = PathOfItem(item);
            SetDestText(FDestPath);
        }
        CoTaskMemFree(item);
    }
}

void TQuorCopyPasteWin::OpenSourceBrowser() {
    BrowseCall call{this, FTreesLife.alive};
    LPITEMIDLIST item = BrowseForFolder(call, kSourceFlags, SourceBrowseCallback, SourceBrowseDialog, SourceTreeView);
    if (item) CoTaskMemFree(item);
}

// ---- Dialog callbacks ----

int CALLBACK TQuorCopyPasteWin::DestinationBrowseCallback(HWND dialog, UINT msg, LPARAM lParam, LPARAM data) {
    auto* call = reinterpret_cast<BrowseCall*>(data);
    TQuorCopyPasteWin* w = call ? call->Window() : nullptr;
    if (!w) return 1;
    CallGuarded([&] {
        if (msg == BFFM_INITIALIZED) {
            EmbedDialog(*call, dialog, DestBrowseDialog, DestTreeView, w->Panel3, w->Panel14);
        } else if (msg == BFFM_SELCHANGED) {
            ++call->selectionReports;
            // Nothing is written while a select request finds its way, nor while the window goes.
            if (call->quietSelection || !w->cbPath->HandleAllocated()) return;
            w->FDestPath = PathOfItem(reinterpret_cast<LPCITEMIDLIST>(lParam));
            // While the user types into the field, the tree follows the text and leaves it alone.
            if (!w->DestTextHasFocus()) w->SetDestText(w->FDestPath);
        }
    });
    return 1;
}

int CALLBACK TQuorCopyPasteWin::SourceBrowseCallback(HWND dialog, UINT msg, LPARAM lParam, LPARAM data) {
    auto* call = reinterpret_cast<BrowseCall*>(data);
    TQuorCopyPasteWin* w = call ? call->Window() : nullptr;
    if (!w) return 1;
    CallGuarded([&] {
        if (msg == BFFM_INITIALIZED) {
            EmbedDialog(*call, dialog, SourceBrowseDialog, SourceTreeView, w->Panel8, w->Panel14);
        } else if (msg == BFFM_SELCHANGED) {
            ++call->selectionReports;
            if (call->quietSelection || !w->sourceEdit->HandleAllocated()) return;
            const std::string path = PathOfItem(reinterpret_cast<LPCITEMIDLIST>(lParam));
            w->sourceEdit->SetText(path);
            w->sourceEdit->SetHint(path);
            w->sourceEdit->SetEnabled(true);
        }
    });
    return 1;
}

// ---- Handlers ----

void TQuorCopyPasteWin::SetDestText(const std::string& text) {
    FlagScope writing(FWritingDestText);
    cbPath->SetText(text);
}

bool TQuorCopyPasteWin::DestTextHasFocus() const {
    const HWND field = cbPath->HandleOrNull();
    const HWND focus = GetFocus();
    return field && focus && (focus == field || IsChild(field, focus));
}

void TQuorCopyPasteWin::SelectNewDestFolder(const std::string& path) {
    if (!DestBrowseDialog) return;  // no tree yet: it opens at the destination later
    SendSelectRequest(DestBrowseDialog, path);
    // The tree takes the focus, not the dialog it came from, which lies hidden in Panel14.
    ::SetFocus(DestTreeView ? DestTreeView : DestBrowseDialog);
    // The shell's tree lists a folder's children once, when it first opens it, and may not learn of
    // a folder made since; when the request found nothing, a fresh tree opens at the new folder.
    if (!AnsiSameText(ExcludeTrailingBackslash(FDestPath), ExcludeTrailingBackslash(path))) {
        FBrowseStartPath = path;
        DestBrowseStep = -1;
        Timer1->SetEnabled(true);
    }
}

void TQuorCopyPasteWin::cbPathChange(TObject*) {
    if (FWritingDestText) return;  // written from code: the tree is where it should be
    SendSelectRequest(DestBrowseDialog, cbPath->Text());
}

void TQuorCopyPasteWin::BitBtn3Click(TObject*) {
    FBrowseStartPath = FDestPath;
    DestBrowseStep = -1;
    Timer1->SetEnabled(true);
}

void TQuorCopyPasteWin::BitBtn6Click(TObject*) {
    FBrowseStartPath = FDestPath;
    SourceBrowseStep = -1;
    Timer2->SetEnabled(true);
}

void TQuorCopyPasteWin::Splitter1Moved(TObject*) { PlaceTreeView(SourceTreeView, Panel8); }

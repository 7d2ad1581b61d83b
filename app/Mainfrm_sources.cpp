// The source list: the one way in for every source path, the buttons and key that change the list,
// dropped files, and the follow-up after the sources change.
#include "Mainfrm.h"

#include "Handles.h"
#include "Redrawhold.h"
#include "Walkutil.h"

#include <shellapi.h>
#include <shlobj.h>

#include <string>
#include <vector>

namespace {

const char kEditNotice[] = "Parent folder has already existed in the list.";
const char kRemoveQuestion[] = "Are you sure to remove the selected copy items from copy-list?";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A dropped list, handed back to the system however the handler ends.
struct DropTraits {
    using Value = HDROP;
    static Value Invalid() { return nullptr; }
    static bool Valid(Value drop) { return drop != nullptr; }
    static bool Close(Value drop) {
        DragFinish(drop);
        return true;
    }
};
using DropGuard = THandle<DropTraits>;

}  // namespace

bool FullPathOf(const std::string& path, std::string& full) {
    full.clear();
    if (path.empty()) return false;
    std::string buffer(MAX_PATH, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD n = GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), &buffer[0], nullptr);
        if (n == 0) return false;
        if (n < buffer.size()) {
            full.assign(buffer.data(), n);
            return true;
        }
        buffer.assign(static_cast<size_t>(n) + 1, '\0');  // n is the size it needs
    }
    return false;
}

int TQuorCopyPasteWin::OfferIncomingPath(const std::string& path) {
    // Resolved here, a relative word names what its sender meant, and never a source without a name
    // ("." or ".." as the last part); the text must fit the path buffer whole.
    std::string full;
    if (!FullPathOf(path, full) || full.size() >= MAX_PATH) return -1;
    return AddSource(full);
}

int TQuorCopyPasteWin::AddSource(const std::string& path) {
    if (!FileExists(path) && !DirectoryExists(path)) return -1;
    bbBegin->SetEnabled(true);

    std::string source = path;
    if (!source.empty() && source.back() == '\\') source.pop_back();
    const std::string sourceAsFolder = source + "\\";

    // The number of entries is read anew at every step: deletions shorten the walk.
    for (int i = 0; i < sourceList->ItemCount();) {
        const std::string entry = sourceList->Item(i);
        if (Contains(entry, sourceAsFolder)) {
            sourceList->DeleteItem(i);  // lies inside the new path
            continue;
        }
        if (entry == source || (DirectoryExists(entry) && Contains(source, entry + "\\"))) return -1;
        ++i;
    }
    sourceList->AddItem(source);
    return sourceList->ItemCount() - 1;
}

void TQuorCopyPasteWin::BitBtn1Click(TObject*) {
    SearchTimer->SetEnabled(true);
    // The search's first tick would end the section's fold animation at once and hide the frame
    // round it: the section is left so now, under one hold, and drawn once as the search finds it,
    // rather than once as the animation starts and again as the search starts. (Hiding the frame
    // outside a hold costs milliseconds a strip.)
    const TRedrawHold hold(ScrollBox2);
    CopyCutLabelClick(ToLabel);
    FinishFoldAnimation();
    DrawSectionFrame(nullptr);
}

void TQuorCopyPasteWin::sourceButtonAddClick(TObject*) {
    const std::string path = sourceEdit->Text();
    if (path.empty() || !sourceEdit->Enabled()) return;
    const int index = AddSource(path);
    if (index < 0) {
        sourceEdit->SetText(kEditNotice);
        sourceEdit->SetEnabled(false);
    } else {
        sourceList->ClearSelection();
        sourceList->SetSelected(index, true);
        SearchTimer->SetEnabled(true);
    }
    RefreshSectionTitles(SourceLabel->Tag);
}

void TQuorCopyPasteWin::sourceButtonRemoveClick(TObject*) {
    bool anySelected = false;
    for (int i = 0; i < sourceList->ItemCount() && !anySelected; ++i) anySelected = sourceList->Selected(i);
    if (!anySelected) return;
    if (ShowMessageBox(Handle(), kRemoveQuestion, "Delete", MB_YESNO) != IDYES) return;

    // The selection is read after the answer: the list may have changed while the question was up.
    for (int i = sourceList->ItemCount() - 1; i >= 0; --i)
        if (sourceList->Selected(i)) sourceList->DeleteItem(i);
    RefreshSectionTitles(SourceLabel->Tag);
    SearchTimer->SetEnabled(true);
    if (!sourceEdit->Enabled()) {
        sourceEdit->SetText(sourceEdit->Hint());  // the path last chosen in the source tree
        sourceEdit->SetEnabled(true);
    }
}

void TQuorCopyPasteWin::sourceListKeyUp(TObject* Sender, WORD& Key, TShiftState) {
    if (Key == VK_DELETE) sourceButtonRemoveClick(Sender);
}

void TQuorCopyPasteWin::sourceListClick(TObject*) {
    const int index = sourceList->ItemIndex();
    if (index < 0) return;
    const std::string path = sourceList->Item(index);
    // The source tree shows the entry and reports it back into sourceEdit; before the tree exists
    // the request reaches nobody.
    SendSelectRequest(SourceBrowseDialog, path);
}

void TQuorCopyPasteWin::pExistsClick(TObject*) { pExists->SetVisible(false); }

void TQuorCopyPasteWin::WMDropFiles(TMessage& Message) {
    HDROP drop = reinterpret_cast<HDROP>(Message.WParam);
    DropGuard guard(drop);
    SetForegroundWindow(Handle());
    if (RunIsActive()) return;  // a run takes no new sources

    // The names are read in UTF-16: the 8-bit call gives a look-alike for a character the code page
    // lacks ("O.txt" for "\u03A9.txt"), which names another file. Such a name is refused, with the
    // notice.
    bool unspellable = false;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        if (length == 0) continue;
        std::wstring wide(static_cast<size_t>(length) + 1, L'\0');
        if (DragQueryFileW(drop, i, &wide[0], length + 1) != length) continue;
        wide.resize(length);
        std::string path;
        if (!NarrowExactly(wide, path)) {
            unspellable = true;
            continue;
        }
        // A path that does not fit the buffer is refused whole: a cut one could name another item.
        if (path.size() >= MAX_PATH) continue;
        OfferIncomingPath(path);
    }
    if (unspellable) pExists->SetVisible(true);
    BitBtn1Click(BitBtn1);
}

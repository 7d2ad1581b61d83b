// One file of a run: Move to trash, Delete, Crush, Copy or Cut, with the file-exists question, the
// counters, the failure sentences of the log and the file's own progress.
#include "Mainfrm.h"

#include "Copyroutine.h"
#include "Existsform.h"
#include "Filehandle.h"
#include "Filetests.h"
#include "Stampname.h"
#include "Walkutil.h"

#include <mmsystem.h>
#include <shellapi.h>

#include <cstring>

std::function<void(const std::string& path, int64_t offset, DWORD length)> CrushWriteHook;

namespace {

constexpr DWORD kArchiveOnly = FILE_ATTRIBUTE_ARCHIVE;
constexpr int kCrushBlock = 256;
constexpr int kLastCrushName = 99998;
constexpr size_t kRecycleRequestSize = 256;  // the path and two closing zero bytes
// The progress routine lets the window handle its messages at most this often: often enough for
// "Pause" and "Cancel" to act at once, rarely enough to cost nothing next to the copy.
constexpr DWORD kPumpIntervalMs = 30;

// Undoes a copy that "Pause" stopped and "Cancel" then ended: the copy is taken up again and cancelled
// at once, which removes the partial destination as a cancel during the copy does, and forgets the
// point it would have resumed from.
DWORD CALLBACK CancelAtOnce(LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD, HANDLE, HANDLE,
                            LPVOID) {
    return PROGRESS_CANCEL;
}

// Milliseconds since the run started, on the 32-bit clock (a wrap of the tick counter is harmless);
// 0 is taken as 1.
int64_t ElapsedSince(uint64_t startTick) {
    const DWORD elapsed = timeGetTime() - static_cast<DWORD>(startTick);
    return elapsed == 0 ? 1 : static_cast<int64_t>(elapsed);
}

// The state of a file whose information is read already.
FileState StateOf(const BY_HANDLE_FILE_INFORMATION& info) {
    FileState state;
    state.volume = info.dwVolumeSerialNumber;
    state.indexHigh = info.nFileIndexHigh;
    state.indexLow = info.nFileIndexLow;
    state.size = (static_cast<int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    state.lastWrite = info.ftLastWriteTime;
    state.links = info.nNumberOfLinks;
    state.attributes = info.dwFileAttributes;
    return state;
}

// Whether a complete copy of the file in state `copied` still lies at `dst`: a file of its size.
bool CopyStands(const std::string& dst, const FileState& copied) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    return GetFileAttributesExA(dst.c_str(), GetFileExInfoStandard, &data) &&
           !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
           MakeInt64(data.nFileSizeHigh, data.nFileSizeLow) == copied.size;
}

DiskIdentity IdentityOf(const FileState& state) {
    DiskIdentity identity;
    identity.volume = state.volume;
    identity.indexHigh = state.indexHigh;
    identity.indexLow = state.indexLow;
    return identity;
}

}  // namespace

DWORD CALLBACK CopyProgressRoutine(LARGE_INTEGER totalSize, LARGE_INTEGER totalTransferred, LARGE_INTEGER,
                                   LARGE_INTEGER, DWORD, DWORD reason, HANDLE source, HANDLE, LPVOID data) {
    auto* win = static_cast<TQuorCopyPasteWin*>(data);
    return win ? win->CopyProgress(totalSize.QuadPart, totalTransferred.QuadPart, reason, source) : PROGRESS_CANCEL;
}

DWORD TQuorCopyPasteWin::CopyProgress(int64_t total, int64_t done, DWORD reason, HANDLE source) {
    if (reason == CALLBACK_STREAM_SWITCH && FCopyRead != nullptr) {
        if (!GetFileState(source, *FCopyRead)) *FCopyRead = FileState();
    }
    ShowFileBar(total, done);
    if (GetTickCount() - FCopyPumpTick >= kPumpIntervalMs) {
        PumpProgress();
        if (Application) Application->ProcessMessages();
        FCopyPumpTick = GetTickCount();
    }
    // A close of the window meanwhile raised the abort flag too.
    if (FAbort) return PROGRESS_CANCEL;
    if (FPaused) return PROGRESS_STOP;
    return PROGRESS_CONTINUE;
}

std::string TQuorCopyPasteWin::MakeStampedName(const std::string& path, const std::string& tag) {
    return ::MakeStampedName(path, tag, Now());
}

std::string TQuorCopyPasteWin::LastErrorText() { return ::LastErrorText(); }

void TQuorCopyPasteWin::AppendLog(const std::string& entry) {
    // The copies in flight come first: their lines go in before this one (their own lines, applied
    // now, go straight in).
    if (!FApplyingCopies) ApplyCopies(true);
    Memo1->AddLine(entry);
}

void TQuorCopyPasteWin::ProcessOneFile(const std::string& src, const std::string& dst, int64_t size, TOperation op,
                                       const std::wstring& expected) {
    switch (op) {
        case TOperation::Copy:
            CopyOneFile(src, dst, size, false, expected);
            break;
        case TOperation::Cut:
            CopyOneFile(src, dst, size, true, expected);
            break;
        case TOperation::Trash:
            TrashOneFile(src);
            break;
        case TOperation::Delete:
            DeleteOneFile(src);
            break;
        case TOperation::Crush:
            CrushOneFile(src, expected);
            break;
    }
}

void TQuorCopyPasteWin::TrashOneFile(const std::string& src) {
    ShowFileCaption("Removing " + src);
    DWORD error = ERROR_FILENAME_EXCED_RANGE;  // a path the request cannot hold is not sent
    bool removed = false;
    if (src.size() <= kRecycleRequestSize - 2) {
        char request[kRecycleRequestSize] = {};
        std::memcpy(request, src.data(), src.size());
        SHFILEOPSTRUCTA operation{};
        operation.hwnd = Handle();
        operation.wFunc = FO_DELETE;
        operation.pFrom = request;
        // FOF_WANTNUKEWARNING: a file that the recycle bin cannot take is not deleted for good unasked.
        operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_WANTNUKEWARNING;
        const int result = SHFileOperationA(&operation);
        error = GetLastError();
        removed = result == 0 && !operation.fAnyOperationsAborted;
        // Nothing removed although the call succeeded: the user (or the nuke warning) stopped it.
        if (!removed && result == 0) error = ERROR_CANCELLED;
        // A failure that left no error code of its own is told by the shell's result.
        if (!removed && result != 0 && error == ERROR_SUCCESS) error = static_cast<DWORD>(result);
        // Gone, not only reported gone.
        if (removed && (error = FileStaysAfterDelete(src)) != 0) removed = false;
    }
    if (removed) {
        ++FDoneFiles;
        return;
    }
    AppendLog("\r\nBecause " + ::LastErrorText(error) + " So failed to move file " + src + " to trash!");
    ++FErrorFiles;
}

void TQuorCopyPasteWin::DeleteOneFile(const std::string& src, DeletionHandle* opened) {
    ShowFileCaption("Deleting " + src);
    bool deleted;
    if (opened) {
        deleted = opened->Delete(kArchiveOnly);
    } else {
        const DWORD attributes = GetFileAttributesA(src.c_str());
        SetFileAttributesA(src.c_str(), kArchiveOnly);
        deleted = DeleteFileA(src.c_str()) != FALSE;
        if (!deleted && attributes != INVALID_FILE_ATTRIBUTES && attributes != kArchiveOnly) {
            // The file stays as it was.
            const DWORD error = GetLastError();
            SetFileAttributesA(src.c_str(), attributes);
            SetLastError(error);
        }
    }
    if (deleted && FDeletedInFolder) {
        // The walk makes sure that it is gone when it leaves the folder, in one listing.
        FDeletedInFolder->push_back(src);
        ++FDoneFiles;
        return;
    }
    // Gone, not only reported gone: a read-only file system takes the call and keeps the file.
    const DWORD error = deleted ? FileStaysAfterDelete(src) : GetLastError();
    if (error == 0) {
        ++FDoneFiles;
        return;
    }
    FailedToDelete(src, error);
}

void TQuorCopyPasteWin::FailedToDelete(const std::string& src, DWORD error) {
    AppendLog("\r\nBecause " + ::LastErrorText(error) + " So failed to delete file " + src + "!");
    ++FErrorFiles;
}

void TQuorCopyPasteWin::CrushOneFile(const std::string& firstPath, const std::wstring& expected) {
    ShowFileCaption("Crushing " + firstPath);
    ShowFileBar(0, 0);
    auto failed = [&](DWORD error) {
        AppendLog("\r\nBecause " + ::LastErrorText(error) + " So failed to crush file " + firstPath + "!");
        ++FErrorFiles;
    };

    // Every step from here on acts on the file that this handle holds, whatever its name comes to
    // lead to meanwhile: its final path is checked on it, and the handles that write, rename and
    // delete are opened from it.
    FileHandle look(CreateFileA(firstPath.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!look.Valid() || !GetFileInformationByHandle(look.Get(), &info)) {
        failed(GetLastError());
        return;
    }
    if (!expected.empty()) {
        const std::wstring final = FinalPathOfOpenFile(look.Get());
        if (!final.empty() && !SamePathText(final, expected)) {
            AppendLog(LeadsElsewhereSentence(firstPath, final));
            ++FErrorFiles;
            return;
        }
    }
    const DWORD attributes = info.dwFileAttributes;
    SetAttributesByHandle(look.Get(), kArchiveOnly);
    // Data that another name shares is not this name's alone to destroy: only the name goes.
    const bool shared = info.nNumberOfLinks > 1;
    FileHandle file(ReOpenFile(
        look.Get(),
        shared ? DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES : GENERIC_READ | GENERIC_WRITE | DELETE,
        shared ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0, 0));
    if (!file.Valid()) {
        const DWORD error = GetLastError();
        SetAttributesByHandle(look.Get(), attributes);
        failed(error);
        return;
    }
    // Under Wine a second open, a rename and a delete through a handle act on the name the handle was
    // opened by: each is checked to have reached this file, and the name to lead to it before each.
    const FileState found = StateOf(info);
    const auto nameHolds = [&](const std::string& name) {
        FileState state;
        return GetFileState(name, state) && state.SameFile(found);
    };
    bool counted = false;  // an error is counted for the file already
    const auto leftElsewhere = [&](const std::wstring& target, const std::string& name) {
        SetAttributesByHandle(look.Get(), attributes);
        AppendLog(LeadsElsewhereSentence(firstPath, target.empty() ? Widen(name) : target));
        if (!counted) ++FErrorFiles;
    };
    FileState reopened;
    if (!GetFileState(file.Get(), reopened) || !reopened.SameFile(found)) {
        leftElsewhere(FinalPathOfOpenFile(file.Get()), firstPath);
        return;
    }
    if (shared) {
        AppendLog("\r\nFile " + firstPath + " has " + IntToStr(static_cast<int64_t>(info.nNumberOfLinks) - 1) +
                  " other name(s) sharing its data, so only this name is deleted, nothing is overwritten!");
        ++FErrorFiles;
        counted = true;
    }

    std::string path = firstPath;
    if (!shared) {
        // A numeric name in the same folder hides the original name before the data goes.
        const std::string folder = ExtractFilePath(firstPath);
        int number = 0;
        while (number < kLastCrushName && FileExists(folder + std::to_string(number))) ++number;
        const std::string numbered = folder + std::to_string(number);
        if (!nameHolds(firstPath)) {
            leftElsewhere(FinalPathOf(firstPath), firstPath);
            return;
        }
        if (RenameByHandle(file.Get(), numbered, false)) {
            path = numbered;
            // What went to the new name was put under the old one meanwhile: the handle now names
            // that, so nothing more is done through it, and this file (where the other put it) stays.
            if (!nameHolds(numbered)) {
                leftElsewhere(FinalPathOf(numbered), numbered);
                return;
            }
        }

        const DWORD error = OverwriteForCrush(file.Get(), path);
        if (error != ERROR_SUCCESS) {
            if (path != firstPath) RenameByHandle(file.Get(), firstPath, false);
            SetAttributesByHandle(look.Get(), attributes);
            failed(error);
            return;
        }
    }
    if (!nameHolds(path)) {
        leftElsewhere(FinalPathOf(path), path);
        return;
    }
    look.Close();

    // Gone, not only reported gone: a read-only file system takes the delete and keeps the file.
    const DWORD error = SetDeleteOnClose(file.Get(), true) && file.Close()
                            ? FileStaysAfterDelete(path, IdentityOf(found))
                            : GetLastError();
    if (error == 0) {
        ++FDoneFiles;
        return;
    }
    AppendLog("\r\nBecause " + ::LastErrorText(error) + " So failed to delete file " + firstPath + "!");
    if (!counted) ++FErrorFiles;
}

DWORD TQuorCopyPasteWin::OverwriteForCrush(HANDLE file, const std::string& path) {
    // Overwritten backwards, one block a write: the last 256 bytes first, the piece at offset 0 last.
    LARGE_INTEGER end{};
    if (!SetFilePointerEx(file, LARGE_INTEGER{}, &end, FILE_END)) return GetLastError();
    const int64_t size = end.QuadPart;
    const int64_t blocks = size / kCrushBlock;
    ShowFileBar(blocks, 0);
    char block[kCrushBlock];
    std::memset(block, 0xFF, sizeof block);
    int64_t remaining = size;
    int64_t written = 0;
    while (remaining > 0) {
        DWORD piece;
        if (remaining - kCrushBlock > 0) {
            remaining -= kCrushBlock;
            piece = kCrushBlock;
        } else {
            piece = static_cast<DWORD>(remaining);
            remaining = 0;
        }
        if (CrushWriteHook) CrushWriteHook(path, remaining, piece);
        LARGE_INTEGER offset;
        offset.QuadPart = remaining;
        DWORD done = 0;
        if (!SetFilePointerEx(file, offset, nullptr, FILE_BEGIN)) return GetLastError();
        if (!WriteFile(file, block, piece, &done, nullptr)) return GetLastError();
        if (done != piece) return ERROR_WRITE_FAULT;
        ShowFileBar(blocks, ++written);
    }
    if (!FlushFileBuffers(file)) return GetLastError();
    return ERROR_SUCCESS;
}

std::string TQuorCopyPasteWin::FlattenedDestination(const std::string& dst) const {
    // Everything below the run's destination folder becomes one name: "\" turns into "_".
    std::string root = FDestPath;
    while (!root.empty() && root.back() == '\\') root.pop_back();
    if (root.empty()) return dst;
    root += '\\';
    if (dst.size() <= root.size() || !AnsiSameText(dst.substr(0, root.size()), root)) return dst;
    std::string rest = dst.substr(root.size());
    const std::string::size_type first = rest.find_first_not_of('\\');
    rest = first == std::string::npos ? std::string() : rest.substr(first);
    for (char& c : rest)
        if (c == '\\') c = '_';
    return root + rest;
}

int TQuorCopyPasteWin::ResolveExistingFile(const std::string& src, std::string& dst, int64_t size,
                                           DWORD& oldAttributes) {
    const int64_t dstSize = ::GetFileSize64(dst);
    const TDateTime srcTime = ::GetFileModTime(src);
    const TDateTime dstTime = ::GetFileModTime(dst);

    TFileExistsForm* dialog = FileExistsForm;
    if (dialog == nullptr) return AnswerSkip;
    int action;
    if (dialog->cbSameSelection->Checked()) {
        action = dialog->cbSameSelection->Tag;
    } else {
        const char* format = "yyyy-mm-dd hh:nn:ss";
        dialog->FileLabel->SetCaption(dst);
        dialog->CompInfoLabel->SetCaption("Source size: " + IntToStr(size) +
                                          "B  Destination size: " + IntToStr(dstSize) +
                                          "B\nSource modification time: " + FormatDateTime(format, srcTime) +
                                          "   Destination modification time: " + FormatDateTime(format, dstTime));
        FlushProgress();  // the window behind the question shows the file it asks about
        action = dialog->ShowModal();
    }

    if (action == AnswerUpdate && (dstTime < srcTime || (dstTime == srcTime && dstSize != size)))
        action = AnswerOverwrite;

    if (action == AnswerOverwrite) {
        // The old file is replaced only once its replacement is complete (the copy writes it beside
        // the old one); the old file's attributes come back if the copy fails.
        oldAttributes = GetFileAttributesA(dst.c_str());
        if (oldAttributes != INVALID_FILE_ATTRIBUTES && oldAttributes != kArchiveOnly)
            SetFileAttributesA(dst.c_str(), kArchiveOnly);
        else
            oldAttributes = INVALID_FILE_ATTRIBUTES;
    } else if (action == AnswerAutoRename) {
        if (dialog->RenameNewFile1->Checked) {
            dst = MakeStampedName(dst, "_Copied_At_");
            action = AnswerOverwrite;
        } else {
            // The existing file moves aside under a stamped name, keeping its attributes.
            const std::string aside = MakeStampedName(dst, "_Renamed_At_");
            const DWORD attributes = GetFileAttributesA(dst.c_str());
            SetFileAttributesA(dst.c_str(), kArchiveOnly);
            if (MoveFileA(dst.c_str(), aside.c_str())) {
                SetFileAttributesA(aside.c_str(), attributes);
                action = AnswerOverwrite;
            } else {
                const DWORD error = GetLastError();
                SetFileAttributesA(dst.c_str(), attributes);
                AppendLog("\r\nBecause " + ::LastErrorText(error) + " So failed to rename old file " + dst + " to " +
                          aside + "!");
                ++FErrorFiles;
                action = AnswerSkip;
            }
        }
    }
    return action;
}

bool TQuorCopyPasteWin::CopiesOntoItself(const std::string& src, std::string& dst, bool cut) {
    FileState source, destination;
    if (!GetFileState(src, source) || !GetFileState(dst, destination) || !source.SameFile(destination)) return false;
    if (cut) {
        AppendLog("\r\nFile " + src + " needs not be cutted!");
        return true;
    }
    const std::string folder = ExtractFilePath(dst);
    const std::string copyName =
        FreeCopyName(ExtractFileName(dst), [&](const std::string& n) { return FileExists(folder + n); });
    AppendLog("\r\nFile " + src + " already exists, create a new file " + copyName + "!");
    dst = folder + copyName;
    return false;
}

void TQuorCopyPasteWin::DeleteCopiedSource(const std::string& src, const std::wstring& expected,
                                           const FileState& copied, const FileState& read) {
    // Checked and deleted through one handle: what goes is the file that was met and copied.
    DeletionHandle file(src);
    FileState now;
    if (!file.Valid() || !GetFileState(file.Get(), now)) {
        AppendLog("\r\nBecause " + LastErrorText() + " File " + src + " is copied but failed to be deleted!");
        ++FErrorFiles;
        return;
    }
    const std::wstring final = expected.empty() ? std::wstring() : file.FinalPath();
    if (!final.empty() && !SamePathText(final, expected)) {
        AppendLog(CopiedNotDeletedSentence(src, final));
        ++FErrorFiles;
        return;
    }
    // The file found, the file the copy read and the file that would go are one and the same; and
    // the name still leads to it (under Wine the delete through the handle acts on the name).
    FileState atName;
    if (!(now == copied) || !read.SameFile(copied) || !GetFileState(src, atName) || !atName.SameFile(now)) {
        AppendLog("\r\nFile " + src + " is copied but changed while it was copied, so it is not deleted!");
        ++FErrorFiles;
        return;
    }
    // Gone, not only reported gone: a read-only file system takes the delete and keeps the file.
    const DWORD error = file.Delete(kArchiveOnly) ? FileStaysAfterDelete(src, IdentityOf(now)) : GetLastError();
    if (error != 0) {
        AppendLog("\r\nBecause " + ::LastErrorText(error) + " File " + src + " is copied but failed to be deleted!");
        ++FErrorFiles;
    }
}

void TQuorCopyPasteWin::ClearFileLine() {
    ShowFileCaption("");
    ShowFileBar(0, 0);
}

void TQuorCopyPasteWin::CopyOneFile(const std::string& src, const std::string& walkDst, int64_t size, bool cut,
                                    const std::wstring& expected) {
    const std::string dst = cbIgnorSubDir->Checked() ? FlattenedDestination(walkDst) : walkDst;
    ShowFileCaption("Copying " + src);
    ShowFileBar(0, 0);

    const bool exists = dst == FLookedUpDest ? FLookedUpDestExists : FileExists(dst);
    FLookedUpDest.clear();
    // The copy's giving of the name to its new file (which replaces nothing) is what makes sure that
    // the name is free: a file that came under it since it was looked up or listed makes the copy
    // fail, and is then treated as the existing file it is, with its question.
    if (exists || !CopyCounted(src, dst, size, cut, expected, true, INVALID_FILE_ATTRIBUTES))
        CopyOverExisting(src, walkDst, dst, size, cut, expected, exists);
    ClearFileLine();
}

void TQuorCopyPasteWin::CopyOverExisting(const std::string& src, const std::string& walkDst, std::string dst,
                                         int64_t size, bool cut, const std::wstring& expected, bool known) {
    bool exists = known;
    if (!exists) {
        if (FDestNames && FDestNames->Covers(ExtractFileDir(dst))) FDestNames->Add(ExtractFileName(dst));
        const bool safe = DestinationFileIsSafe(walkDst);
        exists = safe && FLookedUpDest == dst && FLookedUpDestExists;
        FLookedUpDest.clear();
        if (!safe) return;
    }

    int action = AnswerOverwrite;
    DWORD oldAttributes = INVALID_FILE_ATTRIBUTES;  // an old file's attributes, to restore if the copy fails
    if (exists) {
        // The source itself under another name is never replaced, renamed or deleted.
        const std::string asked = dst;
        if (CopiesOntoItself(src, dst, cut)) return;
        if (dst == asked) action = ResolveExistingFile(src, dst, size, oldAttributes);
    }
    if (action == AnswerOverwrite) CopyCounted(src, dst, size, cut, expected, false, oldAttributes);
}

void TQuorCopyPasteWin::CountCopied(const std::string& src, const std::string& dst, int64_t size, bool cut,
                                    const std::wstring& expected, const FileState& copied, const FileState& read) {
    FCopiedBytes += size;
    ++FDoneFiles;
    // Only a copy that completed in full gets here: its source may go, while the copy is still there
    // (a copy in flight is taken up at its turn, which a question or a pause can keep waiting).
    if (cut && CopyStands(dst, copied)) {
        DeleteCopiedSource(src, expected, copied, read);
    } else if (cut) {
        AppendLog("\r\nFile " + src + " is copied but its copy " + dst + " is gone, so it is not deleted!");
        ++FErrorFiles;
    }
    ShowSpeed("  Speed " + IntToStr(FCopiedBytes / ElapsedSince(FStartTick)) + "kbps");
}

void TQuorCopyPasteWin::CopyFailed(const std::string& src, const std::string& dst, DWORD error) {
    AppendLog("\r\nBecause " + ::LastErrorText(error) + " Failed to copy file from " + src + " to " + dst);
    ++FErrorFiles;
}

bool TQuorCopyPasteWin::CopyCounted(const std::string& src, const std::string& dst, int64_t size, bool cut,
                                    const std::wstring& expected, bool onlyNew, DWORD oldAttributes) {
    // What Cut may delete afterwards: the file as its copy found it.
    FileState copied;
    if (cut && !GetFileState(src, copied)) {
        CopyFailed(src, dst, GetLastError());
        return true;
    }

    FileState read;                     // the file the copy read
    FCopyRead = cut ? &read : nullptr;  // set at every copy: no earlier file's state is left there
    // Cut deletes the source once the copy is complete: the copy is on the disk first.
    const DWORD flags =
        COPY_FILE_RESTARTABLE | (onlyNew ? COPY_FILE_FAIL_IF_EXISTS : 0) | (FlushesCopy(cut) ? kCopyFileFlushed : 0);
    for (;;) {
        if (CopyFileWithProgress(src.c_str(), dst.c_str(), CopyProgressRoutine, this, nullptr, flags)) {
            CountCopied(src, dst, size, cut, expected, copied, read);
            return true;
        }
        const DWORD error = GetLastError();
        if (onlyNew && error == ERROR_FILE_EXISTS) return false;

        // "Pause" stopped the copy: wait for "Go On" and take the copy up where it stopped.
        bool waited = false;
        while (FPaused && Application) {
            Application->ProcessMessages();
            waited = true;
            // Wakes on the next message, so "Go On" and "Cancel" act at once without a busy loop.
            if (FPaused) MsgWaitForMultipleObjectsEx(0, nullptr, 100, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        }
        if (waited && !FAbort) continue;
        if (waited && error == ERROR_REQUEST_ABORTED)
            CopyFileWithProgress(src.c_str(), dst.c_str(), CancelAtOnce, nullptr, nullptr, flags);

        // The old file stands as it was.
        if (oldAttributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesA(dst.c_str(), oldAttributes);
        CopyFailed(src, dst, error);
        return true;
    }
}

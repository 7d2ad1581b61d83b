// The operation walk: the sources in list order, each folder depth first, every file tested against
// the filters and handed to the one-file operation, the destination folders and the folder question
// of Copy and Cut, and after the walk the removal of the source folders that the run emptied.
//
// The walk never acts on what the user did not choose: a folder link is not entered by an operation
// that removes (only the link goes) and is copied through by Copy only where that cannot copy a folder
// into itself; a file is removed only when its final path is the path it was met under; a name that
// the code page holds only as a look-alike is never acted on under that look-alike.
#include "Mainfrm.h"

#include "Copypool.h"
#include "Copyroutine.h"
#include "Filetests.h"
#include "Folderexists.h"
#include "Operation.h"
#include "Stampname.h"
#include "Walkutil.h"

#include <functional>
#include <unordered_set>
#include <utility>

namespace {

constexpr DWORD kPausePollMs = 100;
// A file at least this large takes long enough to copy that the window paints meanwhile: the
// progress texts are brought up to date before it.
constexpr int64_t kLongCopyBytes = 1024 * 1024;
// From this many names in a destination folder (those it held and the files copied into it) the
// copies into it are written in a folder of their own there: under Wine every new name reads the
// whole folder it is made in, and a small folder's reads cost less than making and removing one.
constexpr size_t kCopyFolderFrom = 256;

// Creates a destination folder with any missing parents (a failure shows in the copies); true only
// when this call made the folder itself, which then holds nothing.
bool MakeDestinationFolder(const std::string& path) {
    if (CreateDirectoryA(path.c_str(), nullptr)) return true;
    ForceDirectories(path);
    return false;
}

bool IsFolderLink(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Runs an action when the scope ends, however it ends.
class AtScopeEnd {
public:
    explicit AtScopeEnd(std::function<void()> action) : action_(std::move(action)) {}
    ~AtScopeEnd() { action_(); }
    AtScopeEnd(const AtScopeEnd&) = delete;
    AtScopeEnd& operator=(const AtScopeEnd&) = delete;

private:
    std::function<void()> action_;
};

// Counts a scope in while it lasts, when it counts at all.
class Counted {
public:
    Counted(int& count, bool counts) : count_(count), counts_(counts) { count_ += counts_ ? 1 : 0; }
    ~Counted() { count_ -= counts_ ? 1 : 0; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

private:
    int& count_;
    const bool counts_;
};

// Keeps a folder on the walk's trail while the walk is inside it.
class TrailStep {
public:
    TrailStep(std::vector<std::wstring>& trail, const std::wstring& folder) : trail_(trail) {
        trail_.push_back(folder);
    }
    ~TrailStep() { trail_.pop_back(); }
    TrailStep(const TrailStep&) = delete;
    TrailStep& operator=(const TrailStep&) = delete;

private:
    std::vector<std::wstring>& trail_;
};

// The last component of a path under its long name (a source may be given by its short name).
std::wstring LongNameOf(const std::string& path) {
    const std::wstring wide = Widen(path);
    std::wstring full(MAX_PATH, L'\0');
    DWORD length = GetLongPathNameW(wide.c_str(), &full[0], static_cast<DWORD>(full.size()));
    if (length >= full.size()) {
        full.resize(length + 1);
        length = GetLongPathNameW(wide.c_str(), &full[0], static_cast<DWORD>(full.size()));
    }
    full = length > 0 && length < full.size() ? full.substr(0, length) : wide;
    const size_t slash = full.find_last_of(L"\\:");
    return slash == std::wstring::npos ? full : full.substr(slash + 1);
}

// The name a source gets at the destination: its last component as stored, unless that is the short
// (8.3) name of another (a command line may give a path so): then the name itself, so that the copy
// is not made under the short form ("A_LO~RBX.TEX" for "a long file name.text"). A name that differs
// from the stored one only in letter case, or that the code page cannot hold, leaves the stored one.
std::string OwnName(const std::string& source, const std::string& stored) {
    std::string own;
    if (!NarrowExactly(LongNameOf(source), own) || own.empty() || AnsiSameText(own, stored)) return stored;
    return own;
}

// Where a source lies on disk; for one that is gone, where it lay (its folder's final path and its
// name); empty when neither can be read.
std::wstring SourceFinalPath(const std::string& source) {
    const std::wstring real = FinalPathOf(source);
    if (!real.empty()) return real;
    const std::wstring folder = FinalPathOf(ExtractFileDir(source));
    return folder.empty() ? folder : folder + L"\\" + Widen(ExtractFileName(source));
}

}  // namespace

int TQuorCopyPasteWin::RunOperation(TOperation op) {
    // The destination folder is taken once, here, for the whole run.
    std::string dest = cbPath->Text();
    if (!dest.empty() && dest.back() == '\\') dest.pop_back();
    FDestPath = dest;
    FDestReal.clear();
    FWalkTrail.clear();
    FKeepWindowShown = false;
    if (Copies(op)) {
        const DWORD error = dest.empty() ? ERROR_PATH_NOT_FOUND : CreateFolderPath(dest);
        if (error != 0) {
            // Nothing can be copied: the run ends at once, and its end must not read as success.
            AppendLog("\r\nBecause " + ::LastErrorText(error) + " So failed to create folder " + dest + "!");
            ++FErrorFiles;
            FKeepWindowShown = true;
            return -1;
        }
        FDestReal = FinalPathOf(dest);
    }

    ParseMasks();
    FExtChecks.clear();
    TakeTimeWindow();
    FAbort = false;

    // The progress texts follow at the walk's pumps and at its end, not at every file.
    FDeferProgress = true;
    // The destination folder's names, for files given as sources and for a run without subfolders.
    FolderNames destNames(dest, false);
    FDestNames = Copies(op) ? &destNames : nullptr;
    // Small copies run in flight while the walk goes on; every one is applied before the walk ends.
    StartCopyPool(op);
    AtScopeEnd showFinalProgress([this] {
        EndCopyPool();
        // Left open only by a walk that ended by an exception: its copies are joined above.
        CloseCopyFolders();
        FlushProgress();
        FDeferProgress = false;
        FDestNames = nullptr;
    });

    // Sources that overlap on disk under two spellings (the list compares texts: another letter case,
    // a short name, another drive letter). An operation that removes its sources treats what they
    // share once: the copies in flight are taken up before such a source, so that it meets what the
    // sources before it left, as a walk that copies file after file does.
    PathSet earlierSources;
    for (int i = 0; i < sourceList->ItemCount(); ++i) {
        if (FAbort) break;
        const std::string source = sourceList->Item(i);
        bool metBefore = false;
        if (RemovesSources(op)) {
            const std::wstring real = SourceFinalPath(source);
            metBefore = earlierSources.Overlaps(real);
            if (metBefore) ApplyCopies(true);
            earlierSources.Add(real);
        }
        const DWORD attributes = GetFileAttributesA(source.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES && metBefore) {
            // It went with a source before it in this run.
            AppendLog("\r\nSource " + source + " was treated already with a source before it!");
        } else if (attributes == INVALID_FILE_ATTRIBUTES) {
            // Gone since it was listed: nothing is made for it, and the report shows it.
            const DWORD error = GetLastError();
            AppendLog("\r\nBecause " + ::LastErrorText(error) + " So failed to find source " + source + "!");
            ++FErrorFiles;
        } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            RunFileSource(source, dest, op);
        } else {
            RunFolderSource(source, dest, op);
        }
    }
    ApplyCopies(true);
    if (FDestNames) EndCopyFolder(*FDestNames);
    return 0;
}

void TQuorCopyPasteWin::TakeTimeWindow() {
    FTimeFrom = dtp1->DateTime();
    FTimeTo = dtp2->DateTime();
}

bool TQuorCopyPasteWin::PassesFilters(const std::string& name, TDateTime time, int64_t size) {
    return NamePassesFilter(AnsiLowerCase(name)) && time >= FTimeFrom && time <= FTimeTo && size >= FMinSize &&
           size <= FMaxSize;
}

void TQuorCopyPasteWin::RunFileSource(const std::string& source, const std::string& dest, TOperation op) {
    std::string name = OwnName(source, ExtractFileName(source));
    const int64_t size = ::GetFileSize64(source);
    if (PassesFilters(name, ::GetFileModTime(source), size)) {
        bool heldBack = false;
        const std::string target = dest + "\\" + name;
        if (Copies(op) && (AnsiLowerCase(target) == AnsiLowerCase(source) || SameDiskObject(target, source))) {
            // The file would land on itself, under this spelling or another.
            if (op == TOperation::Copy) {
                const std::string copyName =
                    FreeCopyName(name, [&](const std::string& n) { return FileExists(dest + "\\" + n); });
                AppendLog("\r\nFile " + source + " already exists, create a new file " + copyName + "!");
                name = copyName;
            } else {
                AppendLog("\r\nFile " + source + " needs not be cutted!");
                heldBack = true;
            }
        }
        if (!heldBack) {
            const std::wstring folder = FinalPathOf(ExtractFileDir(source));
            const std::wstring expected = folder.empty() ? std::wstring() : folder + L"\\" + LongNameOf(source);
            HandOnFile(source, dest + "\\" + name, size, op, expected);
        }
    }
    UpdateProgressDisplay(size);
}

void TQuorCopyPasteWin::RunFolderSource(const std::string& source, const std::string& dest, TOperation op) {
    std::string name = SourceFolderName(source);
    if (source.empty() || source.back() != ':') name = OwnName(source, name);
    const std::string spelt = dest + "\\" + name;
    if (Copies(op) && (AnsiLowerCase(spelt) == AnsiLowerCase(source) || SameDiskObject(spelt, source))) {
        if (op == TOperation::Cut) {
            AppendLog("\r\nFolder " + source + " needs not be cutted!");
            return;
        }
        name = FreeCopyName(name, [&](const std::string& n) { return DirectoryExists(dest + "\\" + n); });
        AppendLog("\r\nFolder " + source + " already exists, create a new folder " + name + "!");
    }
    const std::string target = dest + "\\" + name;

    const bool link = IsFolderLink(source);
    if (link && !Copies(op)) {
        RemoveLinkOrLog(source);
        return;
    }
    const std::wstring real = FinalPathOf(source);
    if (link && LinkWouldLoop(real)) {
        AppendLog(LinkLoopSentence(source, real));
        ++FErrorFiles;
        return;
    }

    bool made = false;
    if (Copies(op) && !cbIgnorSubDir->Checked()) {
        if (CopyIsInFlightTo(target)) ApplyCopies(true);
        if (IsFolderLink(target)) {
            AppendLog(DestinationLinkSentence(target, FinalPathOf(target)));
            ++FErrorFiles;
            return;
        }
        made = MakeDestinationFolder(target);
    }
    // Cut copies what a link leads to and takes away the link alone.
    WalkFolder(source, target, link ? TOperation::Copy : op, real, made);
    if (link && op == TOperation::Cut && !FAbort) RemoveLinkOrLog(source);
}

void TQuorCopyPasteWin::ProcessFolder(const std::string& src, const std::string& dst, TOperation op) {
    TakeTimeWindow();
    WalkFolder(src, dst, op, FinalPathOf(src));
}

void TQuorCopyPasteWin::WalkFolder(const std::string& src, const std::string& dst, TOperation op,
                                   const std::wstring& real, bool dstMade) {
    PumpProgress();
    Application->ProcessMessages();
    FPumpTick = GetTickCount();
    if (FAbort) return;

    // The files of this folder land in `dst` (without subfolders, in the run's own folder).
    FolderNames destNames(dst, dstMade);
    FolderNames* const outerNames = FDestNames;
    const bool ownNames = Copies(op) && !cbIgnorSubDir->Checked();
    if (ownNames) FDestNames = &destNames;
    AtScopeEnd restoreNames([&] {
        if (ownNames) FDestNames = outerNames;
    });
    // Gone, not only reported gone (a read-only file system takes the delete and keeps the file):
    // read for all of the folder's files at once when the walk leaves it.
    std::vector<std::string> deleted;
    std::vector<std::string>* const outerDeleted = FDeletedInFolder;
    FDeletedInFolder = op == TOperation::Delete ? &deleted : nullptr;
    AtScopeEnd restoreDeleted([&] { FDeletedInFolder = outerDeleted; });

    FolderListing listing(src);
    if (!listing.Listed()) {
        // What is left behind in a folder that cannot be read must show in the report.
        AppendLog("\r\nBecause " + ::LastErrorText(listing.Error()) + " So failed to read folder " + src + "!");
        ++FErrorFiles;
        return;
    }

    // Where the folder really lies: what its files' final paths are measured against.
    const std::wstring folderReal = real.empty() ? FinalPathOf(src) : real;
    TrailStep step(FWalkTrail, folderReal);
    FolderEntry entry;
    while (!FAbort && listing.Next(entry)) {
        if (PumpDue()) {
            PumpProgress();
            Application->ProcessMessages();
        }
        WaitWhilePaused();
        if (FAbort) break;
        if (entry.IsDots()) continue;
        if (entry.IsFolder())
            WalkSubfolder(src, dst, op, folderReal, entry);
        else
            WalkFile(src, dst, op, folderReal, entry);
    }
    if (ownNames) EndCopyFolder(destNames);
    if (!deleted.empty()) ConfirmDeleted(src, deleted);
    if (!FAbort && !listing.Listed()) {
        // The listing broke off: what it did not reach is left behind, and the report says so.
        AppendLog("\r\nBecause " + ::LastErrorText(listing.Error()) + " So failed to read folder " + src + "!");
        ++FErrorFiles;
    }
}

void TQuorCopyPasteWin::WalkSubfolder(const std::string& src, const std::string& dst, TOperation op,
                                      const std::wstring& real, const FolderEntry& entry) {
    const std::string name = entry.ReachableName(Destroys(op));
    if (name.empty()) {
        AppendLog(UnreachableNameSentence(entry, src + "\\" + entry.name));
        ++FErrorFiles;
        return;
    }
    const std::string s = src + "\\" + name;
    std::string d = dst + "\\" + name;

    std::wstring subReal = real.empty() ? real : real + L"\\" + entry.wideName;
    TOperation subOp = op;
    if (entry.IsLink()) {
        if (!Copies(op)) {
            RemoveLinkOrLog(s);
            return;
        }
        subReal = FinalPathOf(s);
        if (subReal.empty()) {
            AppendLog("\r\nBecause " + ::LastErrorText() + " So failed to read folder " + s + "!");
            ++FErrorFiles;
            return;
        }
        if (LinkWouldLoop(subReal)) {
            AppendLog(LinkLoopSentence(s, subReal));
            ++FErrorFiles;
            return;
        }
        subOp = TOperation::Copy;  // Cut copies through a link and takes away the link alone
    }

    const bool makesFolders = Copies(op) && !cbIgnorSubDir->Checked();
    // A file in flight to the same name (another spelling of it) is there first, as in walk order.
    if (makesFolders && CopyIsInFlightTo(d)) ApplyCopies(true);
    int answer = AnswerUpdate;
    std::string replaced;  // where the folder that Replace gives way waits for the new one
    if (makesFolders && IsFolderLink(d)) {
        // Whatever the answer, it would be carried out on what the link leads to.
        AppendLog(DestinationLinkSentence(d, FinalPathOf(d)));
        ++FErrorFiles;
        return;
    }
    if (makesFolders && DirectoryExists(d)) {
        answer = AskFolderQuestion(d);
        if ((answer == AnswerReplace ||
             (answer == AnswerAutoRename && !(FolderExistsForm && FolderExistsForm->RenameNewFile1->Checked))) &&
            HoldsASource(d, s)) {
            answer = AnswerSkip;  // logged and counted there
        }
        if (answer == AnswerAutoRename) {
            if (FolderExistsForm && FolderExistsForm->RenameNewFile1->Checked) {
                d = MakeStampedName(d, "_New_Copied_At_");
                answer = AnswerUpdate;
            } else {
                // The existing folder moves aside; a link is not moved, since that would move its target.
                const std::string aside = MakeStampedName(d, "_Old_Saved_At_");
                bool moved = false;
                if (!IsFolderLink(d)) {
                    SetFileAttributesA(d.c_str(), FILE_ATTRIBUTE_ARCHIVE);
                    moved = MoveFileA(d.c_str(), aside.c_str()) != FALSE;
                }
                if (!moved) {
                    AppendLog("\r\nFailed to rename folder " + d + "\r So failed to copy folder " + s);
                    return;
                }
                answer = AnswerUpdate;
            }
        } else if (answer == AnswerReplace) {
            // The old folder gives way only to a whole new one: it waits aside until the new one is
            // filled, and stays there when that fails or the run ends first.
            replaced = MakeStampedName(d, "_Old_Saved_At_");
            if (!MoveFileA(d.c_str(), replaced.c_str())) {
                AppendLog("\r\nFailed to replace folder " + d + "\r So failed to copy folder " + s);
                ++FErrorFiles;
                return;
            }
            answer = AnswerUpdate;
        }
    }
    if (answer != AnswerUpdate) return;

    // The question applied every copy in flight, so the failures counted from here on are this folder's.
    const int64_t errorsBefore = FErrorFiles;
    const bool made = makesFolders && MakeDestinationFolder(d);
    {
        // The old folder goes once the new one is filled: the copies into it are on the disk first.
        Counted replacing(FReplacesPending, !replaced.empty());
        WalkFolder(s, d, subOp, subReal, made);
    }
    if (!replaced.empty()) FinishReplace(d, replaced, errorsBefore);
    if (entry.IsLink() && op == TOperation::Cut && !FAbort) RemoveLinkOrLog(s);
}

void TQuorCopyPasteWin::FinishReplace(const std::string& folder, const std::string& old, int64_t errorsBefore) {
    ApplyCopies(true);
    if (FAbort || FErrorFiles != errorsBefore) {
        AppendLog("\r\nFolder " + folder + " was not filled whole, so its former contents are kept in " + old + "!");
        return;
    }
    if (!DeleteFolderTree(old)) {
        AppendLog("\r\nFailed to delete folder " + old + ", which holds the former contents of " + folder + "!");
        ++FErrorFiles;
    }
}

void TQuorCopyPasteWin::WalkFile(const std::string& src, const std::string& dst, TOperation op,
                                 const std::wstring& real, const FolderEntry& entry) {
    if (PassesFilters(entry.filterName, FileTimeToModTime(entry.lastWrite), entry.size)) {
        const std::string name = entry.ReachableName(Destroys(op));
        if (name.empty()) {
            AppendLog(UnreachableNameSentence(entry, src + "\\" + entry.name));
            ++FErrorFiles;
        } else {
            HandOnFile(src + "\\" + name, dst + "\\" + name, entry.size, op,
                       real.empty() ? real : real + L"\\" + entry.wideName);
        }
    }
    UpdateProgressDisplay(entry.size);
}

void TQuorCopyPasteWin::HandOnFile(const std::string& path, const std::string& dst, int64_t size, TOperation op,
                                   const std::wstring& expected) {
    // A file that is not copied in flight comes after every one that is: whatever it logs, asks or
    // does at the destination follows their results. So does one whose name a copy in flight takes.
    const bool inFlight = MayCopyInFlight(op, size);
    if (!inFlight || CopyIsInFlightTo(dst)) ApplyCopies(true);
    if (op == TOperation::Delete && !expected.empty()) {
        // Checked and deleted through one handle: one open of the file does for both.
        DeletionHandle file(path);
        if (!file.Valid() && GetLastError() == ERROR_SHARING_VIOLATION) {
            // Held open by another program: a delete by name would take it only once that one lets go.
            ShowFileCaption("Deleting " + path);
            FailedToDelete(path, ERROR_SHARING_VIOLATION);
            return;
        }
        if (file.Valid()) {
            const std::wstring final = file.FinalPath();
            if (!final.empty() && !SamePathText(final, expected)) {
                AppendLog(LeadsElsewhereSentence(path, final));
                ++FErrorFiles;
                return;
            }
            DeleteOneFile(path, &file);
            return;
        }
    }
    TOperation actual = op;
    std::wstring elsewhere;
    // Crush checks where the file leads on the handle it overwrites and deletes through.
    if (RemovesSources(op) && op != TOperation::Crush && !expected.empty()) {
        // A file is taken away only where it was met: a link would take its target with it.
        const std::wstring final = FinalPathOf(path);
        if (!final.empty() && !SamePathText(final, expected)) {
            if (op != TOperation::Cut) {
                AppendLog(LeadsElsewhereSentence(path, final));
                ++FErrorFiles;
                return;
            }
            elsewhere = final;
            actual = TOperation::Copy;
        }
    }
    if (!elsewhere.empty()) ApplyCopies(true);
    if (Copies(op)) CountCopyInto(dst);
    if (Copies(op) && !DestinationFileIsSafe(dst)) {
        FLookedUpDest.clear();
        return;
    }
    if (inFlight && elsewhere.empty() && FLookedUpDest == dst && !FLookedUpDestExists) {
        // Free when it was looked up or listed: copied on a worker while the walk goes on.
        FLookedUpDest.clear();
        SubmitCopy(path, dst, size, op == TOperation::Cut, expected);
        return;
    }
    ApplyCopies(true);
    if (Copies(op) && size >= kLongCopyBytes) FlushProgress();

    const int64_t doneBefore = FDoneFiles;
    ProcessOneFile(path, dst, size, actual, elsewhere.empty() ? expected : std::wstring());
    if (!elsewhere.empty() && FDoneFiles > doneBefore) {
        AppendLog(CopiedNotDeletedSentence(path, elsewhere));
        ++FErrorFiles;
    }
}

bool TQuorCopyPasteWin::DestinationFileIsSafe(const std::string& dst) {
    // An existing destination file may be deleted, renamed or written over: it must be the file it
    // seems to be, not a link that leads out of the destination.
    const std::string target = cbIgnorSubDir->Checked() ? FlattenedDestination(dst) : dst;
    // The copy that follows asks the same question of the same name: it takes this answer.
    FLookedUpDest = target;
    if (FDestNames && FDestNames->Covers(ExtractFileDir(target)) && !FDestNames->MayHold(ExtractFileName(target))) {
        // Free when the folder was read: the copy's create of a new file makes sure of it.
        FLookedUpDestExists = false;
        return true;
    }
    const DWORD attributes = GetFileAttributesA(target.c_str());
    FLookedUpDestExists = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (!FLookedUpDestExists) return true;
    const std::wstring final = FinalPathOf(target);
    const std::wstring folder = FinalPathOf(ExtractFileDir(target));
    if (final.empty() || folder.empty() || SamePathText(final, folder + L"\\" + Widen(ExtractFileName(target))))
        return true;
    AppendLog(LeadsElsewhereSentence(target, final));
    ++FErrorFiles;
    return false;
}

void TQuorCopyPasteWin::CountCopyInto(const std::string& dst) {
    const std::string folder = ExtractFileDir(cbIgnorSubDir->Checked() ? FlattenedDestination(dst) : dst);
    if (!FDestNames || FDestNames->copyFolderAsked || !FDestNames->Covers(folder)) return;
    if (++FDestNames->copies + FDestNames->Count() < kCopyFolderFrom) return;
    FDestNames->copyFolderAsked = true;
    OpenCopyFolder(FDestNames->Folder());
}

void TQuorCopyPasteWin::EndCopyFolder(FolderNames& names) {
    if (names.copyFolderAsked) {
        // The copies under way are written there.
        ApplyCopies(true);
        CloseCopyFolder(names.Folder());
    } else if (names.Held(kCopyFolderName)) {
        RemoveLeftoverCopyFolder(names.Folder());
    }
}

void TQuorCopyPasteWin::ConfirmDeleted(const std::string& folder, const std::vector<std::string>& deleted) {
    FolderListing listing(folder);
    std::unordered_set<std::string> left;  // the names under which the files still listed can be reached
    FolderEntry entry;
    while (listing.Listed() && listing.Next(entry)) {
        if (entry.IsFolder()) continue;
        if (entry.reachable) left.insert(entry.name);
        if (!entry.shortName.empty()) left.insert(entry.shortName);
    }
    for (const std::string& path : deleted) {
        if (listing.Listed() && left.count(ExtractFileName(path)) == 0) continue;
        const DWORD error = FileStaysAfterDelete(path);
        if (error == 0) continue;
        --FDoneFiles;
        FailedToDelete(path, error);
    }
}

bool TQuorCopyPasteWin::HoldsASource(const std::string& folder, const std::string& walked) {
    // By identity as well as by text: the destination may be a source under another spelling.
    std::vector<std::string> sources = {walked};
    for (int i = 0; i < sourceList->ItemCount(); ++i) sources.push_back(sourceList->Item(i));
    for (const std::string& source : sources) {
        if (!DestinationWithinSource(folder, source)) continue;
        AppendLog(HoldsSourceSentence(folder, source));
        ++FErrorFiles;
        return true;
    }
    return false;
}

bool TQuorCopyPasteWin::LinkWouldLoop(const std::wstring& target) const {
    if (target.empty()) return false;
    // Back into a folder the walk is inside: the copy would never end.
    for (const std::wstring& folder : FWalkTrail)
        if (IsSameOrInside(folder, target)) return true;
    // Into or around the destination: the copy would copy itself.
    return !FDestReal.empty() && (IsSameOrInside(FDestReal, target) || IsSameOrInside(target, FDestReal));
}

int TQuorCopyPasteWin::AskFolderQuestion(const std::string& folder) {
    ApplyCopies(true);
    TFolderExistsForm* dialog = FolderExistsForm;
    if (dialog == nullptr) return AnswerSkip;
    if (dialog->cbSameSelection->Checked()) return dialog->cbSameSelection->Tag;
    dialog->FileLabel->SetCaption(folder);
    dialog->CompInfoLabel->SetCaption("");
    FlushProgress();
    return dialog->ShowModal();
}

void TQuorCopyPasteWin::RemoveLinkOrLog(const std::string& link) {
    // Copies in flight may read through the link.
    ApplyCopies(true);
    if (!RemoveFolderLink(link)) AppendLog(UnremovableLinkSentence(link));
}

void TQuorCopyPasteWin::WaitWhilePaused() {
    if (FPaused) FlushProgress();
    SyncCopyPool();
    while (FPaused && !FAbort) {
        Application->ProcessMessages();
        SyncCopyPool();
        // Wakes early for input, so "Go On" and "Cancel" act at once.
        if (FPaused && !FAbort) MsgWaitForMultipleObjectsEx(0, nullptr, kPausePollMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

bool TQuorCopyPasteWin::DeleteFolderTree(const std::string& folder) {
    // What stopped the delete is told here; the folder that is then not replaced is counted once.
    return ::DeleteFolderTree(folder, [this](const std::string& sentence) { AppendLog(sentence); });
}

void TQuorCopyPasteWin::RemoveEmptySubfolders(const std::string& folder) {
    Application->ProcessMessages();
    if (FAbort) return;
    FolderListing listing(folder);
    FolderEntry entry;
    while (!FAbort && listing.Next(entry)) {
        // A link is never removed as a folder here: the system would remove an empty target.
        if (entry.IsDots() || !entry.IsFolder() || entry.IsLink()) continue;
        const std::string name = entry.ReachableName(true);
        if (name.empty()) continue;
        const std::string sub = folder + "\\" + name;
        if (!RemoveDirectoryA(sub.c_str())) {
            RemoveEmptySubfolders(sub);
            RemoveDirectoryA(sub.c_str());
        }
    }
}

void TQuorCopyPasteWin::RemoveSourceFolders() {
    for (int i = 0; i < sourceList->ItemCount(); ++i) {
        const std::string source = sourceList->Item(i);
        const DWORD attributes = GetFileAttributesA(source.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if (!link) RemoveEmptySubfolders(source);
        // A drive's root is no folder to remove, as on the system's own drives: under Wine the call
        // would remove the folder that a mapped letter stands for, and the drive with it.
        const bool root = !link && IsVolumeRoot(source);
        // A read-only file system takes the call and keeps the folder.
        if (link || root || !RemoveDirectoryA(source.c_str()) || DirectoryExists(source))
            AppendLog("\r\nBecause folder " + source + " may be being used or not empty, so failed to be deleted!");
    }
}

// The main window: one class, implemented feature by feature in the Mainfrm_*.cpp files named below.
#pragma once

#include "Buttons.h"
#include "ComCtrls.h"
#include "Controls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "ImgList.h"
#include "Menus.h"
#include "Operation.h"
#include "StdCtrls.h"
#include "StringList.h"
#include "SysUtils.h"
#include "TrayIcon.h"
#include "Treelisting.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class CopyPool;  // small copies in flight on worker threads (Copypool.h)
struct CopyJobResult;
class DeletionHandle;
struct FileState;  // which file, its size and write time (Filehandle.h)

struct FolderEntry;  // one entry of a folder listing (Walkutil.h)
class FolderNames;   // the names a destination folder holds (Walkutil.h)

class TQuorCopyPasteWin : public TForm {
public:
    explicit TQuorCopyPasteWin(TComponent* AOwner);
    ~TQuorCopyPasteWin() override;

    // ---- Controls of the stored form (built in Mainfrm_layout.cpp) ----
    // Window body and sections.
    TPanel* Panel18 = nullptr;
    TScrollBox* ScrollBox2 = nullptr;
    TPanel* Panel19 = nullptr;
    TPanel* pExists = nullptr;
    TLabel* Label10 = nullptr;
    TPanel *pr0 = nullptr, *pr1 = nullptr, *pr2 = nullptr, *pr3 = nullptr;

    // Section 0, operation.
    TPanel* CopyCutPanel = nullptr;
    TLabel* CopyCutLabel = nullptr;
    TPanel* CopyCutSubPanel = nullptr;
    TPanel* CopyCutSubPanel2 = nullptr;
    TImage *imcopy1 = nullptr, *imcut1 = nullptr, *imtrash1 = nullptr, *imdelete1 = nullptr, *imcrash1 = nullptr;
    TScrollBox* ScrollBox3 = nullptr;
    TPanel *Panel6 = nullptr, *Panel7 = nullptr;
    TPanel *Panel10 = nullptr, *Panel15 = nullptr, *Panel16 = nullptr, *Panel20 = nullptr, *Panel17 = nullptr;
    TRadioButton *rbCopy = nullptr, *rbCut = nullptr, *rbTrash = nullptr, *rbDelete = nullptr, *rbCrush = nullptr;
    TImage *imcopy = nullptr, *imcut = nullptr, *imtrash = nullptr, *imdelete = nullptr, *imcrash = nullptr;

    // Section 1, sources.
    TPanel* SourcePanel = nullptr;
    TLabel* SourceLabel = nullptr;
    TPanel* SourceSubPanel = nullptr;
    TPanel* SourceSubPanel2 = nullptr;
    TImage* Image7 = nullptr;
    TListBox* sourceList = nullptr;
    TSplitter* Splitter1 = nullptr;
    TPanel* Panel22 = nullptr;
    TPanel* sourceSubPanel3 = nullptr;
    TEdit* sourceEdit = nullptr;
    TBitBtn* sourceButtonAdd = nullptr;
    TBitBtn* sourceButtonRemove = nullptr;
    TPanel* Panel8 = nullptr;
    TButton* BitBtn6 = nullptr;

    // Section 2, filters.
    TPanel* NameFilterPanel = nullptr;
    TLabel* NameFilterLabel = nullptr;
    TPanel* Panel9 = nullptr;
    TPanel* NameFilterSubPanel = nullptr;
    TPanel* NameFilterSubPanel2 = nullptr;
    TImage* Image11 = nullptr;
    TScrollBox* ScrollBox1 = nullptr;
    TPanel* Panel2 = nullptr;
    TLabel* Label1 = nullptr;
    TPanel* FNamePanel = nullptr;
    TComboBox* cbFName = nullptr;
    TPanel* NameFilterSubPanel3 = nullptr;
    TLabel* Label6 = nullptr;
    TCheckBox* cbSelAll = nullptr;
    TCheckListBox* ExtList = nullptr;
    TPanel* ModificationTimeFilterPanel = nullptr;
    TLabel* ModificationTimeFilterLabel = nullptr;
    TLabel *Label2 = nullptr, *Label3 = nullptr;
    TImage *Image6 = nullptr, *Image4 = nullptr;
    TComboBox *cbTL1 = nullptr, *cbTL2 = nullptr;
    TDateTimePicker *dtp1 = nullptr, *dtp2 = nullptr;
    TPanel* SizeFilterPanel = nullptr;
    TLabel* SizeFilterLabel = nullptr;
    TLabel *Label4 = nullptr, *Label5 = nullptr;
    TEdit *EditFSMin = nullptr, *EditFSMax = nullptr;
    TEdit *Edit1 = nullptr, *Edit2 = nullptr;
    TEdit *minEdit3 = nullptr, *maxEdit3 = nullptr;
    TComboBox *cbFSMin = nullptr, *cbFSMax = nullptr;

    // Section 3, destination.
    TPanel* ToPanel = nullptr;
    TLabel* ToLabel = nullptr;
    TPanel* ToSubPanel = nullptr;
    TPanel* ToSubPanel2 = nullptr;
    TImage* Image9 = nullptr;
    TPanel* Panel26 = nullptr;
    TComboBox* cbPath = nullptr;
    TPanel* Panel1 = nullptr;
    TPanel* Panel3 = nullptr;
    TButton* BitBtn3 = nullptr;
    TPanel* Panel14 = nullptr;
    TPanel* Panel4 = nullptr;
    TCheckBox* cbIgnorSubDir = nullptr;
    TBitBtn* BitBtn2 = nullptr;
    TBitBtn* BitBtn4 = nullptr;

    // Section 4, progress.
    TPanel* ProgressPanel = nullptr;
    TLabel* ProgressLabel = nullptr;
    TPanel* ProgressSubPanel = nullptr;
    TPanel* ProgressSubPanel2 = nullptr;
    TShape* Shape1 = nullptr;
    TAnimate* aniSearch = nullptr;
    TProgressBar* aniProgressBar = nullptr;
    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabSheet1 = nullptr;
    TPanel* Panel11 = nullptr;
    TPanel* Panel13 = nullptr;
    TLabel* AllProgressLabel = nullptr;
    TLabel* TimeLabel = nullptr;
    TLabel* LabelSpeed = nullptr;
    TProgressBar* AllProgressBar = nullptr;
    TPanel* Panel12 = nullptr;
    TLabel* FileProgressLabel = nullptr;
    TProgressBar* FileProgressBar = nullptr;
    TPanel* Panel5 = nullptr;
    TAnimate *aniDelete = nullptr, *aniTrash = nullptr, *aniCopy = nullptr;
    TBitBtn* bbPause = nullptr;
    TTabSheet* TabSheet2 = nullptr;
    TMemo* Memo1 = nullptr;

    // Section 5, settings.
    TPanel* SettingsPanel = nullptr;
    TLabel* SettingsLabel = nullptr;
    TPanel* SettingsSubPanel = nullptr;
    TPanel* SettingsSubPanel2 = nullptr;
    TImage* Image1 = nullptr;
    TScrollBox* ScrollBox4 = nullptr;
    TPageControl* PageControl2 = nullptr;
    TTabSheet* tsOptions = nullptr;
    TCheckBox *cbStart = nullptr, *cbContext = nullptr, *cbMonitorClipboard = nullptr;
    TTabSheet* tsAbout = nullptr;
    TLabel *Label7 = nullptr, *Label8 = nullptr, *Label9 = nullptr, *Label11 = nullptr;
    TImage* Image2 = nullptr;

    // Bottom button row.
    TBitBtn* StopSearch = nullptr;
    TAnimate* aniSearch2 = nullptr;
    TBitBtn* bbBegin = nullptr;
    TBitBtn* bbCancel = nullptr;
    TButton* BitBtn1 = nullptr;

    // Components without a window.
    TTimer *Timer1 = nullptr, *Timer2 = nullptr, *SysClipTimer = nullptr, *SearchTimer = nullptr, *Timer3 = nullptr,
           *ReclickBeginButton = nullptr, *aniProgressBarTimer = nullptr, *ParamTimer4 = nullptr;
    TTrayIcon* TrayIcon1 = nullptr;
    TPopupMenu* PopupMenu2 = nullptr;
    TMenuItem *Help1 = nullptr, *Exit1 = nullptr, *About1 = nullptr;
    TImageList* ImageList1 = nullptr;
    TImageList* ImageList2 = nullptr;

    // ---- Run state ----
    HWND FNextClipViewer = nullptr;
    std::string FBrowseStartPath;
    std::string FDestPath;
    int64_t FMaxSize = 0;
    int64_t FMinSize = 0;
    int64_t FFoundBytes = 0;
    int64_t FFoundFiles = 0;
    int64_t FScannedBytes = 0;
    int64_t FScannedFiles = 0;
    uint64_t FStartTick = 0;
    int64_t FProgressUnit = 0;
    int64_t FCopiedBytes = 0;
    int64_t FDoneFiles = 0;
    int64_t FErrorFiles = 0;
    int64_t FFreeBytes = 0;
    TStringList* FMasks = nullptr;
    // While a walk runs the extension list cannot change (its section is disabled and a run takes no
    // new sources): what NamePassesFilter read of it is kept here. Emptied when a walk starts.
    std::map<std::string, bool> FExtChecks;
    // The destination file that the walk has just looked up, and whether a file stood there.
    std::string FLookedUpDest;
    bool FLookedUpDestExists = false;
    // The names of the folder that the files being walked are copied into (Mainfrm_walk.cpp).
    FolderNames* FDestNames = nullptr;
    // The files of the folder being walked that Delete has taken: whether they are really gone is
    // read once for the folder, when the walk leaves it (Mainfrm_walk.cpp).
    std::vector<std::string>* FDeletedInFolder = nullptr;
    bool FStopSearch = false;
    bool FAbort = false;
    bool FPaused = false;
    TStringList* FClipFiles = nullptr;
    std::string FNameFilterFile;
    std::string FHistoryFile;
    TPanel* FSectionPanels[6] = {};
    TLabel* FSectionLabels[6] = {};
    TPanel* FSectionBodies[6] = {};
    TPanel* FSectionIcons[6] = {};
    int FSectionCount = 0;
    TAnimate* FCurrentAnimation = nullptr;

    // ---- Message map and window procedure (Mainfrm_entry.cpp, Mainfrm_clipboard.cpp) ----
    void Dispatch(TMessage& Message) override;
    void WndProc(TMessage& Message) override;
    void WMCopyData(TMessage& Message);
    void WMDropFiles(TMessage& Message);
    // Shows the window top-most, first in the window order and in the foreground, asking the system
    // only for what is not so already.
    void ComeForwardOnTop();

    // ---- Construction (Mainfrm_construct.cpp) ----
    void FormCreate(TObject* Sender);
    // The progress section open, the others folded to their titles, in one pass of the stack.
    void StackSections();

    // ---- Layout (Mainfrm_layout.cpp) ----
    void FormResize(TObject* Sender);

    // ---- Source list (Mainfrm_sources.cpp) ----
    int AddSource(const std::string& path);
    // A path from outside the window (command line, hand-over, drop, clipboard) made a full path and
    // offered to AddSource; -1 when no full path of it fits the path buffer.
    int OfferIncomingPath(const std::string& path);
    void BitBtn1Click(TObject* Sender);
    void sourceButtonAddClick(TObject* Sender);
    void sourceButtonRemoveClick(TObject* Sender);
    void sourceListKeyUp(TObject* Sender, WORD& Key, TShiftState Shift);
    void sourceListClick(TObject* Sender);
    void pExistsClick(TObject* Sender);

    // ---- Masks and file tests (Mainfrm_filters.cpp) ----
    void ParseMasks();
    bool NamePassesFilter(const std::string& lowerName);
    bool ExtMatchesMasks(const std::string& ext);
    std::string RemoveMask(const std::string& text, const std::string& mask);
    TDateTime GetFileModTime(const std::string& path);
    int64_t GetFileSize64(const std::string& path);

    // ---- Filter controls (Mainfrm_filters.cpp) ----
    void cbFNameExit(TObject* Sender);
    void cbFNameClick(TObject* Sender);
    void cbFNameKeyUp(TObject* Sender, WORD& Key, TShiftState Shift);
    void ExtListClickCheck(TObject* Sender);
    void cbSelAllClick(TObject* Sender);
    void cbTL1Change(TObject* Sender);
    void cbTL2Change(TObject* Sender);
    void EditFSMinChange(TObject* Sender);
    void EditFSMaxChange(TObject* Sender);
    void EditFSMinKeyPress(TObject* Sender, char& Key);
    void EditFSMinKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void ScrollBox1MouseWheelUp(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
    void ScrollBox1MouseWheelDown(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);

    // ---- Search (Mainfrm_search.cpp) ----
    void SearchTimerTimer(TObject* Sender);
    void ResetScanState();
    void ScanSources();
    void ScanFolder(const std::string& folder);
    void StopSearchClick(TObject* Sender);

    // ---- Progress display and report (Mainfrm_progress.cpp) ----
    void UpdateProgressDisplay(int64_t bytes);
    void bbCancelClick(TObject* Sender);
    void aniProgressBarTimerTimer(TObject* Sender);
    void aniSearchStart(TObject* Sender);

    // ---- One-file operation (Mainfrm_onefile.cpp) ----
    // `expected`, when known, is the final path the walk met the file under: Cut and Crush act on the
    // file only while its own handle still leads there.
    void ProcessOneFile(const std::string& src, const std::string& dst, int64_t size, TOperation op,
                        const std::wstring& expected = std::wstring());
    std::string MakeStampedName(const std::string& path, const std::string& tag);
    std::string LastErrorText();
    // What CopyProgressRoutine answers for the window it was given: the file bar brought up to date,
    // the window's messages handled every few milliseconds, then stop or cancel for "Pause" and
    // "Cancel". At the stream switch (before the first byte) FCopyRead, when set, gets the state of
    // the open source.
    DWORD CopyProgress(int64_t total, int64_t done, DWORD reason, HANDLE source);

    // ---- Operation walk (Mainfrm_walk.cpp) ----
    // 0 after the walk; -1 when a Copy or Cut had no destination folder and treated nothing.
    int RunOperation(TOperation op);
    void ProcessFolder(const std::string& src, const std::string& dst, TOperation op);
    // True when the folder and all it held are gone; what it refuses to touch is logged as an error.
    bool DeleteFolderTree(const std::string& folder);
    void RemoveEmptySubfolders(const std::string& folder);
    void RemoveSourceFolders();

    // ---- Run control (Mainfrm_run.cpp) ----
    // A run is active: "Pause" shows and "Begin" is disabled, from the window state for the run until
    // the report has put the window back (either sign alone counts). Handlers that must not act during
    // a run ask this.
    bool RunIsActive() const;
    // A search runs: "Stop searching..." is enabled from the search's start until it has unwound.
    bool SearchRuns() const;
    void bbBeginClick(TObject* Sender);
    void bbPauseClick(TObject* Sender);
    void ReclickBeginButtonTimer(TObject* Sender);
    void ParamTimer4Timer(TObject* Sender);

    // ---- Sections, titles and operation choice (Mainfrm_sections.cpp) ----
    void RefreshSectionTitles(int open);
    // The section that a running fold animation is opening, else the open one.
    int OpenOrOpeningSection() const;
    void OpenSection(int index);
    void CopyCutLabelClick(TObject* Sender);
    void CopyCutLabelMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void DrawSectionFrame(TPanel* panel);
    void Timer3Timer(TObject* Sender);
    void FinishFoldAnimation();  // a fold animation that runs reaches its end at once
    void PageControl1DrawTab(TObject* Control, int TabIndex, const TRect& Rect, bool Active, HDC Dc);
    void rbCopyClick(TObject* Sender);
    // An operation's radio button, and its small picture in the operation section's title.
    TRadioButton* OperationButton(TOperation op) const;
    TImage* OperationTitlePicture(TOperation op) const;

    // ---- Embedded folder trees (Mainfrm_trees.cpp) ----
    struct BrowseCall;  // one call of the shell's browse dialog: the data its callback gets
    void Timer1Timer(TObject* Sender);
    void Timer2Timer(TObject* Sender);
    void BitBtn3Click(TObject* Sender);
    void BitBtn6Click(TObject* Sender);
    void Splitter1Moved(TObject* Sender);
    void cbPathChange(TObject* Sender);

    // ---- Clipboard monitoring (Mainfrm_clipboard.cpp) ----
    void SysClipTimerTimer(TObject* Sender);

    // ---- New folder and rename (Mainfrm_newfolder.cpp) ----
    void BitBtn2Click(TObject* Sender);
    void BitBtn4Click(TObject* Sender);

    // ---- Settings and Explorer integration (Mainfrm_settings.cpp) ----
    void ReadSettings();
    void cbStartClick(TObject* Sender);
    void cbContextClick(TObject* Sender);
    void cbMonitorClipboardClick(TObject* Sender);

    // ---- Tray, window close, help and about (Mainfrm_tray.cpp) ----
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void TrayIcon1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Exit1Click(TObject* Sender);
    void Label8Click(TObject* Sender);
    void Label9Click(TObject* Sender);
    void Label11Click(TObject* Sender);

private:
    // Builds every control of the stored form with its properties and events (Mainfrm_layout.cpp).
    void CreateControls();
    // Each feature file may add its own private helpers below, in its own group.

    // -- Mainfrm_layout.cpp --
    void CreateOperationSection();
    void CreateSourcesSection();
    void CreateFiltersSection();
    void CreateDestinationSection();
    void CreateProgressSection();
    void CreateSettingsSection();
    void CreateButtonRow();
    void CreateComponents();
    void WireEvents();
    // -- Mainfrm_sections.cpp --
    bool FChoosingOperation = false;  // rbCopyClick is at work (checking a button from code clicks it)
    // -- Mainfrm_sources.cpp --
    // -- Mainfrm_filters.cpp --
    // -- Mainfrm_search.cpp --
    std::vector<std::string> FListedExts;  // the extension entries this search has listed, ascending
    std::vector<int64_t> FListedTimes;     // the times it has listed (TimeKey), ascending
    // The listing of a source that a hand-over has just added, started ahead of the search it asks
    // for; that search takes it when it comes to the source, and it goes with the search's end.
    std::unique_ptr<TreeListing> FSearchAhead;
    bool FScanLabelStale = false;          // an entry was met since the search last wrote ProgressLabel
    DWORD FScanLabelTick = 0;              // when it last wrote it (GetTickCount)
    bool FSearchBrokeOff = false;          // a listing of the running search broke off before its end
    uint64_t FScanTimeStep = UINT64_MAX;   // the 2-second step of the file time it last converted
    TDateTime FScanTime = 0;               // and what that conversion gave
    DWORD FSearchStartTick = 0;            // when the search began (GetTickCount)
    bool FSearchAnimating = false;         // its animation plays: it starts once the search has lasted a while
    void PlaySearchAnimation();
    void EndSearch();
    void ListAheadForSearch(const std::string& source);
    std::unique_ptr<TreeListing> TakeListing(const std::string& folder);
    void ScanListedFolder(TreeListing& tree);  // the folder's Enter taken: its entries up to its Leave
    TDateTime ModTimeOf(const FILETIME& lastWrite);
    void CountFile(const std::string& name, TDateTime time, int64_t size);
    void WriteScanLabel(bool now);  // now: whatever time has passed since the last write
    // -- Mainfrm_progress.cpp --
    // While a walk runs, the progress texts and bars (the overall ones and the file line: its label,
    // its bar and the speed) are written together at most every few hundred milliseconds, at the
    // message pumps only when that time is up, and in full before the walk waits for the user
    // (FlushProgress): a file does not pay for texts nobody can read. Outside a walk every call
    // writes them.
    bool FDeferProgress = false;
    bool FProgressStale = false;
    DWORD FProgressShownAt = 0;
    bool ProgressDue() const;
    void ShowProgress();
    struct FileLine {
        std::string caption, speed;
        int64_t barTotal = 0, barValue = 0;
        bool captionStale = false, barStale = false, speedStale = false;
    } FFileLine;
    void ShowFileLine();

public:
    void FlushProgress();
    // At a message pump of the walk or the copy: the texts when their time is up.
    void PumpProgress();
    void ShowFileCaption(const std::string& text);
    void ShowFileBar(int64_t total, int64_t value);
    void ShowSpeed(const std::string& text);

private:
    // -- Mainfrm_onefile.cpp --
    void TrashOneFile(const std::string& src);
    // With `opened`, the file is deleted through that handle (the walk has checked where it leads).
    void DeleteOneFile(const std::string& src, DeletionHandle* opened = nullptr);
    // The log line and counters of a file that Delete could not take away.
    void FailedToDelete(const std::string& src, DWORD error);
    void CrushOneFile(const std::string& src, const std::wstring& expected);
    // The backwards overwrite of Crush; ERROR_SUCCESS, or the error of the step that failed.
    DWORD OverwriteForCrush(HANDLE file, const std::string& path);
    void CopyOneFile(const std::string& src, const std::string& dst, int64_t size, bool cut,
                     const std::wstring& expected);
    // The existing-file way of a copy to `dst`: `known` when the file was found there before the
    // copy; otherwise the copy's create found one there (it came since the name was looked up or
    // listed), and it is looked at again first. `walkDst` is the path the walk built.
    void CopyOverExisting(const std::string& src, const std::string& walkDst, std::string dst, int64_t size,
                          bool cut, const std::wstring& expected, bool known);
    // A complete copy counted, Cut's source deleted (only while it is the file that was copied and its
    // copy still lies at `dst`) and the speed shown; `copied` is the source's state before the copy,
    // `read` the one the copy read.
    void CountCopied(const std::string& src, const std::string& dst, int64_t size, bool cut,
                     const std::wstring& expected, const FileState& copied, const FileState& read);
    void CopyFailed(const std::string& src, const std::string& dst, DWORD error);
    void ClearFileLine();
    // The copy with its progress, "Pause" and "Cancel", counted, and logged when it fails; with `onlyNew`
    // a file found standing at `dst` is left as it is, and false comes back with nothing logged.
    bool CopyCounted(const std::string& src, const std::string& dst, int64_t size, bool cut,
                     const std::wstring& expected, bool onlyNew, DWORD oldAttributes);
    // True when `dst` is the source itself (by volume and file index) and Cut leaves it; for Copy the
    // copy goes to a free "Copy of" name beside it, put into `dst`.
    bool CopiesOntoItself(const std::string& src, std::string& dst, bool cut);
    // Cut's delete of a copied source, only while it is the file the copy found (`copied`).
    void DeleteCopiedSource(const std::string& src, const std::wstring& expected, const FileState& copied,
                            const FileState& read);
    // The answer to an existing destination file (the remembered one, or the dialog's), carried out up
    // to the copy: 1 means copy to `dst` (which Auto Rename may have changed), anything else means not.
    // `oldAttributes` gets the attributes that Overwrite took from the old file, or
    // INVALID_FILE_ATTRIBUTES.
    int ResolveExistingFile(const std::string& src, std::string& dst, int64_t size, DWORD& oldAttributes);
    std::string FlattenedDestination(const std::string& dst) const;
    void AppendLog(const std::string& entry);
    DWORD FCopyPumpTick = 0;         // when the copy's progress last let the window handle its messages
    FileState* FCopyRead = nullptr;  // set by Cut: gets the state of the file that the copy reads
    // -- Mainfrm_walk.cpp --
    std::wstring FDestReal;                // final path of the run's destination folder (Copy, Cut)
    std::vector<std::wstring> FWalkTrail;  // final paths of the folders the walk is inside, outermost first
    TDateTime FTimeFrom = 0, FTimeTo = 0;  // the time window of the filters, taken when a walk starts
    // Removes the folder that a Replace moved aside once the new one is filled without a failure;
    // otherwise the old one stays where it waits, and the log says where.
    void FinishReplace(const std::string& folder, const std::string& old, int64_t errorsBefore);
    // The folders that a Replace moved aside and that wait for their new ones to be filled.
    int FReplacesPending = 0;
    // Whether a copy is written through to the disk before it counts: Cut's copies (their sources go
    // next) and those into a folder that replaces an old one (which goes once they are complete).
    bool FlushesCopy(bool cut) const { return cut || FReplacesPending > 0; }
    void TakeTimeWindow();
    void RunFileSource(const std::string& source, const std::string& dest, TOperation op);
    void RunFolderSource(const std::string& source, const std::string& dest, TOperation op);
    // `dstMade`: the walk has just created the folder `dst`, which holds nothing yet.
    void WalkFolder(const std::string& src, const std::string& dst, TOperation op, const std::wstring& real,
                    bool dstMade = false);
    void WalkSubfolder(const std::string& src, const std::string& dst, TOperation op, const std::wstring& real,
                       const FolderEntry& entry);
    void WalkFile(const std::string& src, const std::string& dst, TOperation op, const std::wstring& real,
                  const FolderEntry& entry);
    bool PassesFilters(const std::string& name, TDateTime time, int64_t size);
    void HandOnFile(const std::string& path, const std::string& dst, int64_t size, TOperation op,
                    const std::wstring& expected);
    bool DestinationFileIsSafe(const std::string& dst);
    // Counts a file to be copied to `dst` into its destination folder's names; from a folder's
    // kCopyFolderFrom-th name on, its copies are written in a folder of their own there.
    void CountCopyInto(const std::string& dst);
    // The walk leaves the destination folder of `names`: its folder for copies goes once every copy
    // into it is applied, and so does an empty one a killed run left there.
    void EndCopyFolder(FolderNames& names);
    // Each of the files that Delete took from `folder` (`deleted`) and that is still listed there
    // is logged and counted as not deleted.
    void ConfirmDeleted(const std::string& folder, const std::vector<std::string>& deleted);
    bool LinkWouldLoop(const std::wstring& target) const;
    // True, logged and counted, when removing or moving aside `folder` would take a source with it.
    bool HoldsASource(const std::string& folder, const std::string& walked);
    bool FKeepWindowShown = false;  // the run failed before it began: its end leaves the window up
    int AskFolderQuestion(const std::string& folder);
    void RemoveLinkOrLog(const std::string& link);
    void WaitWhilePaused();
    // -- Mainfrm_inflight.cpp --
    // Copies of small files to names known to be free run on the pool's workers while the walk goes
    // on; their results are applied here, on the window's thread, in the walk's order. Whatever else
    // logs, asks or acts on the destination first applies every earlier copy's result
    // (ApplyCopies(true)), so the log, the counters and the questions come as from a walk that
    // copies one file after another.
    struct PooledCopy {
        std::string src, dst;
        int64_t size = 0;
        bool cut = false;
        std::wstring expected;
    };
    std::unique_ptr<CopyPool> FPool;            // during a Copy or Cut walk, from its first file for workers
    int FPoolWorkers = 0;                       // the workers its pool gets (0: the walk copies every file itself)
    std::deque<PooledCopy> FPooled;             // handed to the pool, not yet applied, in order
    std::unordered_multiset<std::string> FPooledNames;  // their destinations, lower-cased
    bool FApplyingCopies = false;               // a result is being applied: its own log lines go straight in
    void StartCopyPool(TOperation op);
    void EndCopyPool();
    // True when the file may be copied in flight by what is known before its destination is looked at.
    bool MayCopyInFlight(TOperation op, int64_t size) const;
    bool CopyIsInFlightTo(const std::string& dst) const;
    void SubmitCopy(const std::string& src, const std::string& dst, int64_t size, bool cut,
                    const std::wstring& expected);
    // The results of the copies in flight that have ended, in order; with `all`, waits (handling the
    // window's messages) until every one is applied.
    void ApplyCopies(bool all);
    void ApplyCopy(const PooledCopy& copy, const CopyJobResult& result);
    void WaitForCopies();
    // Tells the workers of "Pause", "Go On" and "Cancel" (and of a close).
    void SyncCopyPool();
    // -- Mainfrm_run.cpp --
    // bbBeginClick is inside its run, before the run's own report: a "Cancel" pressed meanwhile only
    // raises the abort flag, and the run's end comes back for the one report.
    bool FInsideRun = false;
    void TurnOffRememberedAnswers();
    void AddToHistory(TComboBox* box, const std::string& file);
    TOperation ChosenOperation() const;
    void ShowRunControls(TOperation op);
    void WritePlan();
    bool AskFreeSpace();
    // The walk and the search let the window handle its messages at least this often, also inside a
    // large folder, so that "Cancel", "Pause" and a close act within a fraction of a second.
    DWORD FPumpTick = 0;  // when they last did (GetTickCount)
    bool PumpDue();
    // -- Mainfrm_trees.cpp --
    // Lets a browse call that returns after the window has gone leave the window alone.
    struct TreesLifeToken {
        std::shared_ptr<bool> alive = std::make_shared<bool>(true);
        ~TreesLifeToken() { *alive = false; }
    };
    TreesLifeToken FTreesLife;
    bool FWritingDestText = false;  // SetDestText is at work: cbPathChange leaves the tree alone
    struct BrowseSide;              // the state and controls of one of the two trees
    void RunBrowseStep(const BrowseSide& side);
    void OpenDestinationBrowser();
    void OpenSourceBrowser();
    // Writes the destination field from code without sending the destination tree a select request.
    void SetDestText(const std::string& text);
    // Tells the destination tree to select a folder just created and gives the tree the focus.
    void SelectNewDestFolder(const std::string& path);
    // The user is in the destination field: the tree's reports leave its text alone.
    bool DestTextHasFocus() const;
    static int CALLBACK DestinationBrowseCallback(HWND dialog, UINT msg, LPARAM lParam, LPARAM data);
    static int CALLBACK SourceBrowseCallback(HWND dialog, UINT msg, LPARAM lParam, LPARAM data);
    // -- Mainfrm_clipboard.cpp --
    // WM_DRAWCLIPBOARD: passes the notice on, then captures a list of files that is on the clipboard.
    void ClipboardChanged(TMessage& Message);
    // -- Mainfrm_settings.cpp --
    // -- Mainfrm_tray.cpp --
    void StopForClose();

public:
    bool FClosing = false;  // the window is closing: the run and the search end and write nothing more
};

extern TQuorCopyPasteWin* QuorCopyPasteWin;

// Test seam (Mainfrm_construct.cpp): when set, the constructor takes its result as the first
// command-line argument instead of reading the process's command line.
extern std::function<std::string()> StartArgumentHook;

// The full path of `path` (relative parts resolved against the current folder, "." and ".."
// taken out), of any length; false when the system makes none (Mainfrm_sources.cpp).
bool FullPathOf(const std::string& path, std::string& full);

// The windows of the two embedded browse dialogs and their tree views (Mainfrm_trees.cpp); none until
// they exist. FormResize (Mainfrm_layout.cpp) fits them to their panels.
extern HWND DestBrowseDialog, SourceBrowseDialog, DestTreeView, SourceTreeView;
// The step counters of the two trees' timers (-1: the next tick opens the dialog).
extern int DestBrowseStep, SourceBrowseStep;
// Tells a tree to select a path (BFFM_SETSELECTIONA); a dialog not yet opened gets nothing.
void SendSelectRequest(HWND dialog, const std::string& path);
// The last "SysTreeView32" window found depth-first under the parent, or none.
HWND FindTreeViewChild(HWND parent);
// Ends every embedded browse dialog (the destination's, the source's, then any that a restart left
// open): their pending browse calls return once the message loop gets back to them. The close of
// the main window calls it.
void CloseBrowseDialogs();

// Test seam (Mainfrm_inflight.cpp): the worker threads of the next runs' small copies; 0 or 1 copies
// every file on the window's thread, -1 (the default) sizes them to the machine.
void SetCopyWorkersForRuns(int workers);
// The worker threads a run starts with (0 or 1: none).
int CopyWorkersForRuns();

// True when the destination is the source or lies inside it (Mainfrm_run.cpp).
bool IsSameOrSubPath(const std::string& source, const std::string& destination);

// The progress routine of every file copy (Mainfrm_onefile.cpp), with the main window as its data:
// feeds FileProgressBar, lets "Pause" and "Cancel" act during the copy, and answers stop or cancel
// for them (TQuorCopyPasteWin::CopyProgress). Without a window it cancels.
DWORD CALLBACK CopyProgressRoutine(LARGE_INTEGER totalSize, LARGE_INTEGER totalTransferred, LARGE_INTEGER streamSize,
                                   LARGE_INTEGER streamTransferred, DWORD stream, DWORD reason, HANDLE source,
                                   HANDLE destination, LPVOID data);
// Test seam (Mainfrm_onefile.cpp): when set, told of every crush write (the file, the offset from its
// start, the length) just before it is made.
extern std::function<void(const std::string& path, int64_t offset, DWORD length)> CrushWriteHook;
// Test seam (Mainfrm_settings.cpp): when set, told of every registry write of the settings (the
// root, the key's path, the value's name) just before it is made; throwing stands for a refused write.
extern std::function<void(HKEY root, const std::string& key, const std::string& name)> SettingsWriteHook;
// Test seam (Mainfrm_tray.cpp): when set, called with the target instead of having the shell open it.
extern std::function<void(const std::string& target)> ShellOpenHook;

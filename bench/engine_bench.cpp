// Whole runs of the real engine on a main window, against the system's tools and bare loops.
//   engine   Copy of a tree of 20,000 small files, Delete of that tree and Copy of one 1 GiB file, each
//            by "Begin" on a real main window (the walk, the filters, the progress texts and the message
//            pumping included), side by side with Wine's xcopy.exe and cmd /c rd /s /q, a bare
//            read/write loop and a bare attribute-and-delete loop, and native cp and rm.
// Options: --dir=/linux/path (default /tmp/quorcopy-engine-PID), --runs=N (default 3),
//          --parts=big,small (default both), --keep (leave the data behind).
#include "Bench.h"

#include "Existsform.h"
#include "Filetests.h"
#include "Folderexists.h"
#include "Mainfrm.h"
#include "Walkutil.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Chunk size for the bare loops the engine is compared with; LoopCopyFile passes it with a reused
// buffer.
const uint32_t kLoopChunk = 1024 * 1024;

// ---- Bare loops ----

bool LoopCopyFile(const std::string& from, const std::string& to) { return LoopCopy(from, to, kLoopChunk, true); }

// ---- The engine on a window ----

// The main window as the program builds it, with its questions answered: "Yes" to the free-space
// question, Skip to a conflict (none arises on a fresh destination).
class EngineWindow {
public:
    // Creates the application only when none exists yet. The two hooks are global and stay set
    // until the destructor: every message box answers IDYES, and every modal form returns
    // AnswerSkip.
    EngineWindow() {
        if (!Application) {
            new TApplication();
            Application->Initialize();
        }
        Application->SetTitle("Vandle");
        MessageBoxHook = [](HWND, const std::string&, const std::string&, UINT) { return IDYES; };
        TCustomForm::ShowModalHook = [](TCustomForm*) { return static_cast<TModalResult>(AnswerSkip); };
        // Owned by this object and deleted in the destructor.
        window_ = new TQuorCopyPasteWin(Application);
        // The history files the runs write beside the program go again at the end, unless they were there.
        for (const std::string& file : {window_->FNameFilterFile, window_->FHistoryFile})
            if (!FileExists(file)) created_.push_back(file);
        // The folder trees would open the shell's browse dialogs, whose loops do not return.
        window_->Timer1->SetEnabled(false);
        window_->Timer2->SetEnabled(false);
        // The global is pointed at this window, so code reaching the window through it
        // (EngineCostsBenchmark does) works on this instance.
        QuorCopyPasteWin = window_;
        Application->SetMainForm(window_);
    }
    // Deletes the window, then removes only the history files that did not exist at construction,
    // then clears both hooks so later code gets real dialogs again.
    ~EngineWindow() {
        delete window_;
        for (const std::string& file : created_) DeleteFileA(file.c_str());
        MessageBoxHook = nullptr;
        TCustomForm::ShowModalHook = nullptr;
    }
    // Copying would leave two owners of `window_`, and the window would be deleted twice.
    EngineWindow(const EngineWindow&) = delete;
    EngineWindow& operator=(const EngineWindow&) = delete;

    // Sources, operation and destination as the user sets them, then the search (timed apart);
    // returns the seconds of "Begin", or < 0 when the run reported errors.
    double Run(TOperation op, const std::string& source, const std::string& destination, double* searchSeconds) {
        // A Delete passes "" as the destination. The source list is emptied first so each run has
        // exactly one source. SearchTimerTimer is called directly instead of waiting for the
        // timer, and its time is measured apart from Begin.
        window_->OperationButton(op)->SetChecked(true);
        while (window_->sourceList->ItemCount() > 0) window_->sourceList->DeleteItem(0);
        window_->AddSource(source);
        window_->cbPath->SetText(destination);
        const double searchStart = Seconds();
        window_->SearchTimerTimer(window_->SearchTimer);
        if (searchSeconds) *searchSeconds = Seconds() - searchStart;
        const double start = Seconds();
        window_->bbBeginClick(window_->bbBegin);
        const double elapsed = Seconds() - start;
        // The error count is read after the timing. A nonzero count turns the run into -1, which
        // later shows as FAILED.
        if (window_->FErrorFiles != 0) {
            std::fprintf(stderr, "the engine reported %lld errors\n", static_cast<long long>(window_->FErrorFiles));
            return -1;
        }
        return elapsed;
    }

private:
    // Set in the constructor and owned until the destructor.
    TQuorCopyPasteWin* window_ = nullptr;
    // History files this object created and must delete at the end.
    std::vector<std::string> created_;
};

// Runs each contender `runs` times, round by round, and prints medians and ratios to the first.
std::vector<double> Compare(const std::string& title, const std::vector<Contender>& contenders, int runs) {
    const ContenderTimes results = RunContenders(contenders, runs);
    std::printf("\n%s (median of %d runs; ratio = time / engine time)\n", title.c_str(), runs);
    const double engine = Median(results.times[0]);
    const std::vector<double> medians = PrintContenderRows(contenders, results, 34, [&](size_t c, double median) {
        std::printf(" %8.3f s   ratio %5.2f   result %s", median, engine > 0 ? median / engine : 0.0,
                    results.verdicts[c].c_str());
    });
    std::fflush(stdout);
    return medians;
}

// Runs small Copy, small Delete and then 1 GiB Copy, all on one EngineWindow that is built once
// and reused for every run.
int EngineBenchmark(const BenchOptions& options) {
    BenchSetup setup;
    if (!PrepareData(options, "/tmp/quorcopy-engine-" + std::to_string(GetCurrentProcessId()), setup)) return 1;
    const BenchData& data = setup.data;
    const int runs = setup.runs;

    EngineWindow engine;
    double searchSeconds = 0;
    const std::string out = data.Unix("out/copy");
    // `fresh` removes the destination so that xcopy /I and cp -r create it as the copy of the tree
    // itself. `freshFolder` leaves an empty folder instead, because the engine copies the tree
    // into it, which is why its check looks at out/tree.
    const auto fresh = [&] { RunShell("rm -rf " + out + " && sync"); };
    const auto freshFolder = [&] { RunShell("rm -rf " + out + " && mkdir -p " + out + " && sync"); };
    const auto same = [&](const std::string& a, const std::string& b, bool tree) {
        return SameContent(a, b, tree, data.root);
    };
    const auto gone = [&](const std::string& path) {
        return ShellVerdict("test -e " + path, "LEFT", "gone", data.root);
    };

    std::vector<double> smallCopy, smallDelete, bigCopy;
    if (setup.small) {
        const std::string tree = data.Unix("tree");
        // Each contender is given as {name, timed run, untimed prepare, check of the first
        // result}.
        smallCopy = Compare(
            "Copy of 20,000 files of 4 KiB in 200 folders",
            {
                {"engine: Begin on a window",
                 [&] { return engine.Run(TOperation::Copy, data.Win("tree"), WindowsPath(out), &searchSeconds); },
                 freshFolder, [&] { return same(tree, out + "/tree", true); }},
                {"bare read/write loop, 1 MiB",
                 [&] { return TimeIt([&] { return CopyTree(data.Win("tree"), WindowsPath(out), LoopCopyFile); }); },
                 fresh, [&] { return same(tree, out, true); }},
                {"xcopy.exe /E /I (with its start)",
                 [&] {
                     // /E copies subfolders and /I treats the missing destination as a folder; /Q
                     // and /Y suppress listing and prompts. The start of xcopy.exe is inside the
                     // timing.
                     const std::string line = "\"" + SystemTool("xcopy.exe") + "\" /E /I /Q /Y " + data.Win("tree") +
                                              " " + WindowsPath(out) + "\\";
                     return TimeIt([&] { return RunProgram(line) == 0; });
                 },
                 fresh, [&] { return same(tree, out, true); }},
                {"cp -r --reflink=never (native)",
                 [&] { return TimeShell("cp -r --reflink=never " + tree + " " + out, data.root); }, fresh,
                 [&] { return same(tree, out, true); }},
            },
            runs);
        // `searchSeconds` is overwritten by every engine run, so this prints the search time of
        // the last one.
        std::printf("  (the search before each engine run took %.3f s more)\n", searchSeconds);

        const std::string victim = data.Unix("out/victim");
        // Before every Delete run the tree is copied again outside the timing, so each contender
        // deletes the same content.
        const auto makeVictim = [&] { RunShell("rm -rf " + victim + " && cp -r " + tree + " " + victim + " && sync"); };
        smallDelete = Compare("Delete of 20,000 files of 4 KiB in 200 folders",
                              {
                                  {"engine: Begin on a window",
                                   [&] { return engine.Run(TOperation::Delete, WindowsPath(victim), "", nullptr); },
                                   makeVictim, [&] { return gone(victim); }},
                                  {"bare attribute-and-delete loop",
                                   [&] { return TimeIt([&] { return LoopDeleteTree(WindowsPath(victim)); }); },
                                   makeVictim, [&] { return gone(victim); }},
                                  {"cmd /c rd /s /q (with its start)",
                                   [&] {
                                       // The start of cmd.exe counts in the time, as with xcopy.
                                       const std::string line =
                                           "\"" + SystemTool("cmd.exe") + "\" /c rd /s /q " + WindowsPath(victim);
                                       return TimeIt([&] { return RunProgram(line) == 0; });
                                   },
                                   makeVictim, [&] { return gone(victim); }},
                                  {"rm -rf (native)", [&] { return TimeShell("rm -rf " + victim, data.root); },
                                   makeVictim, [&] { return gone(victim); }},
                              },
                              runs);
    }
    if (setup.big) {
        const std::string file = data.Unix("big.bin");
        bigCopy = Compare(
            "Copy of one file of 1 GiB",
            {
                {"engine: Begin on a window",
                 [&] { return engine.Run(TOperation::Copy, data.Win("big.bin"), WindowsPath(out), nullptr); },
                 freshFolder, [&] { return same(file, out + "/big.bin", false); }},
                {"bare read/write loop, 1 MiB",
                 [&] {
                     // The destination file name is given explicitly, so this contender needs the
                     // folder that `freshFolder` leaves.
                     return TimeIt([&] { return LoopCopyFile(data.Win("big.bin"), WindowsPath(out) + "\\big.bin"); });
                 },
                 freshFolder, [&] { return same(file, out + "/big.bin", false); }},
                {"xcopy.exe (with its start)",
                 [&] {
                     // Without /I, xcopy copies the single file into the folder named by the
                     // trailing backslash.
                     const std::string line = "\"" + SystemTool("xcopy.exe") + "\" /Q /Y " + data.Win("big.bin") + " " +
                                              WindowsPath(out) + "\\";
                     return TimeIt([&] { return RunProgram(line) == 0; });
                 },
                 freshFolder, [&] { return same(file, out + "/big.bin", false); }},
                {"cp --reflink=never (native)",
                 [&] { return TimeShell("cp --reflink=never " + file + " " + out + "/big.bin", data.root); },
                 freshFolder, [&] { return same(file, out + "/big.bin", false); }},
            },
            runs);
    }

    // The indexes assume the contender order shown. A line is printed only when all four medians
    // exist and both ones used are positive. For example, 3.0 s against a 2.5 s loop gives 1.20,
    // within the 1.30 goal.
    std::printf("\ngoals (contenders: 0 engine, 1 bare loop, 2 system tool, 3 native)\n");
    if (smallCopy.size() == 4 && smallCopy[0] > 0) {
        if (smallCopy[1] > 0)
            std::printf("  small-file Copy: %.2f times the bare loop's time (goal 1.30 or less)\n",
                        smallCopy[0] / smallCopy[1]);
        if (smallCopy[2] > 0)
            std::printf("  small-file Copy: %.2f times as fast as xcopy (goal 2.00 or more)\n",
                        smallCopy[2] / smallCopy[0]);
    }
    if (smallDelete.size() == 4 && smallDelete[0] > 0) {
        if (smallDelete[1] > 0)
            std::printf("  small-file Delete: %.2f times the bare loop's time (goal 1.30 or less)\n",
                        smallDelete[0] / smallDelete[1]);
        if (smallDelete[2] > 0)
            std::printf("  small-file Delete: %.2f times as fast as rd /s /q (goal above 1.00)\n",
                        smallDelete[2] / smallDelete[0]);
    }
    // The 1 GiB Copy is compared only with the bare loop and has no goal.
    if (bigCopy.size() == 4 && bigCopy[0] > 0 && bigCopy[1] > 0)
        std::printf("  1 GiB Copy: %.2f times the bare loop's time\n", bigCopy[0] / bigCopy[1]);
    std::fflush(stdout);
    FinishData(setup);
    return 0;
}

// Microseconds per call of `work`, over `count` calls.
double PerCall(int count, const std::function<void(int)>& work) {
    const double start = Seconds();
    for (int i = 0; i < count; ++i) work(i);
    return (Seconds() - start) * 1e6 / count;
}

// What one file costs the walk apart from its copy: the pieces measured on a real window.
int EngineCostsBenchmark(const BenchOptions& options) {
    // Builds its own data rather than using PrepareData: `count` files in src, each kTreeFileSize
    // bytes.
    const int count = options.GetInt("count", 2000);
    BenchData data;
    data.root = options.Get("dir", "/tmp/quorcopy-engine-costs-" + std::to_string(GetCurrentProcessId()));
    RunShell("rm -rf " + data.root + " && mkdir -p " + data.root + "/src " + data.root + "/out");
    std::vector<char> piece(kTreeFileSize, 'x');
    for (int i = 0; i < count; ++i)
        WriteAll(data.Win("src") + "\\f" + std::to_string(i) + ".dat", piece, kTreeFileSize);
    EngineWindow engine;
    // The same window the EngineWindow above built, reached through the global its constructor
    // set.
    TQuorCopyPasteWin* w = QuorCopyPasteWin;
    w->rbCopy->SetChecked(true);
    w->AddSource(data.Win("src"));
    w->cbPath->SetText(data.Win("out"));
    // Puts the window by hand into the state of a Copy from src to out, because the pieces below
    // are called directly rather than through Begin.
    w->SearchTimerTimer(w->SearchTimer);
    w->ParseMasks();
    w->FStartTick = GetTickCount();
    w->FProgressUnit = 1024;
    // The bar maximum is in FProgressUnit units, so 8,192,000 found bytes give a maximum of 8000.
    w->AllProgressBar->SetMax(static_cast<int>(w->FFoundBytes / 1024));
    w->FDestPath = data.Win("out");

    std::printf("microseconds per call, %d calls each\n", count);
    const auto row = [](const char* what, double us) { std::printf("  %-44s %9.1f\n", what, us); };
    // Rows indented by two spaces measure parts of the row above them.
    row("UpdateProgressDisplay", PerCall(count, [&](int) { w->UpdateProgressDisplay(4096); }));
    row("label SetCaption (changing text)",
        PerCall(count, [&](int i) { w->FileProgressLabel->SetCaption("Copying " + std::to_string(i)); }));
    // Alternating between i & 1 values means consecutive calls never set the same maximum and
    // position twice.
    row("progress bar SetMax + SetPosition", PerCall(count, [&](int i) {
            w->FileProgressBar->SetMax(4096 + (i & 1));
            w->FileProgressBar->SetPosition(i & 1);
        }));
    row("  SetWindowTextA alone on the label", PerCall(count, [&](int i) {
            SetWindowTextA(w->FileProgressLabel->Handle(), ("Copying " + std::to_string(i)).c_str());
        }));
    row("  InvalidateRect alone on the label",
        PerCall(count, [&](int) { InvalidateRect(w->FileProgressLabel->Handle(), nullptr, TRUE); }));
    row("  PBM_SETPOS alone", PerCall(count, [&](int i) {
            SendMessageA(w->FileProgressBar->Handle(), PBM_SETPOS, static_cast<WPARAM>(i & 1), 0);
        }));
    FILETIME stamp;
    GetSystemTimeAsFileTime(&stamp);
    row("FileTimeToModTime", PerCall(count, [&](int i) {
            FILETIME t = stamp;
            // Each call moves the time forward by 2 s (20,000,000 units of 100 ns), so every call
            // converts a different time.
            t.dwLowDateTime += static_cast<DWORD>(i) * 20000000u;
            FileTimeToModTime(t);
        }));
    row("dtp1->DateTime()", PerCall(count, [&](int) { w->dtp1->DateTime(); }));
    row("NamePassesFilter", PerCall(count, [&](int) { w->NamePassesFilter("file1.dat"); }));
    row("Application->ProcessMessages (nothing queued)", PerCall(count, [&](int) { Application->ProcessMessages(); }));
    const std::string sample = data.Win("src") + "\\f0.dat";
    // The same file every time, so this measures repeated lookups of one path.
    row("FinalPathOf (a file)", PerCall(count, [&](int) { FinalPathOf(sample); }));
    row("  CreateFile + CloseHandle alone", PerCall(count, [&](int) {
            HANDLE h = CreateFileA(sample.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
            CloseHandle(h);
        }));
    row("  with FileNameInfo instead of the final path", PerCall(count, [&](int) {
            HANDLE h = CreateFileA(sample.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
            // The union gives FILE_NAME_INFO 4096 bytes of room for the name, aligned for the
            // structure.
            union {
                FILE_NAME_INFO info;
                char space[4096];
            } name;
            GetFileInformationByHandleEx(h, FileNameInfo, &name, sizeof name);
            CloseHandle(h);
        }));
    // A new missing name on every call.
    row("GetFileAttributesA (a missing file)",
        PerCall(count, [&](int i) { GetFileAttributesA((data.Win("out") + "\\none" + std::to_string(i)).c_str()); }));
    // Copies f<i> to l<i> here and to p<i> in the next row; the delete rows below remove those
    // copies, so they must run after these.
    row("bare loop copy of 4 KiB", PerCall(count, [&](int i) {
            LoopCopyFile(data.Win("src") + "\\f" + std::to_string(i) + ".dat",
                         data.Win("out") + "\\l" + std::to_string(i));
        }));
    row("ProcessOneFile copy of 4 KiB", PerCall(count, [&](int i) {
            w->ProcessOneFile(data.Win("src") + "\\f" + std::to_string(i) + ".dat",
                              data.Win("out") + "\\p" + std::to_string(i), kTreeFileSize, TOperation::Copy);
        }));
    row("bare attribute-and-delete", PerCall(count, [&](int i) {
            const std::string path = data.Win("out") + "\\l" + std::to_string(i);
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(path.c_str());
        }));
    row("ProcessOneFile delete", PerCall(count, [&](int i) {
            w->ProcessOneFile(data.Win("out") + "\\p" + std::to_string(i), "", kTreeFileSize, TOperation::Delete);
        }));
    // The whole walk over one folder of files, against a bare loop over the same folder.
    const std::string flat = data.Win("out") + "\\flat";
    // Each call creates the flat folder and writes `count` fresh files into it, then syncs.
    const auto fillFlat = [&] {
        CreateDirectoryA(flat.c_str(), nullptr);
        for (int i = 0; i < count; ++i) WriteAll(flat + "\\d" + std::to_string(i) + ".dat", piece, kTreeFileSize);
        RunShell("sync");
    };
    // Each on a freshly filled folder, after what `prepare` sets up untimed.
    const auto perFile = [&](const char* what, const std::function<void()>& work,
                             const std::function<void()>& prepare) {
        fillFlat();
        if (prepare) prepare();
        const double start = Seconds();
        work();
        row(what, (Seconds() - start) * 1e6 / count);
    };
    // Adds the pieces of the engine's walk one at a time to the same attribute-and-delete loop.
    // Dot entries are skipped because they are not files to delete.
    const auto listingLoop = [&](bool finalPath, bool progress) {
        FolderListing listing(flat);
        FolderEntry entry;
        while (listing.Next(entry)) {
            if (entry.IsDots()) continue;
            const std::string full = flat + "\\" + entry.name;
            if (finalPath) FinalPathOf(full);
            SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(full.c_str());
            if (progress) w->FileProgressLabel->SetCaption("Deleting " + full);
        }
    };
    perFile(
        "bare delete loop over a folder, per file", [&] { LoopDeleteTree(flat); }, nullptr);
    perFile(
        "the same over FolderListing, per file", [&] { listingLoop(false, false); }, nullptr);
    perFile(
        "  with FinalPathOf, per file", [&] { listingLoop(true, false); }, nullptr);
    perFile(
        "  and a label text, per file", [&] { listingLoop(true, true); }, nullptr);
    // The untimed prepare switches the window to Delete with flat as the only source and runs the
    // search. FDoneFiles is reset so the check below counts only this run.
    perFile(
        "RunOperation (Delete), per file", [&] { w->RunOperation(TOperation::Delete); },
        [&] {
            w->rbDelete->SetChecked(true);
            while (w->sourceList->ItemCount() > 0) w->sourceList->DeleteItem(0);
            w->AddSource(flat);
            w->SearchTimerTimer(w->SearchTimer);
            w->FDoneFiles = 0;
        });
    // Reports when RunOperation deleted fewer files than were written.
    if (w->FDoneFiles < count) std::printf("  (only %lld files were deleted)\n", static_cast<long long>(w->FDoneFiles));
    std::fflush(stdout);
    // --keep leaves the data folder in place.
    if (!options.Has("keep")) RunShell("rm -rf " + data.root);
    return 0;
}

// Copy by "Begin" on a window with the small files copied by 1 (on the window's own thread), 2, 3 and
// 4 worker threads, on a tree of folders of 100 files and on one folder of as many files.
int WorkersBenchmark(const BenchOptions& options) {
    // Rounded down to a multiple of 100, with at least 100: 4250 gives 4200 and 50 gives 100.
    const int files = std::max(100, options.GetInt("files", 4000)) / 100 * 100;
    const int runs = std::max(1, options.GetInt("runs", 3));
    BenchData data;
    data.root = options.Get("dir", "/tmp/quorcopy-workers-" + std::to_string(GetCurrentProcessId()));
    std::printf("data in %s: %d files of 4 KiB in %d folders, as many in one folder\n", data.root.c_str(), files,
                files / 100);
    // Builds files/100 folders d0, d1, …, each holding 100 random 4096-byte files split with
    // numeric suffixes (file000.dat and on), then the same total count in one folder with
    // five-digit suffixes.
    RunShell("rm -rf " + data.root + " && mkdir -p " + data.root + "/out && cd " + data.root +
             " && for n in $(seq 0 " + std::to_string(files / 100 - 1) +
             "); do mkdir -p tree/d$n; head -c $((4096 * 100)) /dev/urandom | split -b 4096 -a 3 -d"
             " --additional-suffix=.dat - tree/d$n/file; done && mkdir flat && head -c $((4096 * " +
             std::to_string(files) + ")) /dev/urandom | split -b 4096 -a 5 -d --additional-suffix=.dat - flat/file" +
             " && sync");
    EngineWindow engine;
    const std::string out = data.Unix("out/copy");
    const auto freshFolder = [&] { RunShell("rm -rf " + out + " && mkdir -p " + out + " && sync"); };
    for (const char* name : {"tree", "flat"}) {
        std::vector<Contender> ways;
        for (int workers : {1, 2, 3, 4}) {
            ways.push_back({workers == 1 ? std::string("one thread (no workers)") : std::to_string(workers) + " workers",
                            [&, name, workers] {
                                // The worker count is set inside the timed run because the
                                // interleaved rounds switch between counts from one run to the
                                // next.
                                SetCopyWorkersForRuns(workers);
                                return engine.Run(TOperation::Copy, data.Win(name), WindowsPath(out), nullptr);
                            },
                            freshFolder,
                            [&, name] { return SameContent(data.Unix(name), out + "/" + name, true, data.root); }});
        }
        const ContenderTimes results = RunContenders(ways, runs);
        // The temporary string behind c_str() lives until the printf statement ends.
        std::printf("\nCopy of %d files of 4 KiB %s (median of %d, interleaved; ratio = one thread / this)\n", files,
                    std::string(name) == "tree" ? ("in " + std::to_string(files / 100) + " folders").c_str()
                                                : "in one folder",
                    runs);
        // Speed-up is the one-thread median over this row's median: 4.0 s against 2.5 s gives
        // 1.60.
        const double single = Median(results.times[0]);
        PrintContenderRows(ways, results, 26, [&](size_t c, double median) {
            std::printf(" %8.3f s   speed-up %5.2f   result %s", median, median > 0 ? single / median : 0.0,
                        results.verdicts[c].c_str());
        });
        std::fflush(stdout);
    }
    // Called with -1 once both layouts have run.
    SetCopyWorkersForRuns(-1);
    if (!options.Has("keep")) RunShell("rm -rf " + data.root);
    return 0;
}

// Within this file, registration follows the order of these initializers, so the usage lists
// engine-workers, engine-costs and then engine.
const bool registeredWorkers = RegisterBenchmark(
    "engine-workers", "Copy by Begin on a window with 1 to 4 copy threads, a tree and one folder (--files=N)",
    WorkersBenchmark);

const bool registeredCosts = RegisterBenchmark(
    "engine-costs", "what one file costs the walk on a real window, piece by piece (--count=N)", EngineCostsBenchmark);

const bool registeredEngine = RegisterBenchmark(
    "engine", "whole runs of Begin (Copy, Delete, 1 GiB Copy) against xcopy, rd /s /q, bare loops, cp and rm",
    EngineBenchmark);

}  // namespace

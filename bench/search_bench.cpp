// Search benchmark: the main window's search over a tree of 20,000 files in 200 folders, side by side
// with a bare FindFirstFileA loop over the same tree, Wine's "cmd /c dir /s" and native
// find -printf '%s %T@ %f'; once with the files' times as made (a few time entries) and once with a
// time for each folder (two hundred); then the memory the search takes for that tree and for twice as
// many files.
//   search   Options: --dir=/linux/path (default /tmp/quorcopy-search-bench-PID), --runs=N (default 5),
//            --keep (leave the tree behind).
#include "Bench.h"
#include "Mainfrm.h"

#include <windows.h>
#include <psapi.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// The tree in `root`, made on the host's side (much faster than through Wine): each folder of files
// holds half .dat and half .txt files of 4 KiB (sparse). The files keep the times at which they were
// made, a few seconds apart, as a tree just copied has them.
bool MakeTree(const std::string& root) {
    const std::string script =
        "rm -rf " + root + " && mkdir -p " + root + " && cd " + root + " && for t in $(seq 0 " +
        std::to_string(kTreeTopFolders - 1) + "); do for s in $(seq 0 " + std::to_string(kTreeSubFolders - 1) +
        "); do d=dir$t/sub$s; mkdir -p $d; (cd $d && truncate -s 4096 $(seq -f file%g.dat 0 " +
        std::to_string(kTreeFilesPerFolder / 2 - 1) + ") $(seq -f file%g.txt " +
        std::to_string(kTreeFilesPerFolder / 2) + " " + std::to_string(kTreeFilesPerFolder - 1) + ")); done; done";
    RunShell(script);
    RunShell("sync");
    return GetFileAttributesA((WindowsPath(root) + "\\dir0\\sub0\\file0.dat").c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Gives the files of each folder a time of their own, minutes apart: a tree gathered over time.
void SpreadTimes(const std::string& root) {
    RunShell("cd " + root +
             " && n=0; for d in dir*/sub*; do n=$((n+1)); touch -d @$((1500000000 + n * 600)) $d/*; done");
}

struct Totals {
    int64_t files = 0;
    int64_t bytes = 0;
};

// The least a search can do: list every folder with FindFirstFileA and add up the sizes.
void BareLoop(const std::string& folder, Totals& totals) {
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "\\*.*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (std::string(entry.cFileName) != "." && std::string(entry.cFileName) != "..")
                BareLoop(folder + "\\" + entry.cFileName, totals);
        } else {
            ++totals.files;
            const uint64_t high = entry.nFileSizeHigh;
            totals.bytes += static_cast<int64_t>((high << 32) | entry.nFileSizeLow);
        }
    } while (FindNextFileA(search, &entry));
    FindClose(search);
}

SIZE_T PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    return counters.PrivateUsage;
}

SIZE_T PeakPrivateBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakPagefileUsage;
}

// The main window as the program builds it, with the folder trees and the clipboard left out.
TQuorCopyPasteWin* MakeWindow() {
    if (!Application) {
        new TApplication();
        Application->Initialize();
    }
    // The benchmark's own arguments are no path for the window to take.
    StartArgumentHook = [] { return std::string(); };
    auto* window = new TQuorCopyPasteWin(Application);
    window->Timer1->SetEnabled(false);
    window->Timer2->SetEnabled(false);
    window->SysClipTimer->SetEnabled(false);
    QuorCopyPasteWin = window;
    Application->SetMainForm(window);
    return window;
}

// Seconds of one search of the window over its source list, or < 0 when it did not complete.
double TimeSearch(TQuorCopyPasteWin* window, int64_t expectedFiles) {
    const double start = Seconds();
    window->SearchTimerTimer(window->SearchTimer);
    const double elapsed = Seconds() - start;
    if (window->FStopSearch || window->FFoundFiles != expectedFiles) {
        std::fprintf(stderr, "the search found %lld files, not %lld\n", static_cast<long long>(window->FFoundFiles),
                     static_cast<long long>(expectedFiles));
        return -1;
    }
    return elapsed;
}

// Runs every contender `runs` times, round by round, prints medians and ratios to the first, and
// checks the goals (contenders: 0 ours, 1 its walk alone, 2 the bare loop, 3 dir /s, 4 find).
void Compare(const std::string& title, const std::vector<Contender>& contenders, int runs) {
    const ContenderTimes results = RunContenders(contenders, runs);
    std::printf("\n%s (median of %d runs; ratio = time / our time)\n", title.c_str(), runs);
    const double ours = Median(results.times[0]);
    const std::vector<double> medians = PrintContenderRows(contenders, results, 36, [&](size_t, double median) {
        std::printf(" %7.3f s   ratio %6.2f", median, median / ours);
    });
    if (medians[0] > 0 && medians[2] > 0)
        std::printf("  goal: %.2f times the bare loop's time (1.50 or less)\n", medians[0] / medians[2]);
    if (medians[0] > 0 && medians[3] > 0)
        std::printf("  goal: %.2f times as fast as dir /s (10.00 or more)\n", medians[3] / medians[0]);
    if (medians[0] > 0 && medians[4] > 0)
        std::printf("  %.2f times the time of native find\n", medians[0] / medians[4]);
    std::fflush(stdout);
}

int SearchBenchmark(const BenchOptions& options) {
    const std::string root = options.Get("dir", "/tmp/quorcopy-search-bench-" + std::to_string(GetCurrentProcessId()));
    const int runs = options.GetInt("runs", 5);
    if (runs < 1) {
        std::fprintf(stderr, "--runs must be 1 or more\n");
        return 1;
    }
    std::printf("tree in %s/tree: %d files of 4 KiB in %d folders\n", root.c_str(), kTreeFiles,
                kTreeTopFolders * kTreeSubFolders);
    std::fflush(stdout);
    const double made = Seconds();
    if (!MakeTree(root + "/tree")) {
        std::fprintf(stderr, "cannot make the tree in %s\n", root.c_str());
        RunShell("rm -rf " + root);
        return 1;
    }
    std::printf("tree made in %.1f s\n", Seconds() - made);

    const std::string tree = WindowsPath(root + "/tree");
    TQuorCopyPasteWin* window = MakeWindow();
    window->sourceList->AddItem(tree);

    // One pass over the tree first, so that every contender meets a warm cache.
    Totals warm;
    BareLoop(tree, warm);
    if (warm.files != kTreeFiles) {
        std::fprintf(stderr, "the tree holds %lld files, not %d\n", static_cast<long long>(warm.files), kTreeFiles);
        return 1;
    }

    const std::vector<Contender> contenders = {
        {"ours (the window's search)", [&] { return TimeSearch(window, kTreeFiles); }},
        {"ours, the walk alone (ScanSources)",
         [&] {
             window->ResetScanState();
             window->FStopSearch = false;
             return TimeIt([&] {
                 window->ScanSources();
                 return window->FFoundFiles == kTreeFiles;
             });
         }},
        {"the folders' lister alone (TreeListing)",
         [&] {
             int64_t files = 0;
             return TimeIt([&] {
                 TreeListing listing(tree);
                 TreeItem item;
                 while (listing.Next(item)) files += item.kind == TreeItem::File;
                 return files == kTreeFiles;
             });
         }},
        {"FindFirstFileA, bare loop",
         [&] {
             Totals totals;
             return TimeIt([&] {
                 BareLoop(tree, totals);
                 return totals.files == kTreeFiles;
             });
         }},
        {"cmd /c dir /s (with its start)",
         [&] { return TimeIt([&] { return RunProgram("cmd.exe /c dir /s \"" + tree + "\" > nul") == 0; }); }},
        {"find -printf (native)",
         [&] { return TimeShell("find " + root + "/tree -printf '%s %T@ %f\\n' > /dev/null", root); }},
    };

    TimeSearch(window, kTreeFiles);
    Compare("search of " + std::to_string(kTreeFiles) + " files, times as made (" +
                std::to_string(window->cbTL1->ItemCount()) + " time entries)",
            contenders, runs);
    SpreadTimes(root + "/tree");
    TimeSearch(window, kTreeFiles);
    Compare("the same files, each folder's at a time of its own (" + std::to_string(window->cbTL1->ItemCount()) +
                " time entries)",
            contenders, runs);

    // Memory: what a search keeps and what it needs at its peak, for the tree and for the tree
    // listed twice (twice the files, the same list entries).
    const SIZE_T base = PrivateBytes();
    const SIZE_T peakBefore = PeakPrivateBytes();
    TimeSearch(window, kTreeFiles);
    const SIZE_T after1 = PrivateBytes();
    const SIZE_T peak1 = PeakPrivateBytes();
    window->sourceList->AddItem(tree + "\\.");  // the same tree under a second name: walked again
    TimeSearch(window, 2 * kTreeFiles);
    const SIZE_T after2 = PrivateBytes();
    const SIZE_T peak2 = PeakPrivateBytes();
    const auto kib = [](SIZE_T a, SIZE_T b) { return a > b ? static_cast<long long>((a - b) / 1024) : 0LL; };
    std::printf("\nmemory (private bytes, KiB more than before the first of these searches)\n");
    const SIZE_T peakBase = peakBefore > base ? peakBefore : base;
    std::printf("  %6d files: kept %lld, peak %lld\n", kTreeFiles, kib(after1, base), kib(peak1, peakBase));
    std::printf("  %6d files: kept %lld, peak %lld\n", 2 * kTreeFiles, kib(after2, base), kib(peak2, peakBase));
    std::printf("  list entries: %d extensions, %d times\n", window->ExtList->ItemCount(), window->cbTL1->ItemCount());
    std::fflush(stdout);

    delete window;
    if (!options.Has("keep")) RunShell("rm -rf " + root);
    return 0;
}

const bool registeredSearch = RegisterBenchmark(
    "search", "the window's search against a bare FindFirstFileA loop, dir /s and native find", SearchBenchmark);

}  // namespace

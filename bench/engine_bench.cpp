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

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

const int64_t kBigSize = 1024LL * 1024 * 1024;
const int kTopFolders = 20;
const int kSubFolders = 10;
const int kFilesPerFolder = 100;
const DWORD kSmallSize = 4096;
const DWORD kLoopChunk = 1024 * 1024;

struct Data {
    std::string root;  // Linux path
    std::string Unix(const std::string& name) const { return root + "/" + name; }
    std::string Win(const std::string& name) const { return WindowsPath(Unix(name)); }
};

void Fill(std::vector<char>& buffer, uint64_t& state)
{
    auto* words = reinterpret_cast<uint64_t*>(buffer.data());
    for (size_t i = 0; i < buffer.size() / 8; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        words[i] = state;
    }
}

bool WriteAll(const std::string& path, const std::vector<char>& bytes, int64_t total)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    for (int64_t done = 0; ok && done < total; done += static_cast<int64_t>(bytes.size())) {
        DWORD written = 0;
        ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    }
    CloseHandle(file);
    return ok;
}

bool MakeData(const Data& data, bool big, bool small)
{
    RunShell("rm -rf " + data.root + " && mkdir -p " + data.root + "/out");
    uint64_t state = 0x9E3779B97F4A7C15ULL;
    if (big) {
        std::vector<char> chunk(1024 * 1024);
        Fill(chunk, state);
        HANDLE file = CreateFileA(data.Win("big.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        for (int64_t done = 0; done < kBigSize; done += static_cast<int64_t>(chunk.size())) {
            Fill(chunk, state);
            DWORD written = 0;
            if (!WriteFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &written, nullptr)) {
                CloseHandle(file);
                return false;
            }
        }
        CloseHandle(file);
    }
    if (small) {
        std::vector<char> piece(kSmallSize);
        CreateDirectoryA(data.Win("tree").c_str(), nullptr);
        for (int t = 0; t < kTopFolders; ++t) {
            const std::string top = data.Win("tree") + "\\dir" + std::to_string(t);
            CreateDirectoryA(top.c_str(), nullptr);
            for (int s = 0; s < kSubFolders; ++s) {
                const std::string sub = top + "\\sub" + std::to_string(s);
                CreateDirectoryA(sub.c_str(), nullptr);
                for (int f = 0; f < kFilesPerFolder; ++f) {
                    Fill(piece, state);
                    if (!WriteAll(sub + "\\file" + std::to_string(f) + ".dat", piece, kSmallSize)) return false;
                }
            }
        }
    }
    RunShell("sync");
    return true;
}

// ---- Bare loops ----

bool LoopCopyFile(const std::string& from, const std::string& to)
{
    static std::vector<char> buffer(kLoopChunk);
    HANDLE in = CreateFileA(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                            nullptr);
    if (in == INVALID_HANDLE_VALUE) return false;
    HANDLE out = CreateFileA(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        CloseHandle(in);
        return false;
    }
    bool ok = true;
    for (;;) {
        DWORD got = 0, written = 0;
        if (!ReadFile(in, buffer.data(), kLoopChunk, &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0) break;
        if (!WriteFile(out, buffer.data(), got, &written, nullptr) || written != got) {
            ok = false;
            break;
        }
    }
    CloseHandle(out);
    CloseHandle(in);
    return ok;
}

bool LoopCopyTree(const std::string& from, const std::string& to)
{
    if (!CreateDirectoryA(to.c_str(), nullptr)) return false;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((from + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    do {
        const std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        ok = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? LoopCopyTree(from + "\\" + name, to + "\\" + name)
                                                                 : LoopCopyFile(from + "\\" + name, to + "\\" + name);
    } while (ok && FindNextFileA(search, &entry));
    FindClose(search);
    return ok;
}

bool LoopDeleteTree(const std::string& folder)
{
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    do {
        const std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        const std::string full = folder + "\\" + name;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ok = LoopDeleteTree(full);
        } else {
            SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
            ok = DeleteFileA(full.c_str()) != FALSE;
        }
    } while (ok && FindNextFileA(search, &entry));
    FindClose(search);
    return ok && RemoveDirectoryA(folder.c_str());
}

// ---- The engine on a window ----

// The main window as the program builds it, with its questions answered: "Yes" to the free-space
// question, Skip to a conflict (none arises on a fresh destination).
class EngineWindow {
public:
    EngineWindow()
    {
        if (!Application) {
            new TApplication();
            Application->Initialize();
        }
        Application->SetTitle("Vandle");
        MessageBoxHook = [](HWND, const std::string&, const std::string&, UINT) { return IDYES; };
        TCustomForm::ShowModalHook = [](TCustomForm*) { return static_cast<TModalResult>(AnswerSkip); };
        window_ = new TQuorCopyPasteWin(Application);
        // The history files the runs write beside the program go again at the end, unless they were there.
        for (const std::string& file : {window_->FNameFilterFile, window_->FHistoryFile})
            if (!FileExists(file)) created_.push_back(file);
        // The folder trees would open the shell's browse dialogs, whose loops do not return.
        window_->Timer1->SetEnabled(false);
        window_->Timer2->SetEnabled(false);
        QuorCopyPasteWin = window_;
        Application->SetMainForm(window_);
    }
    ~EngineWindow()
    {
        delete window_;
        for (const std::string& file : created_) DeleteFileA(file.c_str());
        MessageBoxHook = nullptr;
        TCustomForm::ShowModalHook = nullptr;
    }
    EngineWindow(const EngineWindow&) = delete;
    EngineWindow& operator=(const EngineWindow&) = delete;

    // Sources, operation and destination as the user sets them, then the search (timed apart);
    // returns the seconds of "Begin", or < 0 when the run reported errors.
    double Run(int op, const std::string& source, const std::string& destination, double* searchSeconds)
    {
        TRadioButton* buttons[] = {window_->rbCopy, window_->rbCut, window_->rbTrash, window_->rbDelete,
                                   window_->rbCrush};
        buttons[op]->SetChecked(true);
        while (window_->sourceList->ItemCount() > 0) window_->sourceList->DeleteItem(0);
        window_->AddSource(source);
        window_->cbPath->SetText(destination);
        const double searchStart = Seconds();
        window_->SearchTimerTimer(window_->SearchTimer);
        if (searchSeconds) *searchSeconds = Seconds() - searchStart;
        const double start = Seconds();
        window_->bbBeginClick(window_->bbBegin);
        const double elapsed = Seconds() - start;
        if (window_->FErrorFiles != 0) {
            std::fprintf(stderr, "the engine reported %lld errors\n", static_cast<long long>(window_->FErrorFiles));
            return -1;
        }
        return elapsed;
    }

private:
    TQuorCopyPasteWin* window_ = nullptr;
    std::vector<std::string> created_;
};

std::string SystemTool(const char* name)
{
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    return std::string(windows) + "\\system32\\" + name;
}

double TimeIt(const std::function<bool()>& work)
{
    const double start = Seconds();
    const bool ok = work();
    const double elapsed = Seconds() - start;
    return ok ? elapsed : -1;
}

struct Contender {
    std::string name;
    std::function<double()> run;        // one timed run; < 0 on failure
    std::function<void()> prepare;      // untimed, before each run
    std::function<std::string()> check; // untimed, after the first run: "same" or what differs
};

// Runs each contender `runs` times, round by round, and prints medians and ratios to the first.
std::vector<double> Compare(const std::string& title, const std::vector<Contender>& contenders, int runs)
{
    std::vector<std::vector<double>> times(contenders.size());
    std::vector<std::string> verdicts(contenders.size(), "-");
    for (int round = 0; round < runs; ++round) {
        for (size_t c = 0; c < contenders.size(); ++c) {
            if (contenders[c].prepare) contenders[c].prepare();
            times[c].push_back(contenders[c].run());
            if (round == 0 && contenders[c].check) verdicts[c] = contenders[c].check();
        }
    }
    std::printf("\n%s (median of %d runs; ratio = time / engine time)\n", title.c_str(), runs);
    std::vector<double> medians;
    const double engine = Median(times[0]);
    for (size_t c = 0; c < contenders.size(); ++c) {
        bool failed = false;
        for (double t : times[c]) failed = failed || t < 0;
        const double median = Median(times[c]);
        medians.push_back(failed ? -1 : median);
        if (failed) {
            std::printf("  %-34s FAILED\n", contenders[c].name.c_str());
            continue;
        }
        std::printf("  %-34s %8.3f s   ratio %5.2f   result %s   runs:", contenders[c].name.c_str(), median,
                    engine > 0 ? median / engine : 0.0, verdicts[c].c_str());
        for (double t : times[c]) std::printf(" %.3f", t);
        std::printf("\n");
    }
    std::fflush(stdout);
    return medians;
}

int EngineBenchmark(const BenchOptions& options)
{
    Data data;
    data.root = options.Get("dir", "/tmp/quorcopy-engine-" + std::to_string(GetCurrentProcessId()));
    const int runs = options.GetInt("runs", 3);
    const std::string parts = options.Get("parts", "big,small");
    const bool big = parts.find("big") != std::string::npos, small = parts.find("small") != std::string::npos;
    if (runs < 1 || (!big && !small)) {
        std::fprintf(stderr, "nothing to run: --runs must be 1 or more and --parts name big and/or small\n");
        return 1;
    }
    std::printf("data in %s: %s%s\n", data.root.c_str(), big ? "one file of 1 GiB; " : "",
                small ? "20,000 files of 4 KiB in 200 folders" : "");
    std::fflush(stdout);
    const double made = Seconds();
    if (!MakeData(data, big, small)) {
        std::fprintf(stderr, "cannot write the data set in %s\n", data.root.c_str());
        RunShell("rm -rf " + data.root);
        return 1;
    }
    std::printf("data written in %.1f s\n", Seconds() - made);

    EngineWindow engine;
    double searchSeconds = 0;
    const std::string out = data.Unix("out/copy");
    const auto fresh = [&] { RunShell("rm -rf " + out + " && sync"); };
    const auto freshFolder = [&] { RunShell("rm -rf " + out + " && mkdir -p " + out + " && sync"); };
    const std::string verdictFile = data.Unix("verdict.txt");
    const auto same = [&](const std::string& a, const std::string& b, bool tree) {
        RunShell((tree ? "diff -r -q " : "cmp -s ") + a + " " + b + " > /dev/null 2>&1 && echo same > " + verdictFile +
                 " || echo DIFFERENT > " + verdictFile);
        std::string v = ReadText(WindowsPath(verdictFile));
        if (!v.empty() && v.back() == '\n') v.pop_back();
        return v;
    };
    const auto gone = [&](const std::string& path) {
        RunShell("test -e " + path + " && echo LEFT > " + verdictFile + " || echo gone > " + verdictFile);
        std::string v = ReadText(WindowsPath(verdictFile));
        if (!v.empty() && v.back() == '\n') v.pop_back();
        return v;
    };

    std::vector<double> smallCopy, smallDelete, bigCopy;
    if (small) {
        const std::string tree = data.Unix("tree");
        smallCopy = Compare(
            "Copy of 20,000 files of 4 KiB in 200 folders",
            {
                {"engine: Begin on a window",
                 [&] { return engine.Run(0, data.Win("tree"), WindowsPath(out), &searchSeconds); }, freshFolder,
                 [&] { return same(tree, out + "/tree", true); }},
                {"bare read/write loop, 1 MiB",
                 [&] { return TimeIt([&] { return LoopCopyTree(data.Win("tree"), WindowsPath(out)); }); }, fresh,
                 [&] { return same(tree, out, true); }},
                {"xcopy.exe /E /I (with its start)",
                 [&] {
                     const std::string line = "\"" + SystemTool("xcopy.exe") + "\" /E /I /Q /Y " + data.Win("tree") + " " +
                                              WindowsPath(out) + "\\";
                     return TimeIt([&] { return RunProgram(line) == 0; });
                 },
                 fresh, [&] { return same(tree, out, true); }},
                {"cp -r --reflink=never (native)",
                 [&] { return TimeShell("cp -r --reflink=never " + tree + " " + out, data.root); }, fresh,
                 [&] { return same(tree, out, true); }},
            },
            runs);
        std::printf("  (the search before each engine run took %.3f s more)\n", searchSeconds);

        const std::string victim = data.Unix("out/victim");
        const auto makeVictim = [&] { RunShell("rm -rf " + victim + " && cp -r " + tree + " " + victim + " && sync"); };
        smallDelete = Compare(
            "Delete of 20,000 files of 4 KiB in 200 folders",
            {
                {"engine: Begin on a window", [&] { return engine.Run(3, WindowsPath(victim), "", nullptr); },
                 makeVictim, [&] { return gone(victim); }},
                {"bare attribute-and-delete loop",
                 [&] { return TimeIt([&] { return LoopDeleteTree(WindowsPath(victim)); }); }, makeVictim,
                 [&] { return gone(victim); }},
                {"cmd /c rd /s /q (with its start)",
                 [&] {
                     const std::string line = "\"" + SystemTool("cmd.exe") + "\" /c rd /s /q " + WindowsPath(victim);
                     return TimeIt([&] { return RunProgram(line) == 0; });
                 },
                 makeVictim, [&] { return gone(victim); }},
                {"rm -rf (native)", [&] { return TimeShell("rm -rf " + victim, data.root); }, makeVictim,
                 [&] { return gone(victim); }},
            },
            runs);
    }
    if (big) {
        const std::string file = data.Unix("big.bin");
        bigCopy = Compare(
            "Copy of one file of 1 GiB",
            {
                {"engine: Begin on a window",
                 [&] { return engine.Run(0, data.Win("big.bin"), WindowsPath(out), nullptr); }, freshFolder,
                 [&] { return same(file, out + "/big.bin", false); }},
                {"bare read/write loop, 1 MiB",
                 [&] { return TimeIt([&] { return LoopCopyFile(data.Win("big.bin"), WindowsPath(out) + "\\big.bin"); }); },
                 freshFolder, [&] { return same(file, out + "/big.bin", false); }},
                {"xcopy.exe (with its start)",
                 [&] {
                     const std::string line =
                         "\"" + SystemTool("xcopy.exe") + "\" /Q /Y " + data.Win("big.bin") + " " + WindowsPath(out) + "\\";
                     return TimeIt([&] { return RunProgram(line) == 0; });
                 },
                 freshFolder, [&] { return same(file, out + "/big.bin", false); }},
                {"cp --reflink=never (native)",
                 [&] { return TimeShell("cp --reflink=never " + file + " " + out + "/big.bin", data.root); },
                 freshFolder, [&] { return same(file, out + "/big.bin", false); }},
            },
            runs);
    }

    std::printf("\ngoals (contenders: 0 engine, 1 bare loop, 2 system tool, 3 native)\n");
    if (smallCopy.size() == 4 && smallCopy[0] > 0) {
        if (smallCopy[1] > 0)
            std::printf("  small-file Copy: %.2f times the bare loop's time (goal 1.30 or less)\n", smallCopy[0] / smallCopy[1]);
        if (smallCopy[2] > 0)
            std::printf("  small-file Copy: %.2f times as fast as xcopy (goal 2.00 or more)\n", smallCopy[2] / smallCopy[0]);
    }
    if (smallDelete.size() == 4 && smallDelete[0] > 0) {
        if (smallDelete[1] > 0)
            std::printf("  small-file Delete: %.2f times the bare loop's time (goal 1.30 or less)\n",
                        smallDelete[0] / smallDelete[1]);
        if (smallDelete[2] > 0)
            std::printf("  small-file Delete: %.2f times as fast as rd /s /q (goal above 1.00)\n", smallDelete[2] / smallDelete[0]);
    }
    if (bigCopy.size() == 4 && bigCopy[0] > 0 && bigCopy[1] > 0)
        std::printf("  1 GiB Copy: %.2f times the bare loop's time\n", bigCopy[0] / bigCopy[1]);
    std::fflush(stdout);
    if (!options.Has("keep")) RunShell("rm -rf " + data.root);
    return 0;
}

// Microseconds per call of `work`, over `count` calls.
double PerCall(int count, const std::function<void(int)>& work)
{
    const double start = Seconds();
    for (int i = 0; i < count; ++i) work(i);
    return (Seconds() - start) * 1e6 / count;
}

// What one file costs the walk apart from its copy: the pieces measured on a real window.
int EngineCostsBenchmark(const BenchOptions& options)
{
    const int count = options.GetInt("count", 2000);
    Data data;
    data.root = options.Get("dir", "/tmp/quorcopy-engine-costs-" + std::to_string(GetCurrentProcessId()));
    RunShell("rm -rf " + data.root + " && mkdir -p " + data.root + "/src " + data.root + "/out");
    std::vector<char> piece(kSmallSize, 'x');
    for (int i = 0; i < count; ++i) WriteAll(data.Win("src") + "\f" + std::to_string(i) + ".dat", piece, kSmallSize);
    EngineWindow engine;
    TQuorCopyPasteWin* w = QuorCopyPasteWin;
    w->rbCopy->SetChecked(true);
    w->AddSource(data.Win("src"));
    w->cbPath->SetText(data.Win("out"));
    w->SearchTimerTimer(w->SearchTimer);
    w->ParseMasks();
    w->FStartTick = GetTickCount();
    w->FProgressUnit = 1024;
    w->AllProgressBar->SetMax(static_cast<int>(w->FFoundBytes / 1024));
    w->FDestPath = data.Win("out");

    std::printf("microseconds per call, %d calls each\n", count);
    const auto row = [](const char* what, double us) { std::printf("  %-44s %9.1f\n", what, us); };
    row("UpdateProgressDisplay", PerCall(count, [&](int) { w->UpdateProgressDisplay(4096); }));
    row("label SetCaption (changing text)",
        PerCall(count, [&](int i) { w->FileProgressLabel->SetCaption("Copying " + std::to_string(i)); }));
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
            t.dwLowDateTime += static_cast<DWORD>(i) * 20000000u;
            FileTimeToModTime(t);
        }));
    row("dtp1->DateTime()", PerCall(count, [&](int) { w->dtp1->DateTime(); }));
    row("NamePassesFilter", PerCall(count, [&](int) { w->NamePassesFilter("file1.dat"); }));
    row("Application->ProcessMessages (nothing queued)", PerCall(count, [&](int) { Application->ProcessMessages(); }));
    const std::string sample = data.Win("src") + "\\f0.dat";
    row("FinalPathOf (a file)", PerCall(count, [&](int) { FinalPathOf(sample); }));
    row("  CreateFile + CloseHandle alone", PerCall(count, [&](int) {
            HANDLE h = CreateFileA(sample.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
            CloseHandle(h);
        }));
    row("  with FileNameInfo instead of the final path", PerCall(count, [&](int) {
            HANDLE h = CreateFileA(sample.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
            union {
                FILE_NAME_INFO info;
                char space[4096];
            } name;
            GetFileInformationByHandleEx(h, FileNameInfo, &name, sizeof name);
            CloseHandle(h);
        }));
    row("GetFileAttributesA (a missing file)",
        PerCall(count, [&](int i) { GetFileAttributesA((data.Win("out") + "\\none" + std::to_string(i)).c_str()); }));
    row("bare loop copy of 4 KiB", PerCall(count, [&](int i) {
            LoopCopyFile(data.Win("src") + "\\f" + std::to_string(i) + ".dat", data.Win("out") + "\\l" + std::to_string(i));
        }));
    row("ProcessOneFile copy of 4 KiB", PerCall(count, [&](int i) {
            w->ProcessOneFile(data.Win("src") + "\\f" + std::to_string(i) + ".dat",
                              data.Win("out") + "\\p" + std::to_string(i), kSmallSize, 0);
        }));
    row("bare attribute-and-delete", PerCall(count, [&](int i) {
            const std::string path = data.Win("out") + "\\l" + std::to_string(i);
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(path.c_str());
        }));
    row("ProcessOneFile delete", PerCall(count, [&](int i) {
            w->ProcessOneFile(data.Win("out") + "\\p" + std::to_string(i), "", kSmallSize, 3);
        }));
    // The whole walk over one folder of files, against a bare loop over the same folder.
    const std::string flat = data.Win("out") + "\\flat";
    const auto fillFlat = [&] {
        CreateDirectoryA(flat.c_str(), nullptr);
        for (int i = 0; i < count; ++i) WriteAll(flat + "\\d" + std::to_string(i) + ".dat", piece, kSmallSize);
        RunShell("sync");
    };
    fillFlat();
    double start = Seconds();
    LoopDeleteTree(flat);
    row("bare delete loop over a folder, per file", (Seconds() - start) * 1e6 / count);
    fillFlat();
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
    start = Seconds();
    listingLoop(false, false);
    row("the same over FolderListing, per file", (Seconds() - start) * 1e6 / count);
    fillFlat();
    start = Seconds();
    listingLoop(true, false);
    row("  with FinalPathOf, per file", (Seconds() - start) * 1e6 / count);
    fillFlat();
    start = Seconds();
    listingLoop(true, true);
    row("  and a label text, per file", (Seconds() - start) * 1e6 / count);
    fillFlat();
    w->rbDelete->SetChecked(true);
    while (w->sourceList->ItemCount() > 0) w->sourceList->DeleteItem(0);
    w->AddSource(flat);
    w->SearchTimerTimer(w->SearchTimer);
    w->FDoneFiles = 0;
    start = Seconds();
    w->RunOperation(3);
    row("RunOperation (Delete), per file", (Seconds() - start) * 1e6 / count);
    if (w->FDoneFiles < count) std::printf("  (only %lld files were deleted)\n", static_cast<long long>(w->FDoneFiles));
    std::fflush(stdout);
    if (!options.Has("keep")) RunShell("rm -rf " + data.root);
    return 0;
}

const bool registeredCosts = RegisterBenchmark(
    "engine-costs", "what one file costs the walk on a real window, piece by piece (--count=N)", EngineCostsBenchmark);

const bool registeredEngine = RegisterBenchmark(
    "engine", "whole runs of Begin (Copy, Delete, 1 GiB Copy) against xcopy, rd /s /q, bare loops, cp and rm",
    EngineBenchmark);

}  // namespace

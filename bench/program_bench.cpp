// The built program as the user meets it: quorcopy.exe started as its own process and driven from
// here as a user drives it (the source given on its command line or handed over to the running
// window, the operation and the destination set in the window, "Begin" pressed), timed from the
// press to the report (the window goes to the notification area right after it), side by side with
// the system's tools and bare loops on the same data in the same run, round by round.
//   program   Parts (--parts=..., default all but flat and cut): start, search, copy, big, flat, delete,
//             cut, threads
//     start    start to a ready window (visible, idle), beside notepad.exe
//     search   the sources handed over to a settled window (its trees embedded, its thread idle) until
//              its Stop button turns off, beside a bare FindFirstFileA loop and cmd /c dir /s
//     copy     Copy of the tree of small files, beside a CopyFileA loop, a 1 MiB read/write loop,
//              xcopy.exe and cp -r --reflink=never; the program's peak memory
//     big      Copy of one large file, beside the same contenders
//     flat     Copy of as many files in one folder, beside the same contenders (slow under Wine)
//     delete   Delete of the tree, beside an attribute-and-delete loop and cmd /c rd /s /q
//     cut      Cut of the tree to a new destination, beside a CopyFileA-and-delete loop (and --also)
//     threads  a prototype: the tree and the flat folder copied with a plain read/write loop by 1, 2 and 4
//              worker threads fed by one walk, beside the same loop on the walk's own thread
// Options: --files=N (default 20000: N/100 folders of 100 files of 4 KiB), --big-mib=N (default 1024),
//          --runs=N (default 3), --dir=/linux/path (default /tmp/quorcopy-program-PID-TICKS), --keep,
//          --also=C:\\path\\quorcopy.exe (search, copy, flat, cut: another build of the program in turn with
//          this one), --program-only (copy, flat: without the system's tools and the bare loops).
#include "Bench.h"

#include "Controls.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

const char kMainClass[] = "TQuorCopyPasteWin";
constexpr ULONG_PTR kHandOverId = 12;  // the program's own hand-over message (see its entry)
constexpr double kWaitSeconds = 600;   // the bound of every wait for the program

// ---- The data ----

struct Scale {
    int files = 20000;
    int folders = 200;  // of 100 files each (fewer when there are fewer files)
    int bigMiB = 1024;
};

// Made on the host's side (much faster than through Wine): tree/dirT/subS/fileNNN.dat of 4 KiB of
// random bytes, flat/fileNNNNN.dat as many, and big.bin.
bool MakeData(const BenchData& data, const Scale& scale, bool tree, bool flat, bool big) {
    std::string script = "rm -rf " + data.root + " && mkdir -p " + data.root + "/out && cd " + data.root;
    const int perFolder = scale.files / scale.folders;
    if (tree) {
        script += " && for n in $(seq 0 " + std::to_string(scale.folders - 1) +
                  "); do d=tree/dir$((n / 10))/sub$((n % 10)); mkdir -p $d; head -c $((4096 * " +
                  std::to_string(perFolder) +
                  ")) /dev/urandom | split -b 4096 -a 3 -d --additional-suffix=.dat - $d/file;"
                  " done";
    }
    if (flat) {
        script += " && mkdir flat && head -c $((4096 * " + std::to_string(scale.files) +
                  ")) /dev/urandom | split -b 4096 -a 5 -d --additional-suffix=.dat - flat/file";
    }
    if (big) script += " && head -c " + std::to_string(scale.bigMiB) + "M /dev/urandom > big.bin";
    RunShell(script + " && sync");
    const auto there = [&](const std::string& name) {
        return GetFileAttributesA(data.Win(name).c_str()) != INVALID_FILE_ATTRIBUTES;
    };
    return there("out") && (!tree || there("tree\\dir0\\sub0\\file000.dat")) &&
           (!flat || there("flat\\file00000.dat")) && (!big || there("big.bin"));
}

// ---- The program, from outside ----

std::string TextOf(HWND window) {
    const int length = static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    const int got = static_cast<int>(SendMessageW(window, WM_GETTEXT, wide.size(), reinterpret_cast<LPARAM>(&wide[0])));
    wide.resize(got > 0 ? static_cast<size_t>(got) : 0);
    std::string text(wide.size() * 2 + 1, '\0');
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &text[0],
                                          static_cast<int>(text.size()), nullptr, nullptr);
    text.resize(bytes > 0 ? static_cast<size_t>(bytes) : 0);
    return text;
}

// Every look at the program's window is a round trip to the Wine server, where the program's own
// file calls queue behind it: looking every millisecond made a fifth as many server calls as the
// program's small-file Copy itself (a server trace). Every 10 ms puts at most 10 ms on a time.
constexpr DWORD kPollMs = 10;

// Polls `done` every kPollMs until it holds or the bound passes.
template <typename Condition>
bool WaitFor(Condition done, double seconds = kWaitSeconds) {
    const double deadline = Seconds() + seconds;
    while (!done()) {
        if (Seconds() > deadline) return false;
        Sleep(kPollMs);
    }
    return true;
}

struct FoundWindow {
    DWORD process;
    const char* className;
    HWND window;
};

BOOL CALLBACK MatchTopLevel(HWND window, LPARAM param) {
    auto* find = reinterpret_cast<FoundWindow*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (owner != find->process || std::string(name) != find->className || !IsWindowVisible(window)) return TRUE;
    find->window = window;
    return FALSE;
}

HWND VisibleWindowOf(DWORD process, const char* className) {
    FoundWindow find{process, className, nullptr};
    EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&find));
    return find.window;
}

BOOL CALLBACK CountTreeView(HWND window, LPARAM param) {
    char name[32] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::string(name) == "SysTreeView32") ++*reinterpret_cast<int*>(param);
    return TRUE;
}

// Waits until `window` has settled after its start: both folder trees embedded in it and its thread
// answering at once, three times in a row. False when that does not come within the bound.
bool Settled(HWND window, double seconds = 30) {
    int quiet = 0;
    return WaitFor(
        [&] {
            int trees = 0;
            EnumChildWindows(window, CountTreeView, reinterpret_cast<LPARAM>(&trees));
            const double asked = Seconds();
            DWORD_PTR result = 0;
            const bool answered = SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &result) != 0;
            quiet = trees >= 2 && answered && Seconds() - asked < 0.005 ? quiet + 1 : 0;
            if (quiet < 3) Sleep(20);
            return quiet >= 3;
        },
        seconds);
}

// A started program, ended when the object goes.
class Started {
public:
    // Starts `line` and waits until the process has a visible window of the class and is idle;
    // `readySeconds` takes the time from the start to then. Empty on failure, said on stderr.
    Started(const std::string& line, const char* className, double* readySeconds = nullptr) {
        std::string text = line;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        const double start = Seconds();
        if (!CreateProcessA(nullptr, &text[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_)) {
            std::fprintf(stderr, "cannot start %s (error %lu)\n", line.c_str(), GetLastError());
            return;
        }
        WaitForInputIdle(process_.hProcess, 60000);
        WaitFor([&] { return (window_ = VisibleWindowOf(process_.dwProcessId, className)) != nullptr; }, 60);
        if (readySeconds) *readySeconds = Seconds() - start;
        if (!window_) std::fprintf(stderr, "no window of %s\n", line.c_str());
    }
    ~Started() {
        if (!process_.hProcess) return;
        TerminateProcess(process_.hProcess, 0);
        WaitForSingleObject(process_.hProcess, 30000);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    HWND Window() const { return window_; }
    HWND Part(const char* name) const {
        HWND part = window_ ? FindWindowByComponentName(window_, name) : nullptr;
        if (!part) std::fprintf(stderr, "the window has no part named %s\n", name);
        return part;
    }
    // The process's peak of committed private memory so far, in KiB (0 when it cannot be read).
    long long PeakKiB() const {
        PROCESS_MEMORY_COUNTERS counters{};
        counters.cb = sizeof counters;
        if (!GetProcessMemoryInfo(process_.hProcess, &counters, sizeof counters)) return 0;
        return static_cast<long long>(std::max(counters.PeakPagefileUsage, counters.PeakWorkingSetSize) / 1024);
    }

private:
    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
};

// The program's search is over when its Stop button is off and its label shows the whole count;
// `offAt` takes the time the button was last seen turning off.
bool SearchOver(const Started& program, int64_t files, double* offAt = nullptr) {
    HWND stop = program.Part("StopSearch");
    HWND label = program.Part("ProgressLabel");
    if (!stop || !label) return false;
    const std::string whole = "( " + std::to_string(files) + " files are found )";
    // The button turns on when the search begins and off when it ends; the label is read (and waited
    // for, while the program still works on after the search) only once it is off.
    bool sawOn = false;
    double off = 0;
    const bool over = WaitFor([&] {
        if (IsWindowEnabled(stop)) {
            sawOn = true;
            return false;
        }
        if (sawOn || off == 0) off = Seconds();
        return TextOf(label).find(whole) != std::string::npos;
    });
    if (offAt) *offAt = off;
    return over;
}

// What one run of the program says and takes.
struct ProgramRun {
    std::string log;
    long long peakKiB = 0;
};

// One whole run: the program started on `source` (untimed up to its search's end), the operation's
// button clicked, the destination typed in, then "Begin" pressed; the seconds from the press until
// the window has written its report and gone to the notification area, or < 0 on failure.
double RunProgramOnce(const std::string& exe, const std::string& source, int64_t files, const char* operation,
                      const std::string& destination, ProgramRun& run) {
    Started program("\"" + exe + "\" \"" + source + "\"", kMainClass);
    HWND button = program.Part(operation);
    HWND path = program.Part("cbPath");
    HWND begin = program.Part("bbBegin");
    HWND log = program.Part("Memo1");
    if (!button || !path || !begin || !log || !SearchOver(program, files)) return -1;
    SendMessageA(button, BM_CLICK, 0, 0);
    if (!destination.empty()) {
        // The window fills in a destination itself once it has settled; it is typed over after that.
        std::string settled = TextOf(path);
        double steadySince = Seconds();
        WaitFor(
            [&] {
                const std::string now = TextOf(path);
                if (now != settled) {
                    settled = now;
                    steadySince = Seconds();
                }
                return Seconds() - steadySince >= 0.5;
            },
            30);
        const std::wstring wide(destination.begin(), destination.end());
        SendMessageW(path, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
        SendMessageW(GetParent(path), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(path), CBN_EDITCHANGE),
                     reinterpret_cast<LPARAM>(path));
        if (TextOf(path) != destination) {
            std::fprintf(stderr, "the destination did not stay: %s\n", TextOf(path).c_str());
            return -1;
        }
    }
    HWND window = program.Window();
    const double start = Seconds();
    PostMessageA(begin, BM_CLICK, 0, 0);
    // The report is written before "Begin" turns on again and the window goes to the notification
    // area; the log is read only from then on.
    if (!WaitFor([&] {
            if (IsWindowVisible(window) && !IsWindowEnabled(begin)) return false;
            run.log = TextOf(log);
            return run.log.find("\r\nEverage") != std::string::npos;
        }))
        return -1;
    const double elapsed = Seconds() - start;
    run.peakKiB = program.PeakKiB();
    const std::string report = "\r\n**Report**\r\nAll Files: " + std::to_string(files) +
                               "\r\nCopied Files: " + std::to_string(files) + "\r\nErrors: 0\r\n";
    if (run.log.find(report) == std::string::npos) {
        const size_t at = run.log.rfind("**Report**");
        std::fprintf(stderr, "the run did not report %lld files without errors:\n%s\n", static_cast<long long>(files),
                     (at == std::string::npos ? run.log.substr(run.log.size() > 600 ? run.log.size() - 600 : 0)
                                              : run.log.substr(at))
                         .c_str());
        return -1;
    }
    return elapsed;
}

// ---- Bare loops ----

void BareList(const std::string& folder, int64_t& files) {
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "\\*.*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = entry.cFileName;
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ++files;
        else if (name != "." && name != "..")
            BareList(folder + "\\" + name, files);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
}

bool LoopCopyFile(const std::string& from, const std::string& to) { return LoopCopy(from, to, 1024 * 1024, true); }

// The read/write copy of one small file that the thread prototype runs: one 64 KiB buffer a thread.
bool PlainCopy(const std::string& from, const std::string& to) {
    thread_local std::unique_ptr<char[]> buffer(new char[64 * 1024]);
    HANDLE in = CreateFileA(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in == INVALID_HANDLE_VALUE) return false;
    HANDLE out = CreateFileA(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool ok = out != INVALID_HANDLE_VALUE;
    while (ok) {
        DWORD got = 0, written = 0;
        ok = ReadFile(in, buffer.get(), 64 * 1024, &got, nullptr) != FALSE;
        if (!ok || got == 0) break;
        ok = WriteFile(out, buffer.get(), got, &written, nullptr) && written == got;
    }
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    CloseHandle(in);
    return ok;
}

// The prototype: the walk (this thread) lists the folders, creates the destination's folders and hands
// each file to `workers` threads through one queue; 0 workers copies on the walk's thread.
bool ThreadedCopy(const std::string& from, const std::string& to, int workers) {
    if (workers == 0) return CopyTree(from, to, PlainCopy);
    std::mutex lock;
    std::condition_variable ready;
    std::deque<std::pair<std::string, std::string>> queue;
    bool listed = false;
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i) {
        threads.emplace_back([&] {
            for (;;) {
                std::unique_lock<std::mutex> hold(lock);
                ready.wait(hold, [&] { return listed || !queue.empty(); });
                if (queue.empty()) return;
                const std::pair<std::string, std::string> job = std::move(queue.front());
                queue.pop_front();
                hold.unlock();
                if (!PlainCopy(job.first, job.second)) failed = true;
            }
        });
    }
    const bool walked = CopyTree(from, to, [&](const std::string& a, const std::string& b) {
        {
            std::lock_guard<std::mutex> hold(lock);
            queue.emplace_back(a, b);
        }
        ready.notify_one();
        return true;
    });
    {
        std::lock_guard<std::mutex> hold(lock);
        listed = true;
    }
    ready.notify_all();
    for (std::thread& t : threads) t.join();
    return walked && !failed;
}

// ---- The comparisons ----

// Runs the contenders round by round and prints each one's median, its ratio to the first and its runs.
std::vector<double> Compare(const std::string& title, const std::vector<Contender>& contenders, int runs,
                            const char* ratioOf = "time / program's time") {
    const ContenderTimes results = RunContenders(contenders, runs);
    std::printf("\n%s (median of %d, interleaved; ratio = %s)\n", title.c_str(), runs, ratioOf);
    const double first = Median(results.times[0]);
    const std::vector<double> medians = PrintContenderRows(contenders, results, 40, [&](size_t c, double median) {
        const std::vector<double>& times = results.times[c];
        std::printf(" %8.3f s (%.3f-%.3f)  ratio %5.2f  %s", median, *std::min_element(times.begin(), times.end()),
                    *std::max_element(times.begin(), times.end()), first > 0 ? median / first : 0.0,
                    results.verdicts[c] == "-" ? "" : results.verdicts[c].c_str());
    });
    std::fflush(stdout);
    return medians;
}

void Goal(const char* what, double value, const char* goal, bool met) {
    std::printf("  %-58s %6.2f   goal %-14s %s\n", what, value, goal, met ? "met" : "NOT MET");
}

bool Valid(const std::vector<double>& medians, std::initializer_list<size_t> indices) {
    for (size_t i : indices)
        if (i >= medians.size() || medians[i] <= 0) return false;
    return true;
}

std::string ProgramFolderExe(const BenchData& data) {
    // A copy of the program in a folder of its own: it writes its history files beside itself.
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string folder = self;
    folder = folder.substr(0, folder.rfind('\\') + 1);
    const std::string exe = data.Win("program") + "\\quorcopy.exe";
    CreateDirectoryA(data.Win("program").c_str(), nullptr);
    if (!CopyFileA((folder + "quorcopy.exe").c_str(), exe.c_str(), FALSE)) return std::string();
    return exe;
}

int ProgramBenchmark(const BenchOptions& options) {
    Scale scale;
    scale.files = std::max(100, options.GetInt("files", 20000)) / 100 * 100;
    scale.folders = scale.files / 100;
    scale.bigMiB = std::max(1, options.GetInt("big-mib", 1024));
    const int runs = options.GetInt("runs", 3);
    const std::string parts = options.Get("parts", "start,search,copy,big,delete,threads");
    const auto part = [&](const char* name) { return parts.find(name) != std::string::npos; };
    if (runs < 1) {
        std::fprintf(stderr, "--runs must be 1 or more\n");
        return 1;
    }
    BenchData data;
    // Every Wine prefix numbers its processes alike: the performance counter tells apart two benchmarks
    // that run at once in prefixes of their own, which would otherwise share (and remove) one folder.
    LARGE_INTEGER ticks{};
    QueryPerformanceCounter(&ticks);
    data.root = options.Get(
        "dir", "/tmp/quorcopy-program-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(ticks.QuadPart));
    const bool tree = part("search") || part("copy") || part("delete") || part("cut") || part("threads");
    const bool flat = part("flat") || part("threads");
    std::printf("data in %s: %d files of 4 KiB in %d folders%s%s\n", data.root.c_str(), scale.files, scale.folders,
                flat ? ", as many in one folder" : "",
                part("big") ? (", one file of " + std::to_string(scale.bigMiB) + " MiB").c_str() : "");
    std::fflush(stdout);
    const double made = Seconds();
    if (!MakeData(data, scale, tree, flat, part("big"))) {
        std::fprintf(stderr, "cannot write the data in %s\n", data.root.c_str());
        RunShell("rm -rf " + data.root);
        return 1;
    }
    const std::string exe = ProgramFolderExe(data);
    if (exe.empty()) {
        std::fprintf(stderr, "cannot copy quorcopy.exe beside the data\n");
        return 1;
    }
    std::printf("data written in %.1f s; program %s\n", Seconds() - made, exe.c_str());
    { Started warm("\"" + exe + "\"", kMainClass); }  // the first start of a prefix loads more

    const std::string out = data.Unix("out/copy");
    const auto fresh = [&] { RunShell("rm -rf " + out + " && sync"); };
    const auto freshFolder = [&] { RunShell("rm -rf " + out + " && mkdir -p " + out + " && sync"); };
    const auto same = [&](const std::string& a, const std::string& b, bool isTree) {
        return SameContent(a, b, isTree, data.root);
    };
    const std::string xcopy = "\"" + SystemTool("xcopy.exe") + "\" ";
    const std::string filesText = std::to_string(scale.files);
    std::vector<std::pair<std::string, long long>> peaks;

    // Another build of the program, in turn with this one on the same data (an earlier one, to tell a
    // change from the machine's noise); with --program-only the system's tools and the loops are left out.
    const std::string also = options.Get("also", "");
    std::string alsoExe;
    if (!also.empty()) {
        alsoExe = data.Win("also") + "\\quorcopy.exe";
        CreateDirectoryA(data.Win("also").c_str(), nullptr);
        if (!CopyFileA(also.c_str(), alsoExe.c_str(), FALSE)) {
            std::fprintf(stderr, "cannot copy %s beside the data: the other build is left out\n", also.c_str());
            alsoExe.clear();
        }
    }
    const bool programOnly = options.Has("program-only");

    // The copy of a tree (`name` of the data: tree or flat) by the program and the others.
    const auto copyTree = [&](const std::string& name, const std::string& title) {
        const std::string source = data.Unix(name);
        const auto programCopy = [&, name](const std::string& program) {
            return [&, name, program] {
                ProgramRun run;
                const double t = RunProgramOnce(program, data.Win(name), scale.files, "rbCopy", WindowsPath(out), run);
                peaks.emplace_back("Copy of " + name + (program == exe ? "" : " (--also)"), run.peakKiB);
                return t;
            };
        };
        std::vector<Contender> contenders{
                {"program: Begin to report", programCopy(exe), freshFolder,
                 [&, name] { return same(data.Unix(name), out + "/" + name, true); }},
                {"CopyFileA loop",
                 [&, name] { return TimeIt([&] { return CopyTree(data.Win(name), WindowsPath(out), KernelCopy); }); },
                 fresh, [&, source] { return same(source, out, true); }},
                {"read/write loop, 1 MiB",
                 [&, name] { return TimeIt([&] { return CopyTree(data.Win(name), WindowsPath(out), LoopCopyFile); }); },
                 fresh, [&, source] { return same(source, out, true); }},
                {"xcopy /E /I (with its start)",
                 [&, name] {
                     const std::string line = xcopy + "/E /I /Q /Y " + data.Win(name) + " " + WindowsPath(out) + "\\";
                     return TimeIt([&] { return RunProgram(line) == 0; });
                 },
                 fresh, [&, source] { return same(source, out, true); }},
                {"cp -r --reflink=never (native)",
                 [&, source] { return TimeShell("cp -r --reflink=never " + source + " " + out, data.root); }, fresh,
                 [&, source] { return same(source, out, true); }},
        };
        if (programOnly) contenders.erase(contenders.begin() + 1, contenders.end());
        if (!alsoExe.empty())
            contenders.push_back({"the other build (--also): the same", programCopy(alsoExe), freshFolder,
                                  [&, name] { return same(data.Unix(name), out + "/" + name, true); }});
        return Compare(title, contenders, runs);
    };

    std::vector<double> start, search, copy, big, flatCopy, remove, cut;
    if (part("start")) {
        const auto ready = [&](const std::string& line, const char* className) {
            double seconds = -1;
            Started program(line, className, &seconds);
            return program.Window() ? seconds : -1;
        };
        start = Compare("start to a ready window (visible and idle)",
                        {{"program", [&] { return ready("\"" + exe + "\"", kMainClass); }},
                         {"notepad.exe", [&] { return ready("\"" + SystemTool("notepad.exe") + "\"", "Notepad"); }}},
                        runs, "time / program's time");
    }
    if (part("search")) {
        const std::string source = data.Win("tree");
        int64_t warm = 0;
        BareList(source, warm);
        // The sources handed over to a settled window of the program at `path`, until its Stop is off.
        const auto handOver = [&](const std::string& path) {
            Started program("\"" + path + "\"", kMainClass);
            if (!program.Window()) return -1.0;
            // The user sets the sources in a window that has finished starting.
            if (!Settled(program.Window())) std::fprintf(stderr, "the window did not settle; timed anyway\n");
            std::string text = source;
            COPYDATASTRUCT copy{};
            copy.dwData = kHandOverId;
            copy.cbData = static_cast<DWORD>(text.size());
            copy.lpData = &text[0];
            const double begin = Seconds();
            SendMessageA(program.Window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
            double off = 0;
            return SearchOver(program, scale.files, &off) ? off - begin : -1.0;
        };
        std::vector<Contender> contenders = {
            {"program: hand-over to Stop off", [&] { return handOver(exe); }},
            {"FindFirstFileA loop",
             [&] {
                 int64_t files = 0;
                 return TimeIt([&] {
                     BareList(source, files);
                     return files == scale.files;
                 });
             }},
            {"cmd /c dir /s (with its start)",
             [&] {
                 return TimeIt([&] {
                     return RunProgram("\"" + SystemTool("cmd.exe") + "\" /c dir /s \"" + source + "\" > nul") == 0;
                 });
             }},
        };
        if (!alsoExe.empty())
            contenders.push_back({"the other build (--also): the same", [&] { return handOver(alsoExe); }});
        search = Compare("search of " + filesText + " files: sources set to Stop off", contenders, runs);
    }
    if (part("copy"))
        copy = copyTree("tree",
                        "Copy of " + filesText + " files of 4 KiB in " + std::to_string(scale.folders) + " folders");
    if (part("flat")) flatCopy = copyTree("flat", "Copy of " + filesText + " files of 4 KiB in one folder");
    if (part("big")) {
        const std::string file = data.Unix("big.bin");
        const auto sameBig = [&] { return same(file, out + "/big.bin", false); };
        big = Compare(
            "Copy of one file of " + std::to_string(scale.bigMiB) + " MiB",
            {
                {"program: Begin to report",
                 [&] {
                     ProgramRun run;
                     const double t = RunProgramOnce(exe, data.Win("big.bin"), 1, "rbCopy", WindowsPath(out), run);
                     peaks.emplace_back("Copy of big.bin", run.peakKiB);
                     return t;
                 },
                 freshFolder, sameBig},
                {"CopyFileA",
                 [&] {
                     return TimeIt([&] { return KernelCopy(data.Win("big.bin"), WindowsPath(out) + "\\big.bin"); });
                 },
                 freshFolder, sameBig},
                {"read/write loop, 1 MiB",
                 [&] {
                     return TimeIt([&] { return LoopCopyFile(data.Win("big.bin"), WindowsPath(out) + "\\big.bin"); });
                 },
                 freshFolder, sameBig},
                {"xcopy (with its start)",
                 [&] {
                     const std::string line = xcopy + "/Q /Y " + data.Win("big.bin") + " " + WindowsPath(out) + "\\";
                     return TimeIt([&] { return RunProgram(line) == 0; });
                 },
                 freshFolder, sameBig},
                {"cp --reflink=never (native)",
                 [&] { return TimeShell("cp --reflink=never " + file + " " + out + "/big.bin", data.root); },
                 freshFolder, sameBig},
            },
            runs);
    }
    if (part("delete")) {
        const std::string victim = data.Unix("out/victim");
        const auto makeVictim = [&] {
            RunShell("rm -rf " + victim + " && cp -r " + data.Unix("tree") + " " + victim + " && sync");
        };
        const auto gone = [&] { return ShellVerdict("test -e " + victim, "LEFT", "gone", data.root); };
        remove = Compare(
            "Delete of " + filesText + " files of 4 KiB in " + std::to_string(scale.folders) + " folders",
            {
                {"program: Begin to report",
                 [&] {
                     ProgramRun run;
                     const double t = RunProgramOnce(exe, WindowsPath(victim), scale.files, "rbDelete", "", run);
                     peaks.emplace_back("Delete of the tree", run.peakKiB);
                     return t;
                 },
                 makeVictim, gone},
                {"attribute-and-delete loop",
                 [&] { return TimeIt([&] { return LoopDeleteTree(WindowsPath(victim)); }); }, makeVictim, gone},
                {"cmd /c rd /s /q (with its start)",
                 [&] {
                     const std::string line = "\"" + SystemTool("cmd.exe") + "\" /c rd /s /q " + WindowsPath(victim);
                     return TimeIt([&] { return RunProgram(line) == 0; });
                 },
                 makeVictim, gone},
            },
            runs);
    }
    if (part("cut")) {
        // The tree is cut from a copy of it made afresh before every run; the program's Cut lands in
        // out/copy/victim, the loop's in out/copy.
        const std::string victim = data.Unix("out/victim");
        const auto makeVictim = [&](bool destinationToo) {
            RunShell("rm -rf " + victim + " " + out + " && cp -r " + data.Unix("tree") + " " + victim +
                     (destinationToo ? " && mkdir -p " + out : std::string()) + " && sync");
        };
        const auto moved = [&](const std::string& copied) {
            const std::string left = ShellVerdict("test -e " + victim, "LEFT", "gone", data.root);
            return left == "gone" ? same(data.Unix("tree"), copied, true) : "the source " + left;
        };
        const auto programCut = [&](const std::string& path) {
            ProgramRun run;
            const double t = RunProgramOnce(path, WindowsPath(victim), scale.files, "rbCut", WindowsPath(out), run);
            peaks.emplace_back("Cut of the tree", run.peakKiB);
            return t;
        };
        std::vector<Contender> contenders = {
            {"program: Begin to report", [&] { return programCut(exe); }, [&] { makeVictim(true); },
             [&] { return moved(out + "/victim"); }},
            {"CopyFileA-and-delete loop",
             [&] {
                 return TimeIt([&] {
                     return CopyTree(WindowsPath(victim), WindowsPath(out),
                                     [](const std::string& a, const std::string& b) {
                                         return KernelCopy(a, b) && DeleteFileA(a.c_str());
                                     }) &&
                            LoopDeleteTree(WindowsPath(victim));
                 });
             },
             [&] { makeVictim(false); }, [&] { return moved(out); }},
        };
        if (!alsoExe.empty())
            contenders.push_back({"the other build (--also): the same", [&] { return programCut(alsoExe); },
                                  [&] { makeVictim(true); }, [&] { return moved(out + "/victim"); }});
        cut = Compare("Cut of " + filesText + " files of 4 KiB in " + std::to_string(scale.folders) +
                          " folders to a new destination",
                      contenders, runs);
    }
    std::vector<std::vector<double>> threads;
    if (part("threads")) {
        for (const char* name : {"tree", "flat"}) {
            std::vector<Contender> ways;
            for (int workers : {0, 1, 2, 4}) {
                ways.push_back(
                    {workers == 0 ? std::string("read/write loop on the walk's thread")
                                  : "walk + " + std::to_string(workers) + " worker thread" + (workers > 1 ? "s" : ""),
                     [&, name, workers] {
                         return TimeIt([&] { return ThreadedCopy(data.Win(name), WindowsPath(out), workers); });
                     },
                     fresh, [&, name] { return same(data.Unix(name), out, true); }});
            }
            threads.push_back(
                Compare(std::string("prototype: Copy of ") + filesText + " files " +
                            (std::string(name) == "tree" ? "in " + std::to_string(scale.folders) + " folders"
                                                         : "in one folder") +
                            " to a new destination",
                        ways, runs, "time / the single thread's time"));
        }
    }
    RunShell("rm -rf " + out);

    if (!peaks.empty()) {
        std::printf("\nthe program's peak memory (the larger of peak private bytes and peak working set), per run\n");
        for (const auto& peak : peaks) std::printf("  %-22s %8lld KiB\n", peak.first.c_str(), peak.second);
    }
    std::printf("\ngoals\n");
    if (Valid(start, {0})) Goal("start to a ready window, seconds", start[0], "<= 0.50", start[0] <= 0.5);
    if (Valid(search, {0, 1}))
        Goal("search: times the FindFirstFileA loop", search[0] / search[1], "<= 1.50", search[0] / search[1] <= 1.5);
    if (Valid(search, {0, 2}))
        Goal("search: times as fast as dir /s", search[2] / search[0], ">= 10.00", search[2] / search[0] >= 10);
    if (Valid(search, {0, 3}))
        std::printf("  %-58s %6.2f\n", "search: times the other build's (--also)", search[0] / search[3]);
    // Without the other contenders the second row is the other build's.
    if (!programOnly && Valid(copy, {0, 3}))
        Goal("small-file Copy: times as fast as xcopy", copy[3] / copy[0], ">= 2.00", copy[3] / copy[0] >= 2);
    if (!programOnly && Valid(copy, {0, 1}))
        Goal("small-file Copy: times the CopyFileA loop", copy[0] / copy[1], "<= 0.80", copy[0] / copy[1] <= 0.8);
    if (Valid(big, {0, 4}))
        Goal("large-file Copy: speed as a share of cp's", big[4] / big[0], ">= 0.90", big[4] / big[0] >= 0.9);
    if (Valid(flatCopy, {0}) && Valid(copy, {0}))
        Goal("one-folder Copy: times the 200-folder Copy", flatCopy[0] / copy[0], "<= 1.30",
             flatCopy[0] / copy[0] <= 1.3);
    if (!alsoExe.empty() && Valid(flatCopy, {0, flatCopy.size() - 1}) && Valid(copy, {0, copy.size() - 1}))
        std::printf("  %-58s %6.2f\n", "one-folder Copy, the other build (--also): times its own",
                    flatCopy.back() / copy.back());
    if (Valid(remove, {0, 1}))
        Goal("Delete: times the attribute-and-delete loop", remove[0] / remove[1], "<= 1.15",
             remove[0] / remove[1] <= 1.15);
    if (Valid(remove, {0, 2}))
        Goal("Delete: times as fast as rd /s /q", remove[2] / remove[0], ">= 4.00", remove[2] / remove[0] >= 4);
    for (size_t i = 0; i < threads.size(); ++i) {
        const std::vector<double>& t = threads[i];
        if (!Valid(t, {0, 1, 2, 3})) continue;
        const double best = std::min({t[1], t[2], t[3]});
        Goal(i == 0 ? "prototype, folders: single thread / best of 1-4 workers"
                    : "prototype, one folder: single thread / best of 1-4 workers",
             t[0] / best, ">= 1.50", t[0] / best >= 1.5);
    }
    std::fflush(stdout);
    if (!options.Has("keep")) RunShell("rm -rf " + data.root);
    return 0;
}

const bool registered = RegisterBenchmark(
    "program",
    "the built quorcopy.exe driven from outside (start, search, Copy, Delete) beside the system's tools and bare loops",
    ProgramBenchmark);

}  // namespace

// The benchmark program: named benchmarks that register themselves, and the helpers they share.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Options given on the command line as --key=value (or --key alone, for "1").
class BenchOptions {
public:
    void Set(const std::string& key, const std::string& value) { values_[key] = value; }
    std::string Get(const std::string& key, const std::string& fallback) const;
    int GetInt(const std::string& key, int fallback) const;
    bool Has(const std::string& key) const { return values_.count(key) != 0; }

private:
    std::map<std::string, std::string> values_;
};

// A benchmark prints its own results and returns the program's exit code (0 when it ran).
using BenchFunction = int (*)(const BenchOptions& options);

// Adds a benchmark under `name`; called from a static initialiser in the benchmark's own file.
bool RegisterBenchmark(const char* name, const char* summary, BenchFunction run);

// A monotonic clock in seconds.
double Seconds();
double Median(std::vector<double> values);
// The seconds `work` takes, or -1 when it returns false.
double TimeIt(const std::function<bool()>& work);

// One way of doing the measured work, beside the others it is compared with.
struct Contender {
    Contender(std::string name_, std::function<double()> run_, std::function<void()> prepare_ = nullptr,
              std::function<std::string()> check_ = nullptr)
        : name(std::move(name_)), run(std::move(run_)), prepare(std::move(prepare_)), check(std::move(check_)) {}
    std::string name;
    std::function<double()> run;         // one timed run: seconds, or < 0 when it failed
    std::function<void()> prepare;       // untimed, before each run (may be empty)
    std::function<std::string()> check;  // untimed, after the first run: "same" or what differs (may be empty)
};

// The runs of a comparison: each contender's seconds, run by run, and the verdict of its first run
// ("-" where it has no check).
struct ContenderTimes {
    std::vector<std::vector<double>> times;
    std::vector<std::string> verdicts;
};

// Runs every contender `runs` times, round by round (each round runs them all once, in their order).
ContenderTimes RunContenders(const std::vector<Contender>& contenders, int runs);

// Prints a row for each contender: its name padded to `nameWidth`, then FAILED when a run of it failed,
// or else what `figures` prints for it (given its median) and the time of every run. Returns the
// medians, -1 for a contender that failed.
std::vector<double> PrintContenderRows(const std::vector<Contender>& contenders, const ContenderTimes& results,
                                       int nameWidth, const std::function<void(size_t c, double median)>& figures);

// Runs a command of the Linux side through /bin/sh and waits for it (up to an hour). Wine hands back
// neither its end nor its exit code, so a command that must report writes to a file instead.
void RunShell(const std::string& command);
// Runs a Windows program and waits for it; its exit code, or -1 when it cannot start.
int RunProgram(const std::string& commandLine);
// Times a Linux command with the shell's own nanosecond clock (no process start counted); seconds,
// or a negative value when no time came back.
double TimeShell(const std::string& command, const std::string& scratchFolder);

// A Linux path as Wine's programs see it (drive Z: is the root).
std::string WindowsPath(const std::string& unixPath);
// The whole text of a file, or "" when it cannot be read.
std::string ReadText(const std::string& path);

// ---- The data the benchmarks work on (BenchData.cpp) ----

// The tree of small files: 20 top folders of 10 folders of 100 files of 4 KiB each (20,000 files in 200
// folders of files); and the large file, of 1 GiB.
constexpr int kTreeTopFolders = 20;
constexpr int kTreeSubFolders = 10;
constexpr int kTreeFilesPerFolder = 100;
constexpr int kTreeFiles = kTreeTopFolders * kTreeSubFolders * kTreeFilesPerFolder;
constexpr uint32_t kTreeFileSize = 4096;
constexpr int64_t kBigFileSize = 1024LL * 1024 * 1024;

// A folder of benchmark data, in Linux and in Windows spelling.
struct BenchData {
    std::string root;  // Linux path
    std::string Unix(const std::string& name) const { return root + "/" + name; }
    std::string Win(const std::string& name) const { return WindowsPath(Unix(name)); }
};

// A data benchmark's data and its options: --dir=/linux/path, --runs=N (default 3), --parts=big,small
// (default both) and --keep (leave the data behind).
struct BenchSetup {
    BenchData data;
    bool big = true;    // big.bin, the large file
    bool small = true;  // tree/, the tree of small files
    int runs = 3;
    bool keep = false;
};

// Reads the options (the folder `defaultRoot` without --dir) and writes the data in a fresh folder with
// an empty folder out/ beside the data, saying what and how long it took; false, said on stderr, when
// there is nothing to run or the data cannot be written.
bool PrepareData(const BenchOptions& options, const std::string& defaultRoot, BenchSetup& setup);
// Removes the data unless --keep.
void FinishData(const BenchSetup& setup);

// Writes `bytes` again and again to a new file until `total` bytes are written.
bool WriteAll(const std::string& path, const std::vector<char>& bytes, int64_t total);
// Runs `visit` on each entry of a folder but "." and "..", in the order of the listing, until it returns
// false; false when it did or when the folder cannot be listed.
bool ForEachEntry(const std::string& folder, const std::function<bool(const std::string& name, bool isFolder)>& visit);
// Copies a tree file by file with `copyOne`, creating its folders; false at the first failure.
bool CopyTree(const std::string& from, const std::string& to,
              const std::function<bool(const std::string&, const std::string&)>& copyOne);
// A bare read/write loop with a given chunk size; with `reuse` one buffer serves every file.
bool LoopCopy(const std::string& from, const std::string& to, uint32_t chunk, bool reuse);
// CopyFileA on one file (overwriting).
bool KernelCopy(const std::string& from, const std::string& to);
// A bare delete of a tree: each file's attributes set to normal, the file deleted, then its folder.
bool LoopDeleteTree(const std::string& folder);
// A program of the system's folder (system32) by its file name.
std::string SystemTool(const char* name);
// Whether the Linux files or trees a and b hold the same ("same") or not ("DIFFERENT");
// `scratchFolder` takes the answer's file.
std::string SameContent(const std::string& a, const std::string& b, bool tree, const std::string& scratchFolder);
// The word `yes` when the shell command `test` succeeds, else `no`; `scratchFolder` takes the answer's file.
std::string ShellVerdict(const std::string& test, const std::string& yes, const std::string& no,
                         const std::string& scratchFolder);

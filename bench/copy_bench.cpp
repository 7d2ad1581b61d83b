// Copy benchmarks on one data set: a large file and a tree of many small files.
//   copy         our copy routine against Wine's xcopy.exe, a bare CopyFileA loop and native
//                cp --reflink=never (which makes the same read and write calls)
//   copy-chunks  a bare read/write loop at several chunk sizes, with one reused buffer or one per
//                file: the measurement behind the copy routine's chunk size and buffer
// Options: --dir=/linux/path (default /tmp/quorcopy-bench-PID), --runs=N (default 3),
//          --parts=big,small (default both), --keep (leave the data behind);
//          copy-chunks also --chunks=64,128,... (chunk sizes in KiB, in the order to run them).
#include "Bench.h"
#include "Copyroutine.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const int64_t kBigSize = 1024LL * 1024 * 1024;
const int kTopFolders = 20;
const int kSubFolders = 10;  // in each top folder: 200 folders of files
const int kFilesPerFolder = 100;
const DWORD kSmallSize = 4096;

// The data set, in Linux and in Windows spelling.
struct DataSet {
    std::string root;  // Linux path
    std::string Unix(const std::string& name) const { return root + "/" + name; }
    std::string Win(const std::string& name) const { return WindowsPath(Unix(name)); }
};

void FillPseudoRandom(std::vector<char>& buffer, uint64_t& state)
{
    uint64_t* words = reinterpret_cast<uint64_t*>(buffer.data());
    for (size_t i = 0; i < buffer.size() / 8; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        words[i] = state;
    }
}

bool WriteWhole(const std::string& path, const char* bytes, DWORD size)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes, size, &written, nullptr) && written == size;
    CloseHandle(file);
    return ok;
}

bool MakeData(const DataSet& data, bool big, bool small)
{
    RunShell("rm -rf " + data.root + " && mkdir -p " + data.root);
    if (!CreateDirectoryA(data.Win("out").c_str(), nullptr)) {
        std::fprintf(stderr, "cannot create %s\n", data.Win("out").c_str());
        return false;
    }
    uint64_t state = 0x9E3779B97F4A7C15ULL;
    std::vector<char> buffer(1024 * 1024);
    if (big) {
        HANDLE file = CreateFileA(data.Win("big.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        for (int64_t done = 0; done < kBigSize; done += static_cast<int64_t>(buffer.size())) {
            FillPseudoRandom(buffer, state);
            DWORD written = 0;
            if (!WriteFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &written, nullptr)) {
                CloseHandle(file);
                return false;
            }
        }
        CloseHandle(file);
    }
    if (small) {
        std::vector<char> block(kSmallSize);
        CreateDirectoryA(data.Win("tree").c_str(), nullptr);
        for (int t = 0; t < kTopFolders; ++t) {
            const std::string top = data.Win("tree") + "\\dir" + std::to_string(t);
            CreateDirectoryA(top.c_str(), nullptr);
            for (int s = 0; s < kSubFolders; ++s) {
                const std::string sub = top + "\\sub" + std::to_string(s);
                CreateDirectoryA(sub.c_str(), nullptr);
                for (int f = 0; f < kFilesPerFolder; ++f) {
                    FillPseudoRandom(block, state);
                    if (!WriteWhole(sub + "\\file" + std::to_string(f) + ".dat", block.data(), kSmallSize)) return false;
                }
            }
        }
    }
    RunShell("sync");
    return true;
}

// Copies a tree file by file with `copyOne`, creating its folders; false at the first failure.
bool CopyTree(const std::string& from, const std::string& to,
              const std::function<bool(const std::string&, const std::string&)>& copyOne)
{
    if (!CreateDirectoryA(to.c_str(), nullptr)) return false;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((from + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    do {
        const std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ok = CopyTree(from + "\\" + name, to + "\\" + name, copyOne);
        else
            ok = copyOne(from + "\\" + name, to + "\\" + name);
    } while (ok && FindNextFileA(search, &entry));
    FindClose(search);
    return ok;
}

DWORD CALLBACK CountingRoutine(LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD, HANDLE,
                               HANDLE, LPVOID data)
{
    ++*static_cast<uint64_t*>(data);
    return PROGRESS_CONTINUE;
}

uint64_t progressCalls = 0;

bool OurCopy(const std::string& from, const std::string& to)
{
    return CopyFileWithProgress(from.c_str(), to.c_str(), CountingRoutine, &progressCalls, nullptr,
                                COPY_FILE_RESTARTABLE) != FALSE;
}

bool KernelCopy(const std::string& from, const std::string& to) { return CopyFileA(from.c_str(), to.c_str(), FALSE) != FALSE; }

// A bare read/write loop with a given chunk size; with `reuse` one buffer serves every file.
bool LoopCopy(const std::string& from, const std::string& to, DWORD chunk, bool reuse)
{
    static std::vector<char> shared;
    std::unique_ptr<char[]> own;
    char* buffer;
    if (reuse) {
        if (shared.size() < chunk) shared.resize(chunk);
        buffer = shared.data();
    } else {
        own.reset(new char[chunk]);
        buffer = own.get();
    }
    HANDLE in = CreateFileA(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in == INVALID_HANDLE_VALUE) return false;
    HANDLE out = CreateFileA(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        CloseHandle(in);
        return false;
    }
    bool ok = true;
    for (;;) {
        DWORD got = 0, written = 0;
        if (!ReadFile(in, buffer, chunk, &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0) break;
        if (!WriteFile(out, buffer, got, &written, nullptr) || written != got) {
            ok = false;
            break;
        }
    }
    CloseHandle(out);
    CloseHandle(in);
    return ok;
}

// One way of copying: runs once on (source, destination) and gives seconds, or < 0 on failure.
struct Contender {
    std::string name;
    std::function<double(const std::string& unixFrom, const std::string& unixTo)> run;
};

double TimeIt(const std::function<bool()>& work)
{
    const double start = Seconds();
    const bool ok = work();
    const double elapsed = Seconds() - start;
    return ok ? elapsed : -1;
}

// Runs every contender `runs` times, round by round, on a fresh destination each time (removed and
// synced to disk outside the timing), checks the first result of each against the source, and
// prints medians and ratios to the first contender.
void Compare(const DataSet& data, const std::string& title, const std::string& source, bool isTree,
             const std::vector<Contender>& contenders, int runs, std::vector<double>* mediansOut)
{
    std::vector<std::vector<double>> times(contenders.size());
    std::vector<std::string> verdicts(contenders.size(), "not checked");
    const std::string dest = data.Unix("out/copy");
    for (int round = 0; round < runs; ++round) {
        for (size_t c = 0; c < contenders.size(); ++c) {
            RunShell("rm -rf " + dest + " && sync");
            if (!isTree) RunShell("mkdir -p " + dest);
            const std::string target = isTree ? dest : dest + "/" + source.substr(source.rfind('/') + 1);
            const double t = contenders[c].run(source, isTree ? dest : target);
            times[c].push_back(t);
            if (round == 0) {
                const std::string verdictFile = data.Unix("verdict.txt");
                RunShell((isTree ? "diff -r -q " : "cmp -s ") + source + " " + target + " > /dev/null 2>&1 && echo same > " +
                         verdictFile + " || echo DIFFERENT > " + verdictFile);
                verdicts[c] = ReadText(WindowsPath(verdictFile));
                if (!verdicts[c].empty() && verdicts[c].back() == '\n') verdicts[c].pop_back();
            }
        }
    }
    RunShell("rm -rf " + dest);

    std::printf("\n%s (median of %d runs; ratio = time / our time)\n", title.c_str(), runs);
    const double ours = Median(times[0]);
    for (size_t c = 0; c < contenders.size(); ++c) {
        bool failed = false;
        for (double t : times[c]) failed = failed || t < 0;
        const double median = Median(times[c]);
        if (mediansOut) mediansOut->push_back(failed ? -1 : median);
        if (failed) {
            std::printf("  %-32s FAILED\n", contenders[c].name.c_str());
            continue;
        }
        double best = times[c][0];
        for (double t : times[c]) best = t < best ? t : best;
        std::printf("  %-32s %8.3f s   ratio %5.2f   (fastest %.3f s)   result %s   runs:", contenders[c].name.c_str(),
                    median, median / ours, best, verdicts[c].c_str());
        for (double t : times[c]) std::printf(" %.3f", t);
        std::printf("\n");
    }
    std::fflush(stdout);
}

std::string XcopyPath()
{
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    return std::string(windows) + "\\system32\\xcopy.exe";
}

struct Setup {
    DataSet data;
    bool big = true;
    bool small = true;
    int runs = 3;
    bool keep = false;
};

bool Prepare(const BenchOptions& options, Setup& setup)
{
    setup.data.root = options.Get("dir", "/tmp/quorcopy-bench-" + std::to_string(GetCurrentProcessId()));
    setup.runs = options.GetInt("runs", 3);
    const std::string parts = options.Get("parts", "big,small");
    setup.big = parts.find("big") != std::string::npos;
    setup.small = parts.find("small") != std::string::npos;
    setup.keep = options.Has("keep");
    if (setup.runs < 1 || (!setup.big && !setup.small)) {
        std::fprintf(stderr, "nothing to run: --runs must be 1 or more and --parts name big and/or small\n");
        return false;
    }
    std::printf("data in %s: %s%s\n", setup.data.root.c_str(), setup.big ? "one file of 1 GiB; " : "",
                setup.small ? "20,000 files of 4 KiB in 200 folders" : "");
    std::fflush(stdout);
    const double start = Seconds();
    if (!MakeData(setup.data, setup.big, setup.small)) {
        std::fprintf(stderr, "cannot write the data set in %s\n", setup.data.root.c_str());
        RunShell("rm -rf " + setup.data.root);
        return false;
    }
    std::printf("data written in %.1f s\n", Seconds() - start);
    return true;
}

void Finish(const Setup& setup)
{
    if (!setup.keep) RunShell("rm -rf " + setup.data.root);
}

std::vector<Contender> CopyContenders(const DataSet& data, bool tree)
{
    const std::string scratch = data.root;
    std::vector<Contender> list;
    list.push_back({"ours (CopyFileWithProgress)", [tree](const std::string& from, const std::string& to) {
                        return TimeIt([&] {
                            return tree ? CopyTree(WindowsPath(from), WindowsPath(to), OurCopy)
                                        : OurCopy(WindowsPath(from), WindowsPath(to));
                        });
                    }});
    list.push_back({"CopyFileA, bare loop", [tree](const std::string& from, const std::string& to) {
                        return TimeIt([&] {
                            return tree ? CopyTree(WindowsPath(from), WindowsPath(to), KernelCopy)
                                        : KernelCopy(WindowsPath(from), WindowsPath(to));
                        });
                    }});
    list.push_back({"xcopy.exe (with its start)", [tree](const std::string& from, const std::string& to) {
                        const std::string to2 = tree ? to : to.substr(0, to.rfind('/'));
                        const std::string line = "\"" + XcopyPath() + "\" " + (tree ? "/E /I " : "") + "/Q /Y " +
                                                 WindowsPath(from) + " " + WindowsPath(to2) + "\\";
                        return TimeIt([&] { return RunProgram(line) == 0; });
                    }});
    list.push_back({"cp --reflink=never (native)", [tree, scratch](const std::string& from, const std::string& to) {
                        return TimeShell(std::string("cp ") + (tree ? "-r " : "") + "--reflink=never " + from + " " + to,
                                         scratch);
                    }});
    return list;
}

int CopyBenchmark(const BenchOptions& options)
{
    Setup setup;
    if (!Prepare(options, setup)) return 1;
    std::vector<double> big, small;
    if (setup.big) {
        Compare(setup.data, "one file of 1 GiB", setup.data.Unix("big.bin"), false, CopyContenders(setup.data, false),
                setup.runs, &big);
    }
    if (setup.small) {
        Compare(setup.data, "20,000 files of 4 KiB in 200 folders", setup.data.Unix("tree"), true,
                CopyContenders(setup.data, true), setup.runs, &small);
    }
    std::printf("\ngoals (contenders: 0 ours, 1 CopyFileA loop, 2 xcopy, 3 cp)\n");
    if (big.size() == 4 && big[0] > 0 && big[3] > 0) {
        std::printf("  1 GiB: our speed is %.2f of cp's (goal 0.90 or more)\n", big[3] / big[0]);
    }
    if (small.size() == 4 && small[0] > 0) {
        if (small[1] > 0) std::printf("  small files: %.2f times the bare loop's time (goal 1.10 or less)\n", small[0] / small[1]);
        if (small[2] > 0) std::printf("  small files: %.2f times as fast as xcopy (goal 2.00 or more)\n", small[2] / small[0]);
    }
    std::printf("  progress routine calls: %llu\n", static_cast<unsigned long long>(progressCalls));
    Finish(setup);
    return 0;
}

int ChunkBenchmark(const BenchOptions& options)
{
    Setup setup;
    if (!Prepare(options, setup)) return 1;
    std::vector<DWORD> sizes;
    const std::string chunks = options.Get("chunks", "64,128,256,1024,4096");
    for (size_t at = 0; at < chunks.size();) {
        const size_t comma = chunks.find(',', at);
        const std::string item = chunks.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (std::atoi(item.c_str()) > 0) sizes.push_back(static_cast<DWORD>(std::atoi(item.c_str())) * 1024);
        at = comma == std::string::npos ? chunks.size() : comma + 1;
    }
    if (setup.big && !sizes.empty()) {
        std::vector<Contender> list;
        for (DWORD size : sizes) {
            list.push_back({"loop, " + std::to_string(size / 1024) + " KiB chunks",
                            [size](const std::string& from, const std::string& to) {
                                return TimeIt([&] { return LoopCopy(WindowsPath(from), WindowsPath(to), size, true); });
                            }});
        }
        Compare(setup.data, "one file of 1 GiB, bare read/write loop", setup.data.Unix("big.bin"), false, list,
                setup.runs, nullptr);
    }
    if (setup.small) {
        std::vector<Contender> list;
        for (bool reuse : {true, false}) {
            list.push_back({std::string("loop, 1 MiB, ") + (reuse ? "one reused buffer" : "a buffer per file"),
                            [reuse](const std::string& from, const std::string& to) {
                                return TimeIt([&] {
                                    return CopyTree(WindowsPath(from), WindowsPath(to), [reuse](const std::string& a, const std::string& b) {
                                        return LoopCopy(a, b, 1024 * 1024, reuse);
                                    });
                                });
                            }});
        }
        Compare(setup.data, "20,000 files of 4 KiB, bare read/write loop", setup.data.Unix("tree"), true, list,
                setup.runs, nullptr);
    }
    Finish(setup);
    return 0;
}

const bool registeredCopy = RegisterBenchmark(
    "copy", "our copy routine against xcopy.exe, a bare CopyFileA loop and cp --reflink=never", CopyBenchmark);
const bool registeredChunks =
    RegisterBenchmark("copy-chunks", "bare read/write loops: chunk sizes and buffer reuse", ChunkBenchmark);

}  // namespace

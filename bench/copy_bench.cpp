// Copy benchmarks on one data set: a large file and a tree of many small files.
//   copy         our copy routine against Wine's xcopy.exe, a bare CopyFileA loop and native
//                cp --reflink=never (which makes the same read and write calls)
//   copy-chunks  a bare read/write loop at several chunk sizes, with one reused buffer or one per
//                file: the measurement behind the copy routine's chunk size and buffer; beside it
//                (--ways=loop,mapped,thread, default loop) the source mapped into memory and written
//                from the view, and a reader thread filling a ring of buffers while this one writes
// Options: --dir=/linux/path (default /tmp/quorcopy-bench-PID), --runs=N (default 3),
//          --parts=big,small (default both), --keep (leave the data behind);
//          copy-chunks also --chunks=64,128,... (chunk sizes in KiB, in the order to run them) and
//          --ways=... (above).
#include "Bench.h"
#include "Copyroutine.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

DWORD CALLBACK CountingRoutine(LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD, HANDLE, HANDLE,
                               LPVOID data) {
    ++*static_cast<uint64_t*>(data);
    return PROGRESS_CONTINUE;
}

uint64_t progressCalls = 0;

// The source mapped into memory a window at a time and written from the view: one copy less than a
// read into a buffer.
bool MappedCopy(const std::string& from, const std::string& to, uint32_t window, uint32_t chunk) {
    HANDLE in = CreateFileA(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in == INVALID_HANDLE_VALUE) return false;
    HANDLE out = CreateFileA(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER size{};
    GetFileSizeEx(in, &size);
    HANDLE mapping = CreateFileMappingA(in, nullptr, PAGE_READONLY, 0, 0, nullptr);
    bool ok = out != INVALID_HANDLE_VALUE && mapping != nullptr;
    for (int64_t at = 0; ok && at < size.QuadPart; at += window) {
        const DWORD length = static_cast<DWORD>(std::min<int64_t>(window, size.QuadPart - at));
        const char* view = static_cast<const char*>(
            MapViewOfFile(mapping, FILE_MAP_READ, static_cast<DWORD>(at >> 32), static_cast<DWORD>(at), length));
        if (!view) {
            ok = false;
            break;
        }
        for (DWORD done = 0; ok && done < length;) {
            DWORD written = 0;
            const DWORD piece = std::min<DWORD>(chunk, length - done);
            ok = WriteFile(out, view + done, piece, &written, nullptr) && written == piece;
            done += piece;
        }
        UnmapViewOfFile(view);
    }
    if (mapping) CloseHandle(mapping);
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    CloseHandle(in);
    return ok;
}

// A reader thread fills a ring of `slots` buffers while this thread writes them. The two meet through
// two counters that they wait on with WaitOnAddress, which under Wine costs no wineserver round trip
// (its events and semaphores do, which made the same ring slower than the bare loop).
bool ThreadCopy(const std::string& from, const std::string& to, uint32_t chunk, int slots) {
    HANDLE in = CreateFileA(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in == INVALID_HANDLE_VALUE) return false;
    HANDLE out = CreateFileA(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::vector<std::vector<char>> ring(slots, std::vector<char>(chunk));
    std::vector<DWORD> got(slots);
    volatile LONG filled = 0, freed = 0;  // chunks read, chunks written
    const auto waitWhile = [](volatile LONG* value, LONG seen) {
        while (*value == seen) WaitOnAddress(value, &seen, sizeof seen, INFINITE);
    };
    std::thread reader([&] {
        for (LONG n = 0;; ++n) {
            LONG f;
            while (n - (f = freed) >= slots) waitWhile(&freed, f);
            const int i = n % slots;
            got[i] = 0;
            if (!ReadFile(in, ring[i].data(), chunk, &got[i], nullptr)) got[i] = 0;
            InterlockedIncrement(&filled);
            WakeByAddressSingle(const_cast<LONG*>(&filled));
            if (got[i] == 0) return;
        }
    });
    bool ok = out != INVALID_HANDLE_VALUE;
    for (LONG n = 0;; ++n) {
        LONG f;
        while ((f = filled) <= n) waitWhile(&filled, f);
        const int i = n % slots;
        if (got[i] == 0) break;
        DWORD written = 0;
        if (ok) ok = WriteFile(out, ring[i].data(), got[i], &written, nullptr) && written == got[i];
        InterlockedIncrement(&freed);
        WakeByAddressSingle(const_cast<LONG*>(&freed));
    }
    reader.join();
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    CloseHandle(in);
    return ok;
}

bool OurCopy(const std::string& from, const std::string& to) {
    return CopyFileWithProgress(from.c_str(), to.c_str(), CountingRoutine, &progressCalls, nullptr,
                                COPY_FILE_RESTARTABLE) != FALSE;
}

// One way of copying: runs once on (source, destination) and gives seconds, or < 0 on failure.
struct CopyWay {
    std::string name;
    std::function<double(const std::string& unixFrom, const std::string& unixTo)> run;
};

// Runs every way `runs` times, round by round, on a fresh destination each time (removed and synced to
// disk outside the timing), checks the first result of each against the source, and prints medians and
// ratios to the first way.
void Compare(const BenchData& data, const std::string& title, const std::string& source, bool isTree,
             const std::vector<CopyWay>& ways, int runs, std::vector<double>* mediansOut) {
    const std::string dest = data.Unix("out/copy");
    const std::string target = isTree ? dest : dest + "/" + source.substr(source.rfind('/') + 1);
    std::vector<Contender> contenders;
    for (const CopyWay& way : ways) {
        contenders.push_back({way.name, [&way, &source, &target] { return way.run(source, target); },
                              [&dest, isTree] {
                                  RunShell("rm -rf " + dest + " && sync");
                                  if (!isTree) RunShell("mkdir -p " + dest);
                              },
                              [&] { return SameContent(source, target, isTree, data.root); }});
    }
    const ContenderTimes results = RunContenders(contenders, runs);
    RunShell("rm -rf " + dest);

    std::printf("\n%s (median of %d runs; ratio = time / our time)\n", title.c_str(), runs);
    const double ours = Median(results.times[0]);
    const std::vector<double> medians = PrintContenderRows(contenders, results, 32, [&](size_t c, double median) {
        const std::vector<double>& times = results.times[c];
        std::printf(" %8.3f s   ratio %5.2f   (fastest %.3f s)   result %s", median, median / ours,
                    *std::min_element(times.begin(), times.end()), results.verdicts[c].c_str());
    });
    if (mediansOut) mediansOut->insert(mediansOut->end(), medians.begin(), medians.end());
    std::fflush(stdout);
}

std::vector<CopyWay> CopyWays(const BenchData& data, bool tree) {
    const std::string scratch = data.root;
    // A way that copies a file with `copyOne`, and a tree file by file.
    const auto byFile = [tree](bool (*copyOne)(const std::string&, const std::string&)) {
        return [tree, copyOne](const std::string& from, const std::string& to) {
            return TimeIt([&] {
                return tree ? CopyTree(WindowsPath(from), WindowsPath(to), copyOne)
                            : copyOne(WindowsPath(from), WindowsPath(to));
            });
        };
    };
    std::vector<CopyWay> list;
    list.push_back({"ours (CopyFileWithProgress)", byFile(OurCopy)});
    list.push_back({"CopyFileA, bare loop", byFile(KernelCopy)});
    list.push_back({"xcopy.exe (with its start)", [tree](const std::string& from, const std::string& to) {
                        const std::string to2 = tree ? to : to.substr(0, to.rfind('/'));
                        const std::string line = "\"" + SystemTool("xcopy.exe") + "\" " + (tree ? "/E /I " : "") +
                                                 "/Q /Y " + WindowsPath(from) + " " + WindowsPath(to2) + "\\";
                        return TimeIt([&] { return RunProgram(line) == 0; });
                    }});
    list.push_back({"cp --reflink=never (native)", [tree, scratch](const std::string& from, const std::string& to) {
                        return TimeShell(
                            std::string("cp ") + (tree ? "-r " : "") + "--reflink=never " + from + " " + to, scratch);
                    }});
    return list;
}

int CopyBenchmark(const BenchOptions& options) {
    BenchSetup setup;
    if (!PrepareData(options, "/tmp/quorcopy-bench-" + std::to_string(GetCurrentProcessId()), setup)) return 1;
    std::vector<double> big, small;
    if (setup.big) {
        Compare(setup.data, "one file of 1 GiB", setup.data.Unix("big.bin"), false, CopyWays(setup.data, false),
                setup.runs, &big);
    }
    if (setup.small) {
        Compare(setup.data, "20,000 files of 4 KiB in 200 folders", setup.data.Unix("tree"), true,
                CopyWays(setup.data, true), setup.runs, &small);
    }
    std::printf("\ngoals (contenders: 0 ours, 1 CopyFileA loop, 2 xcopy, 3 cp)\n");
    if (big.size() == 4 && big[0] > 0 && big[3] > 0) {
        std::printf("  1 GiB: our speed is %.2f of cp's (goal 0.90 or more)\n", big[3] / big[0]);
    }
    if (small.size() == 4 && small[0] > 0) {
        if (small[1] > 0)
            std::printf("  small files: %.2f times the bare loop's time (goal 1.10 or less)\n", small[0] / small[1]);
        if (small[2] > 0)
            std::printf("  small files: %.2f times as fast as xcopy (goal 2.00 or more)\n", small[2] / small[0]);
    }
    std::printf("  progress routine calls: %llu\n", static_cast<unsigned long long>(progressCalls));
    FinishData(setup);
    return 0;
}

int ChunkBenchmark(const BenchOptions& options) {
    BenchSetup setup;
    if (!PrepareData(options, "/tmp/quorcopy-bench-" + std::to_string(GetCurrentProcessId()), setup)) return 1;
    std::vector<DWORD> sizes;
    const std::string chunks = options.Get("chunks", "64,128,256,1024,4096");
    for (size_t at = 0; at < chunks.size();) {
        const size_t comma = chunks.find(',', at);
        const std::string item = chunks.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (std::atoi(item.c_str()) > 0) sizes.push_back(static_cast<DWORD>(std::atoi(item.c_str())) * 1024);
        at = comma == std::string::npos ? chunks.size() : comma + 1;
    }
    if (setup.big && !sizes.empty()) {
        std::vector<CopyWay> list;
        for (DWORD size : sizes) {
            list.push_back({"loop, " + std::to_string(size / 1024) + " KiB chunks",
                            [size](const std::string& from, const std::string& to) {
                                return TimeIt([&] { return LoopCopy(WindowsPath(from), WindowsPath(to), size, true); });
                            }});
        }
        const std::string ways = "," + options.Get("ways", "loop") + ",";
        if (ways.find(",loop,") == std::string::npos) list.clear();
        if (ways.find(",mapped,") != std::string::npos) {
            for (DWORD window : {4u << 20, 64u << 20}) {
                list.push_back({"mapped view, " + std::to_string(window >> 20) + " MiB windows, 1 MiB writes",
                                [window](const std::string& from, const std::string& to) {
                                    return TimeIt([&] {
                                        return MappedCopy(WindowsPath(from), WindowsPath(to), window, 1 << 20);
                                    });
                                }});
            }
        }
        if (ways.find(",thread,") != std::string::npos) {
            for (DWORD size : sizes) {
                list.push_back({"reader thread, 4 x " + std::to_string(size / 1024) + " KiB",
                                [size](const std::string& from, const std::string& to) {
                                    return TimeIt(
                                        [&] { return ThreadCopy(WindowsPath(from), WindowsPath(to), size, 4); });
                                }});
            }
        }
        Compare(setup.data, "one file of 1 GiB, bare read/write loop", setup.data.Unix("big.bin"), false, list,
                setup.runs, nullptr);
    }
    if (setup.small) {
        std::vector<CopyWay> list;
        for (bool reuse : {true, false}) {
            list.push_back({std::string("loop, 1 MiB, ") + (reuse ? "one reused buffer" : "a buffer per file"),
                            [reuse](const std::string& from, const std::string& to) {
                                return TimeIt([&] {
                                    return CopyTree(WindowsPath(from), WindowsPath(to),
                                                    [reuse](const std::string& a, const std::string& b) {
                                                        return LoopCopy(a, b, 1024 * 1024, reuse);
                                                    });
                                });
                            }});
        }
        Compare(setup.data, "20,000 files of 4 KiB, bare read/write loop", setup.data.Unix("tree"), true, list,
                setup.runs, nullptr);
    }
    FinishData(setup);
    return 0;
}

const bool registeredCopy = RegisterBenchmark(
    "copy", "our copy routine against xcopy.exe, a bare CopyFileA loop and cp --reflink=never", CopyBenchmark);
const bool registeredChunks =
    RegisterBenchmark("copy-chunks", "bare read/write loops: chunk sizes and buffer reuse", ChunkBenchmark);

}  // namespace

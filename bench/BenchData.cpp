// The data the benchmarks work on: the large file and the tree of small files, written through Wine as
// a program writes them, and the bare loops and checks the benchmarks set beside the program's own work.
#include "Bench.h"

#include <windows.h>

#include <cstdio>
#include <memory>

namespace {

// Steps a 64-bit xorshift state (shifts 13, 7, 17) once per whole 8-byte word and stores each
// result. Bytes past the last full word are left as they were. `state` carries over between calls,
// so each block gets new bytes, and the same starting state gives the same data every time.
void FillPseudoRandom(std::vector<char>& buffer, uint64_t& state) {
    uint64_t* words = reinterpret_cast<uint64_t*>(buffer.data());
    for (size_t i = 0; i < buffer.size() / 8; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        words[i] = state;
    }
}

bool MakeData(const BenchData& data, bool big, bool small) {
    // The root is removed and made again through the Linux shell, so every preparation starts from
    // an empty folder. CreateDirectoryA of out/ can therefore only fail for another reason, such
    // as a root that could not be made.
    RunShell("rm -rf " + data.root + " && mkdir -p " + data.root);
    if (!CreateDirectoryA(data.Win("out").c_str(), nullptr)) {
        std::fprintf(stderr, "cannot create %s\n", data.Win("out").c_str());
        return false;
    }
    // A fixed seed, so the large file and the tree get the same bytes on every preparation.
    uint64_t state = 0x9E3779B97F4A7C15ULL;
    std::vector<char> buffer(1024 * 1024);
    if (big) {
        HANDLE file = CreateFileA(data.Win("big.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        // 1,024 writes of the 1 MiB buffer, each refilled first, make up kBigFileSize (1 GiB).
        for (int64_t done = 0; done < kBigFileSize; done += static_cast<int64_t>(buffer.size())) {
            FillPseudoRandom(buffer, state);
            DWORD written = 0;
            if (!WriteFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &written, nullptr)) {
                CloseHandle(file);
                return false;
            }
        }
        CloseHandle(file);
    }
    // The tree is laid out as tree\dirT\subS\fileF.dat: 20 x 10 x 100 = 20,000 files of 4 KiB. The
    // results of CreateDirectoryA are not checked; a missing folder shows up as a failed WriteAll,
    // which ends the preparation.
    if (small) {
        std::vector<char> block(kTreeFileSize);
        CreateDirectoryA(data.Win("tree").c_str(), nullptr);
        for (int t = 0; t < kTreeTopFolders; ++t) {
            const std::string top = data.Win("tree") + "\\dir" + std::to_string(t);
            CreateDirectoryA(top.c_str(), nullptr);
            for (int s = 0; s < kTreeSubFolders; ++s) {
                const std::string sub = top + "\\sub" + std::to_string(s);
                CreateDirectoryA(sub.c_str(), nullptr);
                for (int f = 0; f < kTreeFilesPerFolder; ++f) {
                    FillPseudoRandom(block, state);
                    if (!WriteAll(sub + "\\file" + std::to_string(f) + ".dat", block, kTreeFileSize)) return false;
                }
            }
        }
    }
    // Writes the data buffered on the Linux side out to disk before anything is timed.
    RunShell("sync");
    return true;
}

}  // namespace

// Each part is chosen by a substring search. For example, --parts=small sets small only,
// --parts=big,small sets both, and a value naming neither (or --runs=0) is refused before anything
// is written.
bool PrepareData(const BenchOptions& options, const std::string& defaultRoot, BenchSetup& setup) {
    setup.data.root = options.Get("dir", defaultRoot);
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
        // Half-written data is removed even with --keep.
        RunShell("rm -rf " + setup.data.root);
        return false;
    }
    std::printf("data written in %.1f s\n", Seconds() - start);
    return true;
}

void FinishData(const BenchSetup& setup) {
    if (!setup.keep) RunShell("rm -rf " + setup.data.root);
}

// Writes the whole buffer on every round, so the file grows in multiples of bytes.size(): a total
// of 4,096 with a 4 KiB block takes one write, and a total of 5,000 would give 8,192 bytes. The
// loop stops at the first failed or short write.
bool WriteAll(const std::string& path, const std::vector<char>& bytes, int64_t total) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    for (int64_t done = 0; ok && done < total; done += static_cast<int64_t>(bytes.size())) {
        DWORD written = 0;
        ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
             written == bytes.size();
    }
    CloseHandle(file);
    return ok;
}

// Inside a do-while, `continue` jumps to the loop condition, so "." and ".." still lead to
// FindNextFileA. The listing ends when FindNextFileA returns false, and the result stays true
// then.
bool ForEachEntry(const std::string& folder, const std::function<bool(const std::string& name, bool isFolder)>& visit) {
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    do {
        const std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        ok = visit(name, (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (ok && FindNextFileA(search, &entry));
    FindClose(search);
    return ok;
}

// The target folder must not exist yet, since CreateDirectoryA fails on one that does. Subfolders
// are copied depth first, in listing order.
bool CopyTree(const std::string& from, const std::string& to,
              const std::function<bool(const std::string&, const std::string&)>& copyOne) {
    if (!CreateDirectoryA(to.c_str(), nullptr)) return false;
    return ForEachEntry(from, [&](const std::string& name, bool isFolder) {
        return isFolder ? CopyTree(from + "\\" + name, to + "\\" + name, copyOne)
                        : copyOne(from + "\\" + name, to + "\\" + name);
    });
}

// With `reuse`, one function-static buffer serves all calls and only ever grows, to the largest
// chunk asked for. Without it, each call allocates and frees its own buffer.
bool LoopCopy(const std::string& from, const std::string& to, uint32_t chunk, bool reuse) {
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
    HANDLE in = CreateFileA(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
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
        // A successful read of 0 bytes is the end of the file.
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

// Builds the path from the Windows folder that GetWindowsDirectoryA reports, plus "\system32\".
std::string SystemTool(const char* name) {
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    return std::string(windows) + "\\system32\\" + name;
}

// The shell gives back no exit code, so the answer travels through verdict.txt: `yes` when `test`
// succeeds, `no` otherwise. The file is read under its Windows spelling, and the newline that echo
// adds is stripped. An unreadable file gives "".
std::string ShellVerdict(const std::string& test, const std::string& yes, const std::string& no,
                         const std::string& scratchFolder) {
    const std::string file = scratchFolder + "/verdict.txt";
    RunShell(test + " && echo " + yes + " > " + file + " || echo " + no + " > " + file);
    std::string verdict = ReadText(WindowsPath(file));
    if (!verdict.empty() && verdict.back() == '\n') verdict.pop_back();
    return verdict;
}

// diff -r -q compares trees and cmp -s compares single files. Their output is thrown away, since
// only the exit status picks the word.
std::string SameContent(const std::string& a, const std::string& b, bool tree, const std::string& scratchFolder) {
    return ShellVerdict((tree ? "diff -r -q " : "cmp -s ") + a + " " + b + " > /dev/null 2>&1", "same", "DIFFERENT",
                        scratchFolder);
}

// FALSE as the third argument lets the copy replace an existing target.
bool KernelCopy(const std::string& from, const std::string& to) {
    return CopyFileA(from.c_str(), to.c_str(), FALSE) != FALSE;
}

// Depth first: each subfolder is emptied and removed before the listing goes on. A failure stops
// the listing, and then the folder itself is not removed.
bool LoopDeleteTree(const std::string& folder) {
    const bool emptied = ForEachEntry(folder, [&](const std::string& name, bool isFolder) {
        const std::string full = folder + "\\" + name;
        if (isFolder) return LoopDeleteTree(full);
        SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        return DeleteFileA(full.c_str()) != FALSE;
    });
    return emptied && RemoveDirectoryA(folder.c_str());
}

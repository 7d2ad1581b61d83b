// What a name costs in a large folder: two folders filled side by side with new files of 4 KiB, one
// created plainly and one with FILE_FLAG_POSIX_SEMANTICS (which asks for a look-up that heeds the
// letter case), and at every step of the folders' size the time of a create, of a look-up of a name
// the folder does not hold and of one it holds, each way; then whether a create with the flag can
// put a second spelling of a name beside it. Under Wine a name the folder does not hold is looked for
// through the whole folder, letter case ignored: that is what grows with the folder.
//   folder-names  Options: --files=N (default 20000, the size at the end), --steps=N (default 5),
//                 --lookups=N (look-ups timed per step, default 200), --dir=/linux/path, --keep.
#include "Bench.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Way {
    const char* name;
    DWORD flags;
    std::string folder;  // Windows spelling
};

std::string FileName(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "\\file%05d.dat", n);
    return name;
}

// Creates the files `from` .. `to` - 1; seconds spent in the creates alone, or -1 on a failure.
double CreateFiles(const Way& way, int from, int to, const std::vector<char>& bytes) {
    double inCreate = 0;
    for (int n = from; n < to; ++n) {
        const std::string path = way.folder + FileName(n);
        const double start = Seconds();
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN | way.flags, nullptr);
        inCreate += Seconds() - start;
        if (file == INVALID_HANDLE_VALUE) {
            std::printf("  %s: could not create %s (error %lu)\n", way.name, path.c_str(), GetLastError());
            return -1;
        }
        DWORD written = 0;
        const bool wrote = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                           written == bytes.size();
        CloseHandle(file);
        if (!wrote) return -1;
    }
    return inCreate;
}

// Microseconds per open of `count` names the folder does not hold (`missing`) or holds.
double LookupMicroseconds(const Way& way, int count, int held, bool missing) {
    const double start = Seconds();
    for (int i = 0; i < count; ++i) {
        const std::string path = way.folder + (missing ? "\\absent" + std::to_string(i) + ".dat" : FileName(i % held));
        HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | way.flags, nullptr);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
    return (Seconds() - start) / count * 1e6;
}

// What a create with the flag makes of the other spelling of a name the folder holds.
void TrySecondSpelling(const Way& way) {
    const std::string held = way.folder + FileName(0);
    std::string upper = held;
    const size_t slash = upper.rfind('\\');
    std::transform(upper.begin() + static_cast<long>(slash), upper.end(), upper.begin() + static_cast<long>(slash),
                   [](char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); });
    HANDLE file = CreateFileA(upper.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | way.flags,
                              nullptr);
    const DWORD error = GetLastError();
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("  CREATE_NEW of %s (%s): refused, error %lu: one name whatever the case\n",
                    upper.substr(slash + 1).c_str(), way.name, error);
        return;
    }
    CloseHandle(file);
    int spellings = 0;
    ForEachEntry(way.folder, [&](const std::string& name, bool) {
        if (_stricmp(name.c_str(), FileName(0).c_str() + 1) == 0) ++spellings;
        return true;
    });
    std::printf("  CREATE_NEW of %s (%s): made; the folder lists %d spelling(s) of the name\n",
                upper.substr(slash + 1).c_str(), way.name, spellings);
}

int FolderNamesBenchmark(const BenchOptions& options) {
    const int files = std::max(100, options.GetInt("files", 20000));
    const int steps = std::max(1, options.GetInt("steps", 5));
    const int lookups = std::max(1, options.GetInt("lookups", 200));
    BenchData data;
    data.root = options.Get("dir", "/tmp/quorcopy-names-" + std::to_string(GetCurrentProcessId()));
    RunShell("rm -rf " + data.root + " && mkdir -p " + data.root + "/plain " + data.root + "/posix");
    std::vector<Way> ways = {{"plain", 0, data.Win("plain")},
                             {"FILE_FLAG_POSIX_SEMANTICS", FILE_FLAG_POSIX_SEMANTICS, data.Win("posix")}};
    const std::vector<char> bytes(4096, 'x');
    std::printf("data in %s: two folders filled to %d files of 4 KiB, side by side\n", data.root.c_str(), files);
    std::printf("\nmicroseconds per call, on one thread (create: the CreateFileA alone, over the step's new files)\n");
    std::printf("  %7s   %-28s %-28s %-28s\n", "files", "create", "open of a missing name", "open of a held name");
    std::printf("  %7s   %-13s %-14s %-13s %-14s %-13s %-14s\n", "", "plain", "posix flag", "plain", "posix flag",
                "plain", "posix flag");
    int held = 0;
    for (int step = 1; step <= steps; ++step) {
        const int to = static_cast<int>(static_cast<int64_t>(files) * step / steps);
        double create[2], missing[2], present[2];
        for (size_t w = 0; w < ways.size(); ++w) {
            const double seconds = CreateFiles(ways[w], held, to, bytes);
            if (seconds < 0) return 1;
            create[w] = seconds / (to - held) * 1e6;
        }
        held = to;
        for (size_t w = 0; w < ways.size(); ++w) {
            missing[w] = LookupMicroseconds(ways[w], lookups, held, true);
            present[w] = LookupMicroseconds(ways[w], lookups, held, false);
        }
        std::printf("  %7d   %-13.1f %-14.1f %-13.1f %-14.1f %-13.1f %-14.1f\n", held, create[0], create[1],
                    missing[0], missing[1], present[0], present[1]);
        std::fflush(stdout);
    }
    std::printf("\n");
    TrySecondSpelling(ways[1]);
    std::fflush(stdout);
    if (!options.Has("keep")) RunShell("rm -rf " + data.root);
    return 0;
}

const bool registered = RegisterBenchmark(
    "folder-names",
    "the cost of a create and of a look-up by name as one folder grows, plainly and with FILE_FLAG_POSIX_SEMANTICS",
    FolderNamesBenchmark);

}  // namespace

// Entry of the benchmark program: bench NAME... [--key=value...] runs the named benchmarks in order.
#include "Bench.h"

#include "HostCommand.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// One registered benchmark: `name` is matched against the command-line words, `summary` appears in
// the usage list and in the "==" heading, and `run` receives the parsed options and gives the exit
// code.
struct Entry {
    std::string name;
    std::string summary;
    BenchFunction run;
};

// A function-local static, so registrations made by namespace-scope initializers in other files
// find the vector already built, whatever order the files are initialized in. Entries keep
// registration order, which is the order the usage text lists them.
std::vector<Entry>& Registry() {
    static std::vector<Entry> entries;
    return entries;
}

// Prints every registered benchmark with its name padded to 12 columns.
void PrintUsage() {
    std::printf("usage: bench NAME... [--key=value...]\nbenchmarks:\n");
    for (const Entry& e : Registry()) std::printf("  %-12s %s\n", e.name.c_str(), e.summary.c_str());
}

}  // namespace

// A missing key gives `fallback`. A bare flag such as --keep is stored by main as "1".
std::string BenchOptions::Get(const std::string& key, const std::string& fallback) const {
    const auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

// Only a missing or empty value gives `fallback`; other text goes through atoi, so --runs=abc
// gives 0, while --runs= gives the fallback.
int BenchOptions::GetInt(const std::string& key, int fallback) const {
    const std::string text = Get(key, "");
    return text.empty() ? fallback : std::atoi(text.c_str());
}

// Returns true so that a namespace-scope const bool can hold the call and register the benchmark
// at static initialization. Duplicate names are both kept, and main runs the first one.
bool RegisterBenchmark(const char* name, const char* summary, BenchFunction run) {
    Registry().push_back(Entry{name, summary, run});
    return true;
}

// The counter frequency is queried once, on the first call. The result counts from an arbitrary
// origin, so only differences between two calls mean anything.
double Seconds() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Takes its argument by value, so sorting leaves the caller's runs in their original order for
// printing. For example {3,1,2,4} sorts to 1,2,3,4; mid is 2, so the median is (2+3)/2 = 2.5. An
// empty list gives 0.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 != 0 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// A failed `work` gives -1 instead of a time; PrintContenderRows treats any negative run as a
// failure.
double TimeIt(const std::function<bool()>& work) {
    const double start = Seconds();
    const bool ok = work();
    const double elapsed = Seconds() - start;
    return ok ? elapsed : -1;
}

// Interleaves the contenders: each round runs A, B, C, then the next round runs A, B, C again, so
// any drift in the machine's state is spread over all of them. `prepare` runs untimed before every
// run. `check` runs only in the first round; a contender without one keeps the verdict "-". Each
// times[c] ends up with `runs` entries.
ContenderTimes RunContenders(const std::vector<Contender>& contenders, int runs) {
    ContenderTimes results;
    results.times.resize(contenders.size());
    results.verdicts.assign(contenders.size(), "-");
    for (int round = 0; round < runs; ++round) {
        for (size_t c = 0; c < contenders.size(); ++c) {
            if (contenders[c].prepare) contenders[c].prepare();
            results.times[c].push_back(contenders[c].run());
            if (round == 0 && contenders[c].check) results.verdicts[c] = contenders[c].check();
        }
    }
    return results;
}

// A contender with any negative run is marked failed: its median is -1 and it gets FAILED instead
// of figures. Otherwise `figures` prints the numbers between the name and the raw run times.
// Returns one median per contender, in contender order.
std::vector<double> PrintContenderRows(const std::vector<Contender>& contenders, const ContenderTimes& results,
                                       int nameWidth, const std::function<void(size_t c, double median)>& figures) {
    std::vector<double> medians;
    for (size_t c = 0; c < contenders.size(); ++c) {
        const std::vector<double>& times = results.times[c];
        const bool failed = std::any_of(times.begin(), times.end(), [](double t) { return t < 0; });
        const double median = Median(times);
        medians.push_back(failed ? -1 : median);
        std::printf("  %-*s", nameWidth, contenders[c].name.c_str());
        if (failed) {
            std::printf(" FAILED\n");
            continue;
        }
        figures(c, median);
        std::printf("   runs:");
        for (double t : times) std::printf(" %.3f", t);
        std::printf("\n");
    }
    return medians;
}

// CreateProcessA may write into its command-line buffer, so the line is copied into a writable
// string first. Returns -1 when the process cannot start; otherwise it waits without limit and
// returns the exit code.
int RunProgram(const std::string& commandLine) {
    std::string line = commandLine;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

void RunShell(const std::string& command) {
    // The wait limit is one hour (3600 × 1000 ms). A run that does not end is only reported on
    // stderr; the caller gets no result.
    if (!RunHostScript(command, 3600 * 1000)) std::fprintf(stderr, "no end seen of: %s\n", command.c_str());
}

// The time is taken inside the shell with nanosecond `date` stamps, so starting the host script is
// not counted. The old file is removed first so a stale value cannot be read. An empty file gives
// -1; a file holding "1500000000" gives 1.5 s.
double TimeShell(const std::string& command, const std::string& scratchFolder) {
    const std::string timeFile = scratchFolder + "/shell-time.txt";
    RunShell("rm -f " + timeFile + "; a=$(date +%s%N); " + command + "; b=$(date +%s%N); echo $((b-a)) > " + timeFile);
    const std::string text = ReadText(WindowsPath(timeFile));
    return text.empty() ? -1 : std::atof(text.c_str()) / 1e9;
}

// Maps a Linux path onto drive Z: with backslashes; for example /tmp/a/b becomes Z:\tmp\a\b.
std::string WindowsPath(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// A file that cannot be read yields empty text, which TimeShell takes as a failure.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Any word starting with "--" is an option, wherever it stands. The key runs up to the first '=',
// so --a=b=c sets a to "b=c". Every other word is a benchmark name.
int main(int argc, char** argv) {
    BenchOptions options;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) == 0) {
            const std::string::size_type eq = arg.find('=');
            if (eq == std::string::npos)
                options.Set(arg.substr(2), "1");
            else
                options.Set(arg.substr(2, eq - 2), arg.substr(eq + 1));
        } else {
            names.push_back(arg);
        }
    }
    // Without any name there is nothing to run, so the usage is printed and the exit code is 2.
    if (names.empty()) {
        PrintUsage();
        return 2;
    }
    int result = 0;
    // Names run in the order given. An unknown name stops the program with exit code 2, after the
    // earlier names have already run. The last nonzero code from a benchmark becomes the exit
    // code.
    for (const std::string& name : names) {
        const auto it =
            std::find_if(Registry().begin(), Registry().end(), [&](const Entry& e) { return e.name == name; });
        if (it == Registry().end()) {
            std::fprintf(stderr, "no benchmark named \"%s\"\n", name.c_str());
            PrintUsage();
            return 2;
        }
        std::printf("== %s: %s\n", it->name.c_str(), it->summary.c_str());
        // Flushed before the benchmark starts, so the heading is not held in the buffer behind
        // output the benchmark writes by other means.
        std::fflush(stdout);
        const int code = it->run(options);
        if (code != 0) result = code;
    }
    return result;
}

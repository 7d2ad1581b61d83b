// The benchmark program: named benchmarks that register themselves, and the helpers they share.
#pragma once

#include <map>
#include <string>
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

// How a new file can carry its mark to go when its handle closes from its very create, and what each
// way of making a new file whole under its final name costs. First what the system does: a create
// with FILE_FLAG_DELETE_ON_CLOSE whose mark is then taken off by FileDispositionInfo (DeleteFile
// FALSE) or by FileDispositionInfoEx (FILE_DISPOSITION_FLAG_DO_NOT_DELETE | ..._ON_CLOSE), through the
// Win32 call and the native one, whether the file stays after its close; whether a second name given
// to such a file (a hard link, FileLinkInformation) stays when the first goes; and whether a process
// killed while it holds such a file leaves it.
// Then, in a folder of 20 files and in one of 8,000, microseconds per new file of 4 KiB each way:
//   two-step   CREATE_NEW under the final name, marked by FileDispositionInfo, the mark taken off at
//              the end (a kill between the create and the mark leaves an empty file);
//   flag+ex    CREATE_NEW with FILE_FLAG_DELETE_ON_CLOSE, the mark taken off by FileDispositionInfoEx;
//   temp+ren   written under a temporary name (two-step marks), then renamed on its handle to the
//              final name without replacing (FileRenameInfo);
//   temp+move  the same, closed and then moved by MoveFileExA without MOVEFILE_REPLACE_EXISTING;
//   flag+link  written under a temporary name created with FILE_FLAG_DELETE_ON_CLOSE, given the final
//              name as a second name (FileLinkInformation, not replacing) and closed (the copy's way
//              in a small folder);
//   aside+link the same with the temporary in a small folder of its own inside the folder (the copy's
//              way in a large one: only the final name is made in the large folder).
//   new-file-marks  Options: --files=N (new files timed per way and folder, default 300), --runs=N
//                   (default 3), --dir=/linux/path, --keep.
#include "Bench.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

HANDLE CreateNew(const std::string& path, DWORD flags, DWORD share = 0) {
    return CreateFileA(path.c_str(), GENERIC_WRITE | DELETE, share, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN | flags, nullptr);
}

bool Mark(HANDLE file, bool remove) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = remove ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

// FileDispositionInfoEx, which the headers name only for later targets than ours.
constexpr auto kDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

bool MarkEx(HANDLE file, DWORD flags) {
    FILE_DISPOSITION_INFO_EX disposition{};
    disposition.Flags = flags;
    return SetFileInformationByHandle(file, kDispositionInfoEx, &disposition, sizeof disposition) != FALSE;
}

bool RenameOnHandle(HANDLE file, const std::string& path) {
    std::wstring wide(path.begin(), path.end());
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + wide.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(wide.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, wide.data(), info->FileNameLength);
    return SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) != FALSE;
}

// The native call for what the Win32 layer offers by name only: a second name for an open file
// (FileLinkInformation, 11) and the disposition with flags (FileDispositionInformationEx, 64).
struct IoStatus {
    union {
        LONG Status;
        PVOID Pointer;
    };
    ULONG_PTR Information;
};
using NtSetInformationFileCall = LONG(WINAPI*)(HANDLE, IoStatus*, PVOID, ULONG, int);

NtSetInformationFileCall NtSet() {
    static const auto call = reinterpret_cast<NtSetInformationFileCall>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtSetInformationFile")));
    return call;
}

LONG lastStatus = 0;

bool LinkOnHandle(HANDLE file, const std::string& path) {
    const std::string nt = "\\??\\" + path;
    std::wstring wide(nt.begin(), nt.end());
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + wide.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());  // the same layout
    info->ReplaceIfExists = FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(wide.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, wide.data(), info->FileNameLength);
    IoStatus io{};
    lastStatus = NtSet()(file, &io, info, static_cast<ULONG>(buffer.size()), 11);
    return lastStatus >= 0;
}

// Fails with the status itself as the thread's last error.
bool NtMarkEx(HANDLE file, ULONG flags) {
    IoStatus io{};
    lastStatus = NtSet()(file, &io, &flags, sizeof flags, 64);
    if (lastStatus < 0) SetLastError(static_cast<DWORD>(lastStatus));
    return lastStatus >= 0;
}

bool WriteBlock(HANDLE file, const std::vector<char>& bytes) {
    DWORD written = 0;
    return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

const char* Said(bool ok) { return ok ? "succeeds" : "fails"; }

// What the system makes of the marks, each case on a file of its own.
void ShowSemantics(const std::string& folder, const std::string& self) {
    std::printf("\nwhat the system does (each on a new file):\n");
    const std::vector<char> bytes(4096, 'x');
    // A file created (with the flag or plainly), a call made on it, a block written, the file closed.
    struct Case {
        const char* what;
        DWORD createFlags;
        std::function<bool(HANDLE)> call;
    };
    const DWORD clear = FILE_DISPOSITION_FLAG_DO_NOT_DELETE | FILE_DISPOSITION_FLAG_ON_CLOSE;
    const Case cases[] = {
        {"create with FILE_FLAG_DELETE_ON_CLOSE, FileDispositionInfo FALSE", FILE_FLAG_DELETE_ON_CLOSE,
         [](HANDLE file) { return Mark(file, false); }},
        {"create with FILE_FLAG_DELETE_ON_CLOSE, FileDispositionInfoEx DO_NOT_DELETE|ON_CLOSE",
         FILE_FLAG_DELETE_ON_CLOSE, [&](HANDLE file) { return MarkEx(file, clear); }},
        {"create with FILE_FLAG_DELETE_ON_CLOSE, NtSetInformationFile(FileDispositionInformationEx)"
         " DO_NOT_DELETE|ON_CLOSE",
         FILE_FLAG_DELETE_ON_CLOSE, [&](HANDLE file) { return NtMarkEx(file, clear); }},
        {"create with FILE_FLAG_DELETE_ON_CLOSE, FileDispositionInfoEx and then FileDispositionInfo FALSE",
         FILE_FLAG_DELETE_ON_CLOSE, [&](HANDLE file) { return MarkEx(file, clear) | Mark(file, false); }},
        {"plain create, FileDispositionInfoEx DELETE|ON_CLOSE", 0,
         [](HANDLE file) { return MarkEx(file, FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_ON_CLOSE); }},
        {"plain create, FileDispositionInfoEx DELETE", 0,
         [](HANDLE file) { return MarkEx(file, FILE_DISPOSITION_FLAG_DELETE); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = folder + "\\case" + std::to_string(++n) + ".dat";
        HANDLE file = CreateNew(path, c.createFlags);
        SetLastError(0);
        const bool ok = c.call(file);
        const DWORD error = GetLastError();
        WriteBlock(file, bytes);
        CloseHandle(file);
        std::printf("  %s: the call %s (error 0x%lx); after the close the file %s\n", c.what, Said(ok), ok ? 0 : error,
                    Exists(path) ? "STAYS" : "is gone");
        DeleteFileA(path.c_str());
    }
    {
        const std::string path = folder + "\\flag-linked.dat";
        const std::string linked = folder + "\\flag-linked-final.dat";
        HANDLE file = CreateNew(path, FILE_FLAG_DELETE_ON_CLOSE);
        WriteBlock(file, bytes);
        const bool ok = LinkOnHandle(file, linked);
        LinkOnHandle(file, linked);
        const LONG againStatus = lastStatus;
        CloseHandle(file);
        std::printf(
            "  create with FILE_FLAG_DELETE_ON_CLOSE, a second name by FileLinkInformation: status %s; the"
            " same again (no replace): status 0x%08lx; after the close the first name %s, the second %s",
            ok ? "ok" : "FAILED", static_cast<unsigned long>(againStatus), Exists(path) ? "STAYS" : "is gone",
            Exists(linked) ? "STAYS" : "is gone");
        HANDLE back = CreateFileA(linked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        DWORD size = back != INVALID_HANDLE_VALUE ? GetFileSize(back, nullptr) : 0;
        if (back != INVALID_HANDLE_VALUE) CloseHandle(back);
        std::printf(" (%lu bytes)\n", size);
        DeleteFileA(path.c_str());
        DeleteFileA(linked.c_str());
    }
    {
        const std::string path = folder + "\\flag-renamed.dat";
        const std::string renamed = folder + "\\flag-renamed-final.dat";
        HANDLE file = CreateNew(path, FILE_FLAG_DELETE_ON_CLOSE);
        const bool ex = MarkEx(file, FILE_DISPOSITION_FLAG_DO_NOT_DELETE | FILE_DISPOSITION_FLAG_ON_CLOSE);
        const bool moved = RenameOnHandle(file, renamed);
        CloseHandle(file);
        std::printf(
            "  create with the flag, Ex taken off (%s), renamed on its handle (%s): after the close the new"
            " name %s, the old %s\n",
            Said(ex), Said(moved), Exists(renamed) ? "STAYS" : "is gone", Exists(path) ? "stays" : "is gone");
        DeleteFileA(path.c_str());
        DeleteFileA(renamed.c_str());
    }
    // A second handle, open when the create's handle closes: is the file then on its way out?
    {
        const std::string path = folder + "\\flag-second-handle.dat";
        const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        HANDLE file = CreateNew(path, FILE_FLAG_DELETE_ON_CLOSE, share);
        HANDLE second =
            CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES | DELETE, share, nullptr, OPEN_EXISTING, 0, nullptr);
        CloseHandle(file);
        FILE_STANDARD_INFO standard{};
        const bool asked = GetFileInformationByHandleEx(second, FileStandardInfo, &standard, sizeof standard);
        HANDLE third = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING, 0, nullptr);
        const DWORD thirdError = GetLastError();
        std::printf(
            "  create with the flag, a second handle opened, the first closed: DeletePending %s, a third"
            " open %s (error %lu)",
            asked ? (standard.DeletePending ? "TRUE" : "FALSE") : "unknown", Said(third != INVALID_HANDLE_VALUE),
            third != INVALID_HANDLE_VALUE ? 0 : thirdError);
        if (third != INVALID_HANDLE_VALUE) CloseHandle(third);
        CloseHandle(second);
        std::printf("; after the last close the file %s\n", Exists(path) ? "STAYS" : "is gone");
        DeleteFileA(path.c_str());
    }
    // A process killed while it holds a file created with the flag.
    {
        const std::string path = folder + "\\held-by-killed.dat";
        const std::string command = "\"" + self + "\" new-file-marks --hold=\"" + path + "\"";
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        std::vector<char> line(command.begin(), command.end());
        line.push_back('\0');
        if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
            std::printf("  cannot start %s (error %lu)\n", self.c_str(), GetLastError());
            return;
        }
        const double start = Seconds();
        while (!Exists(path) && Seconds() - start < 30) Sleep(1);
        const bool made = Exists(path);
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 30000);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        std::printf("  a process that holds a file created with the flag, killed: the file %s\n", !made ? "never came"
                                                                                                  : Exists(path)
                                                                                                      ? "STAYS"
                                                                                                      : "is gone");
        DeleteFileA(path.c_str());
    }
}

enum class Way { TwoStep, FlagEx, TempRename, TempMove, TempLink, AsideLink };
const char* const kWayNames[] = {"two-step", "flag+ex", "temp+ren", "temp+move", "flag+link", "aside+link"};
constexpr int kWays = 6;
// The small folder inside the timed one where the aside+link way writes its files.
const char kAside[] = ".~aside";

// One new file `name` in `folder`, whole under its name at the end; false on a failure.
bool MakeOne(Way way, const std::string& folder, const std::string& name, const std::vector<char>& bytes) {
    const std::string final = folder + "\\" + name;
    const std::string temporary = final + ".~partial";
    HANDLE file = INVALID_HANDLE_VALUE;
    switch (way) {
        case Way::TwoStep:
            file = CreateNew(final, 0);
            if (file == INVALID_HANDLE_VALUE || !Mark(file, true)) break;
            if (!WriteBlock(file, bytes) || !Mark(file, false)) break;
            return CloseHandle(file) != FALSE;
        case Way::FlagEx:
            file = CreateNew(final, FILE_FLAG_DELETE_ON_CLOSE);
            if (file == INVALID_HANDLE_VALUE || !WriteBlock(file, bytes)) break;
            if (!MarkEx(file, FILE_DISPOSITION_FLAG_DO_NOT_DELETE | FILE_DISPOSITION_FLAG_ON_CLOSE)) break;
            return CloseHandle(file) != FALSE;
        case Way::TempRename:
            file = CreateNew(temporary, 0);
            if (file == INVALID_HANDLE_VALUE || !Mark(file, true)) break;
            if (!WriteBlock(file, bytes) || !Mark(file, false) || !RenameOnHandle(file, final)) break;
            return CloseHandle(file) != FALSE;
        case Way::TempMove:
            file = CreateNew(temporary, 0);
            if (file == INVALID_HANDLE_VALUE || !Mark(file, true)) break;
            if (!WriteBlock(file, bytes) || !Mark(file, false) || !CloseHandle(file)) break;
            return MoveFileExA(temporary.c_str(), final.c_str(), 0) != FALSE;
        case Way::TempLink:
        case Way::AsideLink:
            file = CreateNew(way == Way::TempLink ? temporary : folder + "\\" + kAside + "\\" + name + ".~partial",
                             FILE_FLAG_DELETE_ON_CLOSE);
            if (file == INVALID_HANDLE_VALUE || !WriteBlock(file, bytes) || !LinkOnHandle(file, final)) break;
            return CloseHandle(file) != FALSE;
    }
    std::printf("  %s: %s failed (error %lu)\n", kWayNames[static_cast<int>(way)], final.c_str(), GetLastError());
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return false;
}

int NewFileMarksBenchmark(const BenchOptions& options) {
    const std::string hold = options.Get("hold", "");
    if (!hold.empty()) {
        // The child of the kill case: holds the file until it is killed.
        HANDLE file = CreateNew(hold, FILE_FLAG_DELETE_ON_CLOSE);
        if (file == INVALID_HANDLE_VALUE) return 1;
        Sleep(INFINITE);
        return 0;
    }
    const int files = std::max(10, options.GetInt("files", 300));
    const int runs = std::max(1, options.GetInt("runs", 3));
    BenchData data;
    data.root = options.Get("dir", "/tmp/quorcopy-newfile-" + std::to_string(GetCurrentProcessId()));
    RunShell("rm -rf " + data.root + " && mkdir -p " + data.root + "/marks");
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    ShowSemantics(data.Win("marks"), self);
    bool flagExWorks = false;
    {
        const std::string path = data.Win("marks") + "\\try.dat";
        HANDLE file = CreateNew(path, FILE_FLAG_DELETE_ON_CLOSE);
        flagExWorks = MarkEx(file, FILE_DISPOSITION_FLAG_DO_NOT_DELETE | FILE_DISPOSITION_FLAG_ON_CLOSE);
        CloseHandle(file);
        DeleteFileA(path.c_str());
    }

    const std::vector<char> bytes(4096, 'x');
    std::printf(
        "\nmicroseconds per new file of 4 KiB (median of %d runs of %d files; the files of a run are removed"
        " after it, untimed)\n",
        runs, files);
    std::printf("  %7s  ", "folder");
    for (int w = 0; w < kWays; ++w) std::printf(" %-11s", kWayNames[w]);
    std::printf("\n");
    for (const int held : {20, 8000}) {
        const std::string unixFolder = data.Unix("folder" + std::to_string(held));
        RunShell("mkdir -p " + unixFolder + " && cd " + unixFolder + " && for i in $(seq 1 " + std::to_string(held) +
                 "); do head -c 4096 /dev/zero > held$i.dat; done");
        const std::string folder = WindowsPath(unixFolder);
        CreateDirectoryA((folder + "\\" + kAside).c_str(), nullptr);
        std::vector<std::vector<double>> times(kWays);
        for (int run = 0; run < runs; ++run) {
            for (int w = 0; w < kWays; ++w) {
                if (static_cast<Way>(w) == Way::FlagEx && !flagExWorks) {
                    times[w].push_back(-1);
                    continue;
                }
                const double start = Seconds();
                for (int n = 0; n < files; ++n) {
                    if (!MakeOne(static_cast<Way>(w), folder, "new" + std::to_string(n) + ".dat", bytes)) return 1;
                }
                times[w].push_back((Seconds() - start) / files * 1e6);
                RunShell("rm -f " + unixFolder + "/new*");
            }
        }
        std::printf("  %7d  ", held);
        for (int w = 0; w < kWays; ++w) {
            if (Median(times[w]) < 0)
                std::printf(" %-11s", "refused");
            else
                std::printf(" %-11.1f", Median(times[w]));
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    if (!options.Has("keep")) RunShell("rm -rf " + data.root);
    return 0;
}

const bool registered = RegisterBenchmark(
    "new-file-marks",
    "whether a create's delete-on-close mark can be taken off, and what each way of making a new file whole costs",
    NewFileMarksBenchmark);

}  // namespace

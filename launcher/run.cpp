// run.exe: the log-on launcher. Windows starts it through the log-on entry that the main program
// writes; it starts quorcopy.exe from its own folder with the single argument "startup" (asking the
// shell for elevation on Windows 6.0 and later) and ends at once with exit code 0. It has no window,
// reads none of its own arguments ("autorun" from the log-on entry has no effect), does not wait for
// the main program and shows nothing when the start fails.
#include <windows.h>
#include <shellapi.h>

#include <exception>
#include <string>

namespace {

const char kMainProgram[] = "quorcopy.exe";
const char kStartupArgument[] = "startup";

// The launcher's own small stand-in for the application object: the title of its message boxes
// and the path of the running executable. It has no forms, so running it returns at once.
class LauncherApplication {
public:
    // The path of the running executable; empty when the system cannot give it whole.
    void Initialize() {
        std::string buffer(32768, '\0');
        const DWORD length = GetModuleFileNameA(nullptr, &buffer[0], static_cast<DWORD>(buffer.size()));
        exeName_.assign(buffer.data(), length < buffer.size() ? length : 0);
        title_ = ExtractFileName(exeName_);
        const std::string::size_type dot = title_.rfind('.');
        if (dot != std::string::npos) title_.erase(dot);
    }

    const std::string& ExeName() const { return exeName_; }

    // No main form: there is no message loop to run.
    void Run() {}

    // The standard exception box: the message, the title as caption, a stop icon, one OK button.
    void ShowException(const std::string& message) const {
        MessageBoxA(nullptr, message.c_str(), title_.c_str(), MB_OK | MB_ICONSTOP);
    }

    // The folder part of a path: everything up to and including the last backslash or colon.
    static std::string ExtractFilePath(const std::string& path) {
        const std::string::size_type cut = path.find_last_of("\\:");
        return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    }

    static std::string ExtractFileName(const std::string& path) { return path.substr(ExtractFilePath(path).size()); }

private:
    std::string exeName_;
    std::string title_;
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Only the major version counts; the query itself is not checked.
    const DWORD version = GetVersion();
    const unsigned majorVersion = static_cast<unsigned>(LOBYTE(LOWORD(version)));

    LauncherApplication application;
    try {
        application.Initialize();

        // The main program in the launcher's own folder, or nothing: without its folder the bare name
        // would let the shell start some other program of that name found on its search path, and
        // a path past the system's limit for 8-bit paths cannot be passed whole.
        const std::string folder = LauncherApplication::ExtractFilePath(application.ExeName());
        const std::string programPath = folder + kMainProgram;
        if (folder.empty() || programPath.size() >= MAX_PATH) return 0;

        SHELLEXECUTEINFOA info = {};
        info.cbSize = sizeof(info);
        info.fMask = SEE_MASK_FLAG_NO_UI;
        info.hwnd = nullptr;
        info.lpVerb = majorVersion >= 6 ? "RunAs" : nullptr;
        info.lpFile = programPath.c_str();
        info.lpParameters = kStartupArgument;
        info.lpDirectory = nullptr;  // the main program starts in our current folder
        info.nShow = SW_SHOW;

        // Neither the result is tested nor the started program waited for.
        ShellExecuteExA(&info);

        application.Run();
    } catch (const std::exception& error) {
        application.ShowException(error.what());
    } catch (...) {
        application.ShowException(std::string());
    }
    return 0;
}

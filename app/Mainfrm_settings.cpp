// The three options of the "Options" page and the registry, their only store: the log-on entry, the
// Explorer verb for folders and files, and the clipboard option. Each box is written the moment it
// changes; the read-back at start sets the boxes, and a box that changes there writes its entry
// again with the program's present paths.
#include "Mainfrm.h"

#include "Registry.h"

#include <string>

std::function<void(HKEY root, const std::string& key, const std::string& name)> SettingsWriteHook;

namespace {

const char kSettingsKey[] = "\\SOFTWARE\\QuorVandle";
const char kMonitorValue[] = "MonitorClipboard";
const char kRunKey[] = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kRunValue[] = "QuorCopy";
const char kFolderVerb[] = "\\Folder\\shell\\Vandle";
const char kFileVerb[] = "\\*\\shell\\Vandle";
const char kVerbCommand[] = "\\command";
const char kLauncherName[] = "run.exe";
const char kAutoRunRefused[] = "Auto run is forbidden by your system.";

// The launcher beside the program, quoted, and the word that marks a start at log-on.
std::string LogOnCommandLine() { return "\"" + ExtractFilePath(ParamStr(0)) + kLauncherName + "\" autorun"; }

// The program, quoted, and the chosen file or folder, quoted, which Explorer puts for %1.
std::string VerbCommandLine() { return "\"" + ParamStr(0) + "\" \"%1\""; }

void BeforeWrite(const TRegistry& reg, const std::string& name) {
    if (SettingsWriteHook) SettingsWriteHook(reg.RootKey(), reg.CurrentPath(), name);
}

void WriteString(TRegistry& reg, const std::string& name, const std::string& value) {
    BeforeWrite(reg, name);
    reg.WriteString(name, value);
}

void WriteBool(TRegistry& reg, const std::string& name, bool value) {
    BeforeWrite(reg, name);
    reg.WriteBool(name, value);
}

}  // namespace

void TQuorCopyPasteWin::ReadSettings() {
    TRegistry reg;

    // The clipboard option: a missing value means on. A value of another type is shown once, in the
    // standard error box, and then taken as missing: the start goes on.
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (reg.OpenKey(kSettingsKey, true)) {
        bool monitor = true;
        try {
            if (reg.ValueExists(kMonitorValue)) monitor = reg.ReadBool(kMonitorValue);
        } catch (const ERegistryException& e) {
            if (Application) Application->HandleException(e);
        }
        reg.CloseKey();
        cbMonitorClipboard->SetChecked(monitor);
    }

    // The log-on entry is its own stored state.
    if (reg.OpenKey(kRunKey, false)) {
        cbStart->SetChecked(reg.ValueExists(kRunValue));
        reg.CloseKey();
    }

    // So is the folder verb; the file verb plays no part here.
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    const bool verb = reg.OpenKey(std::string(kFolderVerb) + kVerbCommand, false);
    reg.CloseKey();
    cbContext->SetChecked(verb);
}

void TQuorCopyPasteWin::cbStartClick(TObject*) {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (!reg.OpenKey(kRunKey, true)) return;  // the box keeps the state it was given
    if (cbStart->Checked()) {
        try {
            WriteString(reg, kRunValue, LogOnCommandLine());
        } catch (const ERegistryException&) {
            cbStart->SetChecked(false);  // runs this handler again, which removes an old entry
            ShowMessage(kAutoRunRefused);
        }
    }
    if (!cbStart->Checked() && reg.ValueExists(kRunValue)) reg.DeleteValue(kRunValue);
    reg.CloseKey();
}

void TQuorCopyPasteWin::cbContextClick(TObject*) {
    TRegistry reg;
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    if (cbContext->Checked()) {
        // A refused write leaves the handler, and the key after it as it was.
        for (const char* verb : {kFolderVerb, kFileVerb}) {
            if (!reg.OpenKey(std::string(verb) + kVerbCommand, true)) continue;
            WriteString(reg, "", VerbCommandLine());
            reg.CloseKey();
        }
    } else {
        reg.DeleteKey(kFolderVerb);  // a key that is missing or stays is passed over
        reg.DeleteKey(kFileVerb);
    }
}

void TQuorCopyPasteWin::cbMonitorClipboardClick(TObject*) {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (!reg.OpenKey(kSettingsKey, true)) return;
    WriteBool(reg, kMonitorValue, cbMonitorClipboard->Checked());
    reg.CloseKey();
}

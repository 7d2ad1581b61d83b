// The three options of the "Options" page and their registry entries: what each box writes and
// deletes, and what the read-back at start makes of what is stored. Everything happens in a
// registry of the test's own (RegistrySandbox); SettingsWriteHook notes every write of the settings
// and can stand for a refused one.
#include "window_fixture.h"
#include "window_settings_sandbox.h"

#include "Registry.h"

#include <sddl.h>

namespace {

// The settings key is under HKCU and holds the MonitorClipboard DWORD. The start-up read-back
// creates it when it is missing.
const char kSettingsKey[] = "SOFTWARE\\QuorVandle";
// The user's Run key; the log-on entry is its value named QuorCopy.
const char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
// The verb keys for folders and for every file ("*"). Each verb's command line is the default
// value of its command subkey.
const char kFolderVerb[] = "Folder\\shell\\Vandle";
const char kFileVerb[] = "*\\shell\\Vandle";
const char kFolderCommand[] = "Folder\\shell\\Vandle\\command";
const char kFileCommand[] = "*\\shell\\Vandle\\command";
// These lines point at another folder, so a rewrite with the present paths shows up as a changed
// value.
const char kOldLogOn[] = "\"C:\\Old Place\\run.exe\" autorun";
const char kOldVerb[] = "\"C:\\Old Place\\quorcopy.exe\" \"%1\"";

// Short names for the two roots that the hook turns into the "HKCU" and "HKCR" prefixes of its
// write strings.
const HKEY HKCU = HKEY_CURRENT_USER;
const HKEY HKCR = HKEY_CLASSES_ROOT;

std::string ExePath() {
    char buf[MAX_PATH];
    // n is the length the call reports, so the string holds the module path without a terminator.
    const DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    return std::string(buf, n);
}

// The launcher beside the running program, quoted, and the word "autorun".
std::string LogOnLine() {
    const std::string exe = ExePath();
    // Everything up to and including the last backslash is kept, so the launcher is run.exe in the
    // running program's own folder.
    return "\"" + exe.substr(0, exe.rfind('\\') + 1) + "run.exe\" autorun";
}

// The running program, quoted, then "%1", quoted.
std::string VerbLine() { return "\"" + ExePath() + "\" \"%1\""; }

class SettingsTest : public MainWindowTest {
protected:
    // Ok() is checked in SetUp before any window is made, so no window ever touches a registry
    // that failed to set up.
    RegistrySandbox Registry;
    std::vector<std::string> Writes;  // "HKCU\key:name" for every write of the settings
    // When this returns true for a write, the hook throws ERegistryException in its place, which
    // stands for a refused write. The message text quotes the value name.
    std::function<bool(const std::string& write)> Refuse;

    void SetUp() override {
        ASSERT_TRUE(Registry.Ok());
        // The hook is installed before the base SetUp makes the window, so the writes made by its
        // start-up read-back are recorded as well.
        SettingsWriteHook = [this](HKEY root, const std::string& key, const std::string& name) {
            const std::string write = std::string(root == HKCU   ? "HKCU"
                                                  : root == HKCR ? "HKCR"
                                                                 : "?") +
                                      "\\" + key + ":" + name;
            Writes.push_back(write);
            if (Refuse && Refuse(write)) throw ERegistryException("Failed to set data for '" + name + "'");
        };
        MainWindowTest::SetUp();
    }

    void TearDown() override {
        // The window is torn down first and the hook cleared afterwards, so a lambda holding this
        // fixture is not left in place for later tests.
        MainWindowTest::TearDown();
        SettingsWriteHook = nullptr;
    }

    static std::string Monitor() { return "HKCU\\" + std::string(kSettingsKey) + ":MonitorClipboard"; }
    static std::string LogOn() { return "HKCU\\" + std::string(kRunKey) + ":QuorCopy"; }
    // The verb commands are written to the default value, so the value name after ":" is empty.
    static std::string FolderVerb() { return "HKCR\\" + std::string(kFolderCommand) + ":"; }
    static std::string FileVerb() { return "HKCR\\" + std::string(kFileCommand) + ":"; }

    void ExpectBoxes(bool monitor, bool start, bool context) {
        EXPECT_EQ(monitor, Win->cbMonitorClipboard->Checked());
        EXPECT_EQ(start, Win->cbStart->Checked());
        EXPECT_EQ(context, Win->cbContext->Checked());
    }
};

// With the sandbox empty, start-up only creates the settings key. Monitoring defaults to on and
// the other two boxes to off, no write goes through the hook, and no message box is recorded.
TEST_F(SettingsTest, AFirstStartCreatesTheSettingsKeyAndWritesNothingElse) {
    EXPECT_TRUE(RegistrySandbox::KeyExists(HKCU, kSettingsKey));
    EXPECT_FALSE(RegistrySandbox::ValueExists(HKCU, kSettingsKey, "MonitorClipboard"));
    EXPECT_FALSE(RegistrySandbox::KeyExists(HKCU, kRunKey));
    EXPECT_FALSE(RegistrySandbox::KeyExists(HKCR, kFolderVerb));
    EXPECT_FALSE(RegistrySandbox::KeyExists(HKCR, kFileVerb));
    ExpectBoxes(true, false, false);
    EXPECT_TRUE(Writes.empty());
    EXPECT_TRUE(Boxes.empty());
}

// What is stored decides the boxes; a box that changes writes its entry again with the present paths.
TEST_F(SettingsTest, TheReadBackSetsTheBoxesAndWritesTheEntriesThatExistAgain) {
    struct Case {
        const char* name;
        std::function<void()> store;
        bool monitor, start, context;
        std::vector<std::string> writes;
        std::function<void()> check;
    };
    // Monitoring stored as 0 turns its box off, and that change writes the value again. Any other
    // number leaves the box on with nothing written. The context box follows the folder command
    // alone: the file verb alone, or a folder verb without a command key, leaves it off.
    const Case cases[] = {
        {"monitoring stored as off",
         [] { RegistrySandbox::SetDword(HKCU, kSettingsKey, "MonitorClipboard", 0); },
         false,
         false,
         false,
         {Monitor()},
         [] { EXPECT_EQ(0, RegistrySandbox::DwordValue(HKCU, kSettingsKey, "MonitorClipboard")); }},
        {"monitoring stored as on",
         [] { RegistrySandbox::SetDword(HKCU, kSettingsKey, "MonitorClipboard", 1); },
         true,
         false,
         false,
         {},
         [] { EXPECT_EQ(1, RegistrySandbox::DwordValue(HKCU, kSettingsKey, "MonitorClipboard")); }},
        {"monitoring stored as another number",
         [] { RegistrySandbox::SetDword(HKCU, kSettingsKey, "MonitorClipboard", 7); },
         true,
         false,
         false,
         {},
         [] { EXPECT_EQ(7, RegistrySandbox::DwordValue(HKCU, kSettingsKey, "MonitorClipboard")); }},
        {"a log-on entry written from another folder",
         [] {
             // The log-on entry sits beside an unrelated value that must come through the rewrite
             // unchanged.
             RegistrySandbox::SetString(HKCU, kRunKey, "QuorCopy", kOldLogOn);
             RegistrySandbox::SetString(HKCU, kRunKey, "Other", "other.exe");
         },
         true,
         true,
         false,
         {LogOn()},
         [] {
             EXPECT_EQ(LogOnLine(), RegistrySandbox::StringValue(HKCU, kRunKey, "QuorCopy"));
             EXPECT_EQ("other.exe", RegistrySandbox::StringValue(HKCU, kRunKey, "Other"));
         }},
        {"a run key without the log-on entry",
         [] { RegistrySandbox::SetString(HKCU, kRunKey, "Other", "other.exe"); },
         true,
         false,
         false,
         {},
         [] {
             EXPECT_FALSE(RegistrySandbox::ValueExists(HKCU, kRunKey, "QuorCopy"));
             EXPECT_EQ("other.exe", RegistrySandbox::StringValue(HKCU, kRunKey, "Other"));
         }},
        {"a folder verb written from another folder",
         [] { RegistrySandbox::SetString(HKCR, kFolderCommand, "", kOldVerb); },
         true,
         false,
         true,
         {FolderVerb(), FileVerb()},
         [] {
             // Checking the box from the folder verb writes both verbs, so the file verb appears
             // even though it was never stored.
             EXPECT_EQ(VerbLine(), RegistrySandbox::StringValue(HKCR, kFolderCommand, ""));
             EXPECT_EQ(VerbLine(), RegistrySandbox::StringValue(HKCR, kFileCommand, ""));
         }},
        {"only the file verb",
         [] { RegistrySandbox::SetString(HKCR, kFileCommand, "", kOldVerb); },
         true,
         false,
         false,
         {},
         [] {
             EXPECT_EQ(kOldVerb, RegistrySandbox::StringValue(HKCR, kFileCommand, ""));
             EXPECT_FALSE(RegistrySandbox::KeyExists(HKCR, kFolderVerb));
         }},
        {"a folder verb without its command key",
         [] { RegistrySandbox::CreateKey(HKCR, kFolderVerb); },
         true,
         false,
         false,
         {},
         [] { EXPECT_FALSE(RegistrySandbox::KeyExists(HKCR, kFolderCommand)); }},
    };
    // Each case starts from a fresh window and a cleared sandbox. Writes is emptied just before
    // MakeWindow, so only the start-up writes are compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeWindow();
        Registry.Clear();
        c.store();
        Writes.clear();
        MakeWindow();
        ExpectBoxes(c.monitor, c.start, c.context);
        EXPECT_EQ(c.writes, Writes);
        c.check();
        // The settings key exists in every case, even those that stored nothing under it.
        EXPECT_TRUE(RegistrySandbox::KeyExists(HKCU, kSettingsKey));
    }
    EXPECT_TRUE(Boxes.empty());
}

// The error is shown once; the value then counts as missing and the start goes on: the boxes after
// it are read (an existing log-on entry is written again with the present paths) and the folder
// trees are armed.
TEST_F(SettingsTest, AStoredSettingOfTheWrongTypeIsShownOnceAndTakenAsMissing) {
    FreeWindow();
    // The value is stored as a string where a DWORD is read.
    RegistrySandbox::SetString(HKCU, kSettingsKey, "MonitorClipboard", "yes");
    RegistrySandbox::SetString(HKCU, kRunKey, "QuorCopy", kOldLogOn);
    // The window is built here directly, and its timers are read and then stopped. This shows the
    // start armed them despite the error, while keeping them from running during the checks.
    Win = new TQuorCopyPasteWin(Application);
    QuorCopyPasteWin = Win;
    Application->SetMainForm(Win);
    const bool treesArmed = Win->Timer1->Enabled() && Win->Timer2->Enabled();
    Win->Timer1->SetEnabled(false);
    Win->Timer2->SetEnabled(false);

    EXPECT_TRUE(treesArmed);
    ASSERT_EQ(1u, Boxes.size());
    EXPECT_EQ("Invalid data type for 'MonitorClipboard'", Boxes[0].text);
    EXPECT_EQ("Vandle", Boxes[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_ICONSTOP), Boxes[0].flags & MB_ICONMASK);
    // The bad value counts as missing, so monitoring stays at its default of on. The log-on entry
    // after it is still read and checks its box.
    ExpectBoxes(true, true, false);
    // Only the log-on entry is rewritten. The bad value is neither fixed nor removed, as the next
    // check shows.
    EXPECT_EQ(std::vector<std::string>{LogOn()}, Writes);
    EXPECT_EQ("yes", RegistrySandbox::StringValue(HKCU, kSettingsKey, "MonitorClipboard"));
    EXPECT_EQ(LogOnLine(), RegistrySandbox::StringValue(HKCU, kRunKey, "QuorCopy"));
}

TEST_F(SettingsTest, StartByWindowsStartupWritesAndDeletesOnlyTheLogOnEntry) {
    // Clearing removes the Run key itself, so checking the box must create the key before writing
    // the entry.
    Registry.Clear();  // no Run key at all: checking creates it
    Win->cbStart->SetChecked(true);
    EXPECT_EQ(LogOnLine(), RegistrySandbox::StringValue(HKCU, kRunKey, "QuorCopy"));
    EXPECT_EQ(std::vector<std::string>{LogOn()}, Writes);

    RegistrySandbox::SetString(HKCU, kRunKey, "Other", "other.exe");
    // Unchecking deletes only the QuorCopy value, and the other value in the key stays.
    Win->cbStart->SetChecked(false);
    EXPECT_FALSE(RegistrySandbox::ValueExists(HKCU, kRunKey, "QuorCopy"));
    EXPECT_EQ("other.exe", RegistrySandbox::StringValue(HKCU, kRunKey, "Other"));

    // Unchecked with no entry there: nothing changes.
    Win->cbStartClick(Win->cbStart);
    EXPECT_FALSE(RegistrySandbox::ValueExists(HKCU, kRunKey, "QuorCopy"));
    EXPECT_EQ("other.exe", RegistrySandbox::StringValue(HKCU, kRunKey, "Other"));
    // The one write is still the check above.
    EXPECT_EQ(1u, Writes.size());
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(SettingsTest, ARefusedLogOnEntryUnchecksTheBoxRemovesTheOldEntryAndSaysSoOnce) {
    RegistrySandbox::SetString(HKCU, kRunKey, "QuorCopy", kOldLogOn);
    RegistrySandbox::SetString(HKCU, kRunKey, "Other", "other.exe");
    Refuse = [](const std::string& write) { return write == LogOn(); };
    // The refused write leaves the box unchecked and deletes the old entry instead of keeping it,
    // followed by one plain OK message.
    Win->cbStart->SetChecked(true);

    EXPECT_FALSE(Win->cbStart->Checked());
    EXPECT_FALSE(RegistrySandbox::ValueExists(HKCU, kRunKey, "QuorCopy"));
    EXPECT_EQ("other.exe", RegistrySandbox::StringValue(HKCU, kRunKey, "Other"));
    ASSERT_EQ(1u, Boxes.size());
    EXPECT_EQ("Auto run is forbidden by your system.", Boxes[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_OK), Boxes[0].flags & MB_TYPEMASK);
}

TEST_F(SettingsTest, ARunKeyThatCannotBeOpenedLeavesEverythingAsItIs) {
    // Values may not be set in the Run key: it cannot be opened for writing.
    ASSERT_TRUE(RegistrySandbox::SetString(HKCU, kRunKey, "Other", "other.exe"));
    // The new descriptor is meant to make an all-access open fail. The probe below tests exactly
    // that, and the test is skipped if setting the descriptor failed or the open still succeeds.
    PSECURITY_DESCRIPTOR sd = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA("D:(D;;0x0002;;;WD)(A;;KA;;;WD)", SDDL_REVISION_1,
                                                                     &sd, nullptr));
    HKEY run = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKCU, kRunKey, 0, WRITE_DAC | READ_CONTROL, &run));
    const LONG secured = RegSetKeySecurity(run, DACL_SECURITY_INFORMATION, sd);
    LocalFree(sd);
    HKEY probe = nullptr;
    const bool refused = RegOpenKeyExA(HKCU, kRunKey, 0, KEY_ALL_ACCESS, &probe) != ERROR_SUCCESS;
    if (probe) RegCloseKey(probe);
    if (secured != ERROR_SUCCESS || !refused) {
        RegCloseKey(run);
        GTEST_SKIP() << "the registry here does not refuse a key to its own user";
    }

    // The box stays checked, yet nothing is written and no message appears, since the handler
    // stops before any write when the key cannot be opened.
    Win->cbStart->SetChecked(true);
    EXPECT_TRUE(Win->cbStart->Checked());
    EXPECT_TRUE(Writes.empty());
    EXPECT_TRUE(Boxes.empty());

    // Give the key back before it is removed.
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA("D:(A;;KA;;;WD)", SDDL_REVISION_1, &sd, nullptr));
    RegSetKeySecurity(run, DACL_SECURITY_INFORMATION, sd);
    LocalFree(sd);
    RegCloseKey(run);
    EXPECT_FALSE(RegistrySandbox::ValueExists(HKCU, kRunKey, "QuorCopy"));
    EXPECT_EQ("other.exe", RegistrySandbox::StringValue(HKCU, kRunKey, "Other"));
}

TEST_F(SettingsTest, TheContextMenuOptionWritesBothVerbsAndRemovesThemWhole) {
    // An unrelated verb under Folder\shell must survive the removal below.
    RegistrySandbox::SetString(HKCR, "Folder\\shell\\open\\command", "", "explorer.exe");
    Win->cbContext->SetChecked(true);
    EXPECT_EQ(VerbLine(), RegistrySandbox::StringValue(HKCR, kFolderCommand, ""));
    EXPECT_EQ(VerbLine(), RegistrySandbox::StringValue(HKCR, kFileCommand, ""));
    // The folder verb is written before the file verb, once each.
    EXPECT_EQ((std::vector<std::string>{FolderVerb(), FileVerb()}), Writes);
    // The verb keys hold no value of their own.
    EXPECT_FALSE(RegistrySandbox::ValueExists(HKCR, kFolderVerb, ""));
    EXPECT_FALSE(RegistrySandbox::ValueExists(HKCR, kFileVerb, ""));

    // An extra subkey under the folder verb shows that unchecking deletes the whole verb tree,
    // while the shared "*\shell" parent stays.
    RegistrySandbox::CreateKey(HKCR, std::string(kFolderVerb) + "\\extra");
    Win->cbContext->SetChecked(false);
    EXPECT_FALSE(RegistrySandbox::KeyExists(HKCR, kFolderVerb));
    EXPECT_FALSE(RegistrySandbox::KeyExists(HKCR, kFileVerb));
    EXPECT_TRUE(RegistrySandbox::KeyExists(HKCR, "*\\shell"));
    EXPECT_EQ("explorer.exe", RegistrySandbox::StringValue(HKCR, "Folder\\shell\\open\\command", ""));

    // Unchecked with nothing there: passed over without a word.
    Win->cbContextClick(Win->cbContext);
    EXPECT_FALSE(RegistrySandbox::KeyExists(HKCR, kFolderVerb));
    EXPECT_EQ(2u, Writes.size());
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(SettingsTest, ARefusedVerbWriteEndsTheHandlerWithTheStandardErrorBox) {
    RegistrySandbox::SetString(HKCR, kFileCommand, "", kOldVerb);
    Refuse = [](const std::string& write) { return write == FileVerb(); };

    // Called from code, the error leaves the handler; the folder verb is written, the file verb not.
    EXPECT_THROW(Win->cbContext->SetChecked(true), ERegistryException);
    EXPECT_EQ(VerbLine(), RegistrySandbox::StringValue(HKCR, kFolderCommand, ""));
    EXPECT_EQ(kOldVerb, RegistrySandbox::StringValue(HKCR, kFileCommand, ""));

    // Clicked, the application object shows it.
    Win->cbContext->SetChecked(false);
    Writes.clear();
    // The sandbox is cleared and the old file verb stored again, so the clicked run starts from
    // the same state as the coded one.
    Registry.Clear();
    RegistrySandbox::SetString(HKCR, kFileCommand, "", kOldVerb);
    // The click is sent, so the handler runs inside the control's message handling, and the
    // exception ends there instead of reaching the test.
    SendMessageA(Win->cbContext->Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(Win->cbContext->Checked());
    EXPECT_EQ((std::vector<std::string>{FolderVerb(), FileVerb()}), Writes);
    ASSERT_EQ(1u, Boxes.size());
    // The refused value is the verb's default value, whose name is empty, so the message quotes an
    // empty name.
    EXPECT_EQ("Failed to set data for ''", Boxes[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONSTOP), Boxes[0].flags & MB_ICONMASK);
    EXPECT_EQ(kOldVerb, RegistrySandbox::StringValue(HKCR, kFileCommand, ""));
}

TEST_F(SettingsTest, TheClipboardOptionStoresANumber) {
    // Clearing removes the settings key, and unchecking the box creates it again before storing 0.
    Registry.Clear();  // the settings key is created again when missing
    Win->cbMonitorClipboard->SetChecked(false);
    EXPECT_EQ(0, RegistrySandbox::DwordValue(HKCU, kSettingsKey, "MonitorClipboard"));
    Win->cbMonitorClipboard->SetChecked(true);
    EXPECT_EQ(1, RegistrySandbox::DwordValue(HKCU, kSettingsKey, "MonitorClipboard"));
    EXPECT_EQ((std::vector<std::string>{Monitor(), Monitor()}), Writes);

    // A refused write leaves the handler and stores nothing.
    Refuse = [](const std::string& write) { return write == Monitor(); };
    // The refused write throws out of SetChecked, and the stored 1 stays as it was.
    EXPECT_THROW(Win->cbMonitorClipboard->SetChecked(false), ERegistryException);
    EXPECT_EQ(1, RegistrySandbox::DwordValue(HKCU, kSettingsKey, "MonitorClipboard"));

    // The next start reads what is stored.
    Refuse = nullptr;
    // Checking and then unchecking stores 0, so the window that MakeWindow builds next must start
    // with the box off.
    Win->cbMonitorClipboard->SetChecked(true);
    Win->cbMonitorClipboard->SetChecked(false);
    MakeWindow();
    EXPECT_FALSE(Win->cbMonitorClipboard->Checked());
    EXPECT_TRUE(Boxes.empty());
}

}  // namespace

// TRegistry under HKEY_CURRENT_USER\SOFTWARE\QuorCopyTests, which every test removes again.
#include "Registry.h"

#include <gtest/gtest.h>

namespace {

// Every test works only below this key under HKEY_CURRENT_USER. SetUp and TearDown delete the
// whole tree, so no test sees another's values.
const char kTestKey[] = "SOFTWARE\\QuorCopyTests";

// Checks for the key without the class under test. The key is opened read-only and closed straight
// away, so nothing is created.
bool RawKeyExists(const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Reads a value without the class under test: its type and bytes.
bool RawValue(const std::string& path, const std::string& name, DWORD& type, std::string& data) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    char buffer[1024];
    DWORD size = sizeof buffer;
    const LONG rc = RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return false;
    data.assign(buffer, size);
    return true;
}

// Creates any missing keys on the path and stores the bytes exactly as given, with no zero added.
// This lets tests plant strings without their terminator, or values of types TRegistry does not
// write.
bool RawWrite(const std::string& path, const std::string& name, DWORD type, const std::string& data) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const LONG rc = RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                                   static_cast<DWORD>(data.size()));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

// Runs f and returns the message of the ERegistryException it throws. Other exceptions pass
// through. If nothing is thrown, the text returned matches no expected message, so the comparison
// fails.
template <typename F>
std::string RegistryErrorOf(F&& f) {
    try {
        f();
    } catch (const ERegistryException& e) {
        return e.Message();
    }
    return "no ERegistryException";
}

class WinlibRegistry : public testing::Test {
protected:
    void SetUp() override {
        RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);  // left over by a run that was stopped
        // An assertion failure in SetUp stops the test before its body, so no test runs on top of
        // an old tree.
        ASSERT_FALSE(RawKeyExists(kTestKey));
    }
    void TearDown() override {
        RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);
        // Checks that the removal really happened, so a test that left a key open for deletion
        // shows up as a failure.
        EXPECT_FALSE(RawKeyExists(kTestKey));
    }
    // Builds a path below the test key, relative to the root, without a leading backslash.
    static std::string Under(const std::string& sub) { return std::string(kTestKey) + "\\" + sub; }
};

TEST_F(WinlibRegistry, OpenKeyCreatesOnlyWhenAsked) {
    TRegistry reg;
    EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
    // Without the create flag, a missing key makes OpenKey return false, leave no key open, and
    // create nothing, not even the test key above it.
    EXPECT_FALSE(reg.OpenKey(Under("A\\B"), false));
    EXPECT_FALSE(RawKeyExists(kTestKey));
    EXPECT_EQ(reg.CurrentKey(), nullptr);
    EXPECT_FALSE(reg.KeyExists(Under("A\\B")));

    ASSERT_TRUE(reg.OpenKey(Under("A\\B"), true));  // the missing keys above are created as well
    EXPECT_NE(reg.CurrentKey(), nullptr);
    EXPECT_EQ(reg.CurrentPath(), Under("A\\B"));
    // CloseKey clears the current key but keeps the keys made on the system.
    reg.CloseKey();
    EXPECT_EQ(reg.CurrentKey(), nullptr);
    EXPECT_TRUE(RawKeyExists(Under("A")));
    EXPECT_TRUE(RawKeyExists(Under("A\\B")));
    EXPECT_TRUE(reg.KeyExists(Under("A\\B")));
    EXPECT_TRUE(reg.OpenKey(Under("A\\B"), false));
}

TEST_F(WinlibRegistry, PathsAreRelativeToTheOpenKeyUnlessTheyStartWithABackslash) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kTestKey, true));
    ASSERT_TRUE(reg.OpenKey("Sub", true));
    EXPECT_EQ(reg.CurrentPath(), Under("Sub"));
    EXPECT_TRUE(RawKeyExists(Under("Sub")));
    ASSERT_TRUE(reg.OpenKey("\\" + Under("Other"), true));
    EXPECT_EQ(reg.CurrentPath(), Under("Other"));
    EXPECT_TRUE(RawKeyExists(Under("Other")));
    // The absolute path must not have been resolved under "Sub": a leading backslash always starts
    // again from the root.
    EXPECT_FALSE(RawKeyExists(Under("Sub\\") + kTestKey));
}

TEST_F(WinlibRegistry, StringsRoundTrip) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Under("Run"), true));
    const std::string command = "\"C:\\Program Files\\Vandle\\run.exe\" autorun";
    reg.WriteString("QuorCopy", command);
    reg.WriteString("", "\"C:\\q.exe\" \"%1\"");  // the key's default value
    reg.WriteString("Empty", "");
    EXPECT_EQ(reg.ReadString("QuorCopy"), command);
    EXPECT_EQ(reg.ReadString(""), "\"C:\\q.exe\" \"%1\"");
    EXPECT_EQ(reg.ReadString("Empty"), "");
    EXPECT_EQ(reg.ReadString("Missing"), "");
    EXPECT_EQ(reg.GetDataType("QuorCopy"), static_cast<DWORD>(REG_SZ));
    reg.CloseKey();

    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(RawValue(Under("Run"), "QuorCopy", type, data));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // WriteString stores the terminating zero as part of the data, so the raw bytes are the text
    // plus one '\0'.
    EXPECT_EQ(data, command + std::string(1, '\0'));
}

TEST_F(WinlibRegistry, StringsWithoutTheirTerminatingZeroReadWhole) {
    ASSERT_TRUE(RawWrite(kTestKey, "Bare", REG_SZ, "abc"));
    ASSERT_TRUE(RawWrite(kTestKey, "Expand", REG_EXPAND_SZ, std::string("%TEMP%\\x\0", 9)));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kTestKey, false));
    // Data written without its final zero still reads in full, and a stored zero is not kept in
    // the result.
    EXPECT_EQ(reg.ReadString("Bare"), "abc");
    EXPECT_EQ(reg.ReadString("Expand"), "%TEMP%\\x");  // not expanded
    // This value is longer than the 1024-byte buffer of RawValue, yet it reads back whole through
    // TRegistry.
    const std::string big(3000, 'q');
    reg.WriteString("Big", big);
    EXPECT_EQ(reg.ReadString("Big"), big);
}

TEST_F(WinlibRegistry, BoolsAreStoredAsDwordZeroOrOne) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Under("QuorVandle"), true));
    reg.WriteBool("MonitorClipboard", true);
    EXPECT_TRUE(reg.ReadBool("MonitorClipboard"));
    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(RawValue(Under("QuorVandle"), "MonitorClipboard", type, data));
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    // The bytes are a 4-byte little-endian 1. They are not a string and not a single byte.
    EXPECT_EQ(data, std::string("\x01\x00\x00\x00", 4));

    reg.WriteBool("MonitorClipboard", false);
    EXPECT_FALSE(reg.ReadBool("MonitorClipboard"));
    ASSERT_TRUE(RawValue(Under("QuorVandle"), "MonitorClipboard", type, data));
    EXPECT_EQ(data, std::string("\x00\x00\x00\x00", 4));

    // Any number but 0 reads as true.
    reg.WriteInteger("Five", 5);
    // ReadBool accepts any REG_DWORD and treats every value but 0 as true. ReadInteger gives the
    // stored 32 bits back as a signed number, so -2 survives.
    EXPECT_TRUE(reg.ReadBool("Five"));
    EXPECT_EQ(reg.ReadInteger("Five"), 5);
    reg.WriteInteger("Negative", -2);
    EXPECT_EQ(reg.ReadInteger("Negative"), -2);
}

// The check is on the stored type, not the bytes. A REG_BINARY value with the same four bytes as
// DWORD 1 is still refused by ReadBool, and an 8-byte REG_QWORD is refused by ReadInteger. A
// missing value gets a different message from a wrong type.
TEST_F(WinlibRegistry, ReadingTheWrongTypeRaises) {
    ASSERT_TRUE(RawWrite(kTestKey, "Text", REG_SZ, std::string("1\0", 2)));
    ASSERT_TRUE(RawWrite(kTestKey, "Binary", REG_BINARY, std::string("\x01\x00\x00\x00", 4)));
    ASSERT_TRUE(RawWrite(kTestKey, "Qword", REG_QWORD, std::string("\x01\x00\x00\x00\x00\x00\x00\x00", 8)));
    ASSERT_TRUE(RawWrite(kTestKey, "Number", REG_DWORD, std::string("\x01\x00\x00\x00", 4)));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kTestKey, true));
    EXPECT_EQ(RegistryErrorOf([&] { reg.ReadBool("Text"); }), "Invalid data type for 'Text'");
    EXPECT_EQ(RegistryErrorOf([&] { reg.ReadBool("Binary"); }), "Invalid data type for 'Binary'");
    EXPECT_EQ(RegistryErrorOf([&] { reg.ReadInteger("Qword"); }), "Invalid data type for 'Qword'");
    EXPECT_EQ(RegistryErrorOf([&] { reg.ReadString("Number"); }), "Invalid data type for 'Number'");
    EXPECT_EQ(RegistryErrorOf([&] { reg.ReadBool("Missing"); }), "Failed to get data for 'Missing'");
    // The errors are the library's exceptions, which the application's error box shows.
    EXPECT_THROW(reg.ReadBool("Text"), Exception);
}

TEST_F(WinlibRegistry, ValueExistsAndDeleteValue) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kTestKey, true));
    EXPECT_FALSE(reg.ValueExists("QuorCopy"));
    // A missing value reports REG_NONE instead of raising.
    EXPECT_EQ(reg.GetDataType("QuorCopy"), static_cast<DWORD>(REG_NONE));
    reg.WriteString("QuorCopy", "x");
    reg.WriteString("Other", "y");
    EXPECT_TRUE(reg.ValueExists("QuorCopy"));
    EXPECT_TRUE(reg.DeleteValue("QuorCopy"));
    EXPECT_FALSE(reg.ValueExists("QuorCopy"));
    // DeleteValue reports a value that is already gone as false instead of raising.
    EXPECT_FALSE(reg.DeleteValue("QuorCopy"));  // already gone
    EXPECT_TRUE(reg.ValueExists("Other"));
    // Only the remaining value is listed.
    EXPECT_EQ(reg.GetValueNames(), std::vector<std::string>{"Other"});
}

TEST_F(WinlibRegistry, DeleteKeyRemovesTheWholeTree) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Under("Folder\\shell\\Vandle\\command"), true));
    reg.WriteString("", "\"C:\\q.exe\" \"%1\"");
    ASSERT_TRUE(reg.OpenKey("\\" + Under("Folder\\shell\\Vandle\\deeper\\still"), true));
    reg.WriteInteger("n", 1);
    ASSERT_TRUE(reg.OpenKey("\\" + Under("Folder\\shell\\Keep"), true));
    ASSERT_TRUE(reg.OpenKey("\\" + Under("*\\shell\\Vandle\\command"), true));
    reg.CloseKey();

    // DeleteKey removes the key with all its subkeys, here two levels deep, and leaves siblings
    // and the parent in place.
    EXPECT_TRUE(reg.DeleteKey(Under("Folder\\shell\\Vandle")));
    EXPECT_FALSE(RawKeyExists(Under("Folder\\shell\\Vandle")));
    EXPECT_TRUE(RawKeyExists(Under("Folder\\shell\\Keep")));  // the sibling stays
    EXPECT_TRUE(RawKeyExists(Under("*\\shell\\Vandle\\command")));
    EXPECT_TRUE(reg.DeleteKey(Under("*\\shell\\Vandle")));
    EXPECT_FALSE(RawKeyExists(Under("*\\shell\\Vandle")));
    EXPECT_TRUE(RawKeyExists(Under("*\\shell")));

    EXPECT_FALSE(reg.DeleteKey(Under("Folder\\shell\\Vandle")));  // missing
    EXPECT_FALSE(reg.DeleteKey(""));                              // never the root itself
    // Even the attempt on the empty path leaves the keys above the test key alone.
    EXPECT_TRUE(RawKeyExists("SOFTWARE"));
}

TEST_F(WinlibRegistry, DeleteKeyRelativeToTheOpenKey) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Under("Parent\\Child\\Grandchild"), true));
    // Opening an existing key with create set to false also moves the current key, so the names
    // and paths that follow are relative to "Parent".
    ASSERT_TRUE(reg.OpenKey("\\" + Under("Parent"), false));
    EXPECT_EQ(reg.GetKeyNames(), std::vector<std::string>{"Child"});
    EXPECT_TRUE(reg.KeyExists("Child\\Grandchild"));
    // A path without a leading backslash is taken below the open key, and the whole subtree goes.
    EXPECT_TRUE(reg.DeleteKey("Child"));
    EXPECT_FALSE(RawKeyExists(Under("Parent\\Child")));
    EXPECT_TRUE(RawKeyExists(Under("Parent")));
    EXPECT_TRUE(reg.GetKeyNames().empty());
}

TEST_F(WinlibRegistry, WritingWithoutAnOpenKeyOrWithReadOnlyAccessRaises) {
    TRegistry reg;
    EXPECT_EQ(RegistryErrorOf([&] { reg.WriteString("QuorCopy", "x"); }), "Failed to set data for 'QuorCopy'");
    EXPECT_EQ(RegistryErrorOf([&] { reg.WriteBool("MonitorClipboard", true); }),
              "Failed to set data for 'MonitorClipboard'");
    // With no key open, ValueExists answers false instead of raising.
    EXPECT_FALSE(reg.ValueExists("QuorCopy"));

    ASSERT_TRUE(reg.OpenKey(kTestKey, true));
    reg.WriteString("Before", "1");
    // The same key is reopened with read access only. Reads still work, and any write raises.
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\" + std::string(kTestKey)));
    EXPECT_EQ(reg.ReadString("Before"), "1");
    EXPECT_EQ(RegistryErrorOf([&] { reg.WriteString("After", "2"); }), "Failed to set data for 'After'");
    // A missing key opened read-only is not created.
    EXPECT_FALSE(reg.OpenKeyReadOnly("\\" + Under("Missing")));
    EXPECT_FALSE(RawKeyExists(Under("Missing")));
}

TEST_F(WinlibRegistry, ChangingTheRootClosesTheKey) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kTestKey, true));
    // Changing the root closes the open key, so its path no longer applies under the new root.
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_EQ(reg.CurrentKey(), nullptr);
    EXPECT_EQ(reg.RootKey(), HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.KeyExists(kTestKey));  // the tests' key lives under the current user only
    reg.SetRootKey(HKEY_CURRENT_USER);
    EXPECT_TRUE(reg.KeyExists(kTestKey));
}

TEST_F(WinlibRegistry, TheKeyOwnerMovesAndCloses) {
    HKEY raw = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw, nullptr),
              ERROR_SUCCESS);
    TRegKey first(raw);
    TRegKey second(std::move(first));
    // The moved-from owner holds no key and tests false.
    EXPECT_FALSE(first);
    EXPECT_EQ(second.Get(), raw);
    TRegKey third;
    third = std::move(second);
    EXPECT_EQ(third.Get(), raw);
    // The key is still open after two moves, so it can be written.
    EXPECT_EQ(RegSetValueExA(third.Get(), "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2), ERROR_SUCCESS);
    third.Reset();
    EXPECT_FALSE(third);
    // The handle is closed now.
    EXPECT_NE(RegSetValueExA(raw, "w", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2), ERROR_SUCCESS);
}

}  // namespace

// TRegistry: reading and writing the values of one open registry key at a time.
#pragma once

#include "Handles.h"
#include "SysUtils.h"

#include <string>
#include <vector>

// A value that cannot be read or written, or that holds another type than the one asked for.
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// An open registry key; the predefined root keys count as keys but are never closed.
struct TRegKeyTraits {
    using Value = HKEY;
    static Value Invalid() { return nullptr; }
    static bool Valid(Value key) { return key != nullptr; }
    static bool Close(Value key);
};
using TRegKey = THandle<TRegKeyTraits>;

class TRegistry {
public:
    // access: the rights with which OpenKey opens keys; reading and writing by default.
    explicit TRegistry(REGSAM access = KEY_ALL_ACCESS);
    ~TRegistry();  // closes the open key
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // The root that key paths start from, HKEY_CURRENT_USER at first. Setting it closes the open key.
    HKEY RootKey() const { return root_; }
    void SetRootKey(HKEY root);
    REGSAM Access() const { return access_; }
    void SetAccess(REGSAM access) { access_ = access; }

    // The open key (null when none) and its path below the root.
    HKEY CurrentKey() const { return current_.Get(); }
    const std::string& CurrentPath() const { return currentPath_; }

    // Opens a key, which then replaces the open one. A path that starts with '\' is taken from the
    // root, any other from the open key (from the root when none is open). With canCreate the key
    // and the missing keys above it are created. False when it cannot be opened.
    bool OpenKey(const std::string& key, bool canCreate);
    // The same for reading only, never creating.
    bool OpenKeyReadOnly(const std::string& key);
    void CloseKey();

    // Paths as for OpenKey. DeleteKey removes the key with everything below it.
    bool KeyExists(const std::string& key);
    bool DeleteKey(const std::string& key);
    std::vector<std::string> GetKeyNames() const;    // subkeys of the open key
    std::vector<std::string> GetValueNames() const;  // values of the open key

    // Values of the open key; the empty name is the key's default value.
    bool ValueExists(const std::string& name) const;
    bool DeleteValue(const std::string& name);
    // The value's type (REG_SZ, REG_DWORD, ...), or REG_NONE when it does not exist.
    DWORD GetDataType(const std::string& name) const;

    // The writes raise ERegistryException "Failed to set data for '<name>'" when they fail.
    void WriteString(const std::string& name, const std::string& value);
    void WriteInteger(const std::string& name, int value);  // REG_DWORD
    void WriteBool(const std::string& name, bool value);    // REG_DWORD 0 or 1

    // ReadString gives the empty text for a missing value. A value of another type raises
    // ERegistryException "Invalid data type for '<name>'"; a missing number raises
    // "Failed to get data for '<name>'".
    std::string ReadString(const std::string& name) const;  // REG_SZ or REG_EXPAND_SZ (not expanded)
    int ReadInteger(const std::string& name) const;         // REG_DWORD
    bool ReadBool(const std::string& name) const;           // REG_DWORD, true when not 0

private:
    // The base key and the relative path that a path argument names.
    HKEY BaseFor(const std::string& key, std::string& relative, bool& fromRoot) const;
    bool OpenWith(const std::string& key, REGSAM access, bool canCreate);

    HKEY root_ = HKEY_CURRENT_USER;
    REGSAM access_;
    TRegKey current_;
    std::string currentPath_;
};

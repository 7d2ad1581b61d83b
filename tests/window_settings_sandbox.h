// A registry of the test's own: while a RegistrySandbox lives, HKEY_CURRENT_USER and
// HKEY_CLASSES_ROOT of this process lead to two empty keys under the user's real
// HKCU\Software\QuorCopySettingsTestSandbox\<process id>, so that the window's settings (the log-on
// entry, the Explorer verbs, the clipboard option) are read and written there and never reach the
// user's own registry. Both are removed with everything in them when the object goes.
//
// Helpers read and write through the redirected roots, as the program does.
#pragma once

#include <windows.h>

#include <string>

class RegistrySandbox {
public:
    RegistrySandbox() {
        base_ = std::string(kBase) + "\\" + std::to_string(GetCurrentProcessId());
        RegDeleteTreeA(HKEY_CURRENT_USER, base_.c_str());  // left by a test program that was killed
        user_ = Create(HKEY_CURRENT_USER, base_ + "\\user");
        classes_ = Create(HKEY_CURRENT_USER, base_ + "\\classes");
        ok_ = user_ && classes_ && RegOverridePredefKey(HKEY_CLASSES_ROOT, classes_) == ERROR_SUCCESS &&
              RegOverridePredefKey(HKEY_CURRENT_USER, user_) == ERROR_SUCCESS;
    }
    ~RegistrySandbox() {
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
        if (user_) RegCloseKey(user_);
        if (classes_) RegCloseKey(classes_);
        RegDeleteTreeA(HKEY_CURRENT_USER, base_.c_str());
        // The parent goes too when no other test program uses it (RegDeleteKey spares a key with subkeys).
        RegDeleteKeyA(HKEY_CURRENT_USER, kBase);
    }
    RegistrySandbox(const RegistrySandbox&) = delete;
    RegistrySandbox& operator=(const RegistrySandbox&) = delete;

    // False when the redirection could not be set up: a test must not go on then.
    bool Ok() const { return ok_; }
    // The real keys the two roots lead to (for a test that looks from outside the redirection).
    HKEY UserKey() const { return user_; }
    HKEY ClassesKey() const { return classes_; }
    // Empties both roots again.
    void Clear() {
        if (user_) RegDeleteTreeA(user_, nullptr);
        if (classes_) RegDeleteTreeA(classes_, nullptr);
    }

    static bool KeyExists(HKEY root, const std::string& key) {
        HKEY k = nullptr;
        if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
        RegCloseKey(k);
        return true;
    }
    static bool ValueExists(HKEY root, const std::string& key, const std::string& name) {
        return RegGetValueA(root, key.c_str(), name.empty() ? nullptr : name.c_str(), RRF_RT_ANY, nullptr, nullptr,
                            nullptr) == ERROR_SUCCESS;
    }
    // The REG_SZ value, or "<missing>" / "<type N>" when it is not one.
    static std::string StringValue(HKEY root, const std::string& key, const std::string& name) {
        HKEY k = nullptr;
        if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return "<missing>";
        char buf[2048];
        DWORD size = sizeof buf - 1, type = REG_NONE;
        const LONG rc = RegQueryValueExA(k, name.empty() ? nullptr : name.c_str(), nullptr, &type,
                                         reinterpret_cast<BYTE*>(buf), &size);
        RegCloseKey(k);
        if (rc != ERROR_SUCCESS) return "<missing>";
        if (type != REG_SZ) return "<type " + std::to_string(type) + ">";
        buf[size] = '\0';
        return std::string(buf);
    }
    // The REG_DWORD value, or -1 when it is missing or not one.
    static long long DwordValue(HKEY root, const std::string& key, const std::string& name) {
        DWORD data = 0, size = sizeof data;
        if (RegGetValueA(root, key.c_str(), name.c_str(), RRF_RT_REG_DWORD, nullptr, &data, &size) != ERROR_SUCCESS)
            return -1;
        return data;
    }
    static bool SetString(HKEY root, const std::string& key, const std::string& name, const std::string& value) {
        return RegSetKeyValueA(root, key.c_str(), name.empty() ? nullptr : name.c_str(), REG_SZ, value.c_str(),
                               static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
    }
    static bool SetDword(HKEY root, const std::string& key, const std::string& name, DWORD value) {
        return RegSetKeyValueA(root, key.c_str(), name.c_str(), REG_DWORD, &value, sizeof value) == ERROR_SUCCESS;
    }
    static bool CreateKey(HKEY root, const std::string& key) {
        HKEY k = Create(root, key);
        if (!k) return false;
        RegCloseKey(k);
        return true;
    }

private:
    static constexpr const char* kBase = "Software\\QuorCopySettingsTestSandbox";

    static HKEY Create(HKEY root, const std::string& key) {
        HKEY k = nullptr;
        if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &k,
                            nullptr) != ERROR_SUCCESS)
            return nullptr;
        return k;
    }

    std::string base_;
    HKEY user_ = nullptr;
    HKEY classes_ = nullptr;
    bool ok_ = false;
};

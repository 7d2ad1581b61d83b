// TRegistry: reading and writing the values of one open registry key at a time.
#include "Registry.h"

namespace {

// The predefined roots (HKEY_CLASSES_ROOT ...) are 0x80000000 and a little more, sign-extended on
// 64-bit builds; they are never closed.
bool IsPredefinedKey(HKEY key) {
    const LONG_PTR v = reinterpret_cast<LONG_PTR>(key);
    const DWORD low = static_cast<DWORD>(static_cast<ULONG_PTR>(v) & 0xFFFFFFFFUL);
    // The last test requires the upper half of a 64-bit handle to be the sign extension of the low
    // half, so only a value that matches in full counts as a root.
    return low >= 0x80000000UL && low <= 0x800000FFUL && v == static_cast<LONG_PTR>(static_cast<LONG>(low));
}

// "\\Software\\App\\" becomes "Software\\App"; a path made only of backslashes becomes empty.
std::string TrimSlashes(const std::string& key) {
    size_t b = 0, e = key.size();
    while (b < e && key[b] == '\\') ++b;
    while (e > b && key[e - 1] == '\\') --e;
    return key.substr(b, e - b);
}

// Removes a key and all its subkeys below parent.
bool DeleteTree(HKEY parent, const std::string& name) {
    // When the key cannot be opened, its subkeys are not walked and only the plain deletion below
    // is tried.
    HKEY raw = nullptr;
    if (RegOpenKeyExA(parent, name.c_str(), 0, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | DELETE, &raw) ==
        ERROR_SUCCESS) {
        // The handle is closed when this block ends, before the parent is asked to delete the key.
        TRegKey key(raw);
        // Each pass deletes the first subkey, so the index stays 0; a subkey that cannot be
        // deleted ends the walk and the key's own deletion fails below.
        for (;;) {
            // 256 bytes hold the longest key name the registry allows plus its terminator.
            char sub[256];
            DWORD len = sizeof sub;
            if (RegEnumKeyExA(key.Get(), 0, sub, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            // The returned length excludes the terminator, so the name is built from exactly len
            // characters.
            if (!DeleteTree(key.Get(), std::string(sub, len))) break;
        }
    }
    return RegDeleteKeyA(parent, name.c_str()) == ERROR_SUCCESS;
}

}  // namespace

bool TRegKeyTraits::Close(HKEY key) {
    // A root reports success without RegCloseKey, so resetting a TRegKey that holds a root leaves
    // the root usable.
    if (IsPredefinedKey(key)) return true;
    const LONG result = RegCloseKey(key);
    // The registry call reports its error as a return code, so it is stored as the thread's last
    // error for callers that read GetLastError.
    if (result != ERROR_SUCCESS) SetLastError(static_cast<DWORD>(result));
    return result == ERROR_SUCCESS;
}

TRegistry::TRegistry(REGSAM access) : access_(access) {}

TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(HKEY root) {
    // Closing first matters because relative paths resolve against the open key, which lies under
    // the old root.
    CloseKey();
    root_ = root;
}

void TRegistry::CloseKey() {
    current_.Reset();
    currentPath_.clear();
}

HKEY TRegistry::BaseFor(const std::string& key, std::string& relative, bool& fromRoot) const {
    // With "Software" open, "App" resolves to the open key with relative path "App", while
    // "\\Other" resolves to the root with "Other". With no key open, both resolve from the root.
    fromRoot = !current_ || (!key.empty() && key[0] == '\\');
    relative = TrimSlashes(key);
    return fromRoot ? root_ : current_.Get();
}

bool TRegistry::OpenWith(const std::string& key, REGSAM access, bool canCreate) {
    std::string relative;
    bool fromRoot;
    const HKEY base = BaseFor(key, relative, fromRoot);
    HKEY raw = nullptr;
    LONG rc;
    if (canCreate)
        rc = RegCreateKeyExA(base, relative.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &raw,
                             nullptr);
    else
        rc = RegOpenKeyExA(base, relative.c_str(), 0, access, &raw);
    if (rc != ERROR_SUCCESS) return false;
    // Opening "App" below "Software" gives "Software\\App". Opening "App\\" from the root is
    // trimmed to "App".
    const std::string path = fromRoot ? relative : currentPath_ + "\\" + relative;
    // The open key is replaced only after success, so a failed open leaves the previous key and
    // path in place.
    current_.Reset(raw);
    currentPath_ = TrimSlashes(path);
    return true;
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) { return OpenWith(key, access_, canCreate); }

// Read-only access is used whatever rights the constructor was given.
bool TRegistry::OpenKeyReadOnly(const std::string& key) { return OpenWith(key, KEY_READ, false); }

bool TRegistry::KeyExists(const std::string& key) {
    std::string relative;
    bool fromRoot;
    const HKEY base = BaseFor(key, relative, fromRoot);
    HKEY raw = nullptr;
    // Query access is enough to prove the key exists; the handle is closed when opened goes out of
    // scope.
    if (RegOpenKeyExA(base, relative.c_str(), 0, KEY_QUERY_VALUE, &raw) != ERROR_SUCCESS) return false;
    TRegKey opened(raw);
    return true;
}

bool TRegistry::DeleteKey(const std::string& key) {
    std::string relative;
    bool fromRoot;
    const HKEY base = BaseFor(key, relative, fromRoot);
    // An empty path would name the base itself.
    if (relative.empty()) return false;
    return DeleteTree(base, relative);
}

std::vector<std::string> TRegistry::GetKeyNames() const {
    std::vector<std::string> names;
    if (!current_) return names;
    // The walk stops at the first call that does not succeed, whether it ran out of names or hit
    // an error, so an error gives the names found so far.
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD len = sizeof name;
        if (RegEnumKeyExA(current_.Get(), i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, len);
    }
    return names;
}

std::vector<std::string> TRegistry::GetValueNames() const {
    std::vector<std::string> names;
    if (!current_) return names;
    for (DWORD i = 0;; ++i) {
        // The buffer holds the longest value name the registry allows; it lives on the stack for
        // each call.
        char name[16384];
        DWORD len = sizeof name;
        if (RegEnumValueA(current_.Get(), i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, len);
    }
    return names;
}

bool TRegistry::ValueExists(const std::string& name) const {
    if (!current_) return false;
    // With null type and data pointers the query only checks that the value exists.
    return RegQueryValueExA(current_.Get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool TRegistry::DeleteValue(const std::string& name) {
    if (!current_) return false;
    return RegDeleteValueA(current_.Get(), name.c_str()) == ERROR_SUCCESS;
}

DWORD TRegistry::GetDataType(const std::string& name) const {
    DWORD type = REG_NONE;
    if (!current_ || RegQueryValueExA(current_.Get(), name.c_str(), nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS)
        return REG_NONE;
    return type;
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
    const LONG rc =
        current_ ? RegSetValueExA(current_.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                  static_cast<DWORD>(value.size() + 1))
                 : ERROR_INVALID_HANDLE;
    if (rc != ERROR_SUCCESS) throw ERegistryException("Failed to set data for '" + name + "'");
}

void TRegistry::WriteInteger(const std::string& name, int value) {
    // A negative int is stored as its 32-bit pattern, so -1 is written as 0xFFFFFFFF and
    // ReadInteger's cast gives back -1.
    const DWORD data = static_cast<DWORD>(value);
    const LONG rc = current_ ? RegSetValueExA(current_.Get(), name.c_str(), 0, REG_DWORD,
                                              reinterpret_cast<const BYTE*>(&data), sizeof data)
                             : ERROR_INVALID_HANDLE;
    if (rc != ERROR_SUCCESS) throw ERegistryException("Failed to set data for '" + name + "'");
}

void TRegistry::WriteBool(const std::string& name, bool value) { WriteInteger(name, value ? 1 : 0); }

std::string TRegistry::ReadString(const std::string& name) const {
    if (!current_) return std::string();
    DWORD type = REG_NONE;
    DWORD size = 0;
    // The first query asks only for the type and size. A missing value gives the empty text, and
    // any other failure throws.
    LONG rc = RegQueryValueExA(current_.Get(), name.c_str(), nullptr, &type, nullptr, &size);
    if (rc == ERROR_FILE_NOT_FOUND) return std::string();
    if (rc != ERROR_SUCCESS) throw ERegistryException("Failed to get data for '" + name + "'");
    if (type != REG_SZ && type != REG_EXPAND_SZ) throw ERegistryException("Invalid data type for '" + name + "'");
    // The value may change between the two calls; ask again while the buffer is too small.
    std::string data;
    for (;;) {
        // The extra byte leaves room for a terminator that the stored data may lack.
        data.resize(size + 1);
        DWORD got = static_cast<DWORD>(data.size());
        rc = RegQueryValueExA(current_.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &got);
        if (rc == ERROR_MORE_DATA) {
            // If the call reports 40 bytes against a buffer sized for 30, the next try uses 40; if
            // it reports no larger size, the size is doubled plus 16.
            size = got > size ? got : size * 2 + 16;
            continue;
        }
        if (rc != ERROR_SUCCESS) throw ERegistryException("Failed to get data for '" + name + "'");
        // Only the bytes actually returned are kept, including any terminators, which are removed
        // below.
        data.resize(got);
        break;
    }
    // A stored string need not end with its terminating zero, or may carry several.
    while (!data.empty() && data.back() == '\0') data.pop_back();
    return data;
}

int TRegistry::ReadInteger(const std::string& name) const {
    DWORD type = REG_NONE;
    DWORD data = 0;
    DWORD size = sizeof data;
    const LONG rc =
        current_ ? RegQueryValueExA(current_.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size)
                 : ERROR_INVALID_HANDLE;
    // Exactly four bytes of REG_DWORD are accepted. Data longer than four bytes comes back as
    // ERROR_MORE_DATA and is reported as the wrong type, not as a failed read.
    if (rc == ERROR_SUCCESS && type == REG_DWORD && size == sizeof data) return static_cast<int>(data);
    if (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) throw ERegistryException("Invalid data type for '" + name + "'");
    throw ERegistryException("Failed to get data for '" + name + "'");
}

// ReadBool raises the same exceptions as ReadInteger for a missing or mistyped value.
bool TRegistry::ReadBool(const std::string& name) const { return ReadInteger(name) != 0; }

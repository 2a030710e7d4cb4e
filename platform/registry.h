// A per-user store of keys holding typed values, with the semantics of the Windows registry
// under HKEY_CURRENT_USER: keys are named by backslash-separated paths (compared without regard
// to ASCII letter case), a key holds named values of a type and a byte string, and every
// operation goes through a handle that the caller opens and closes.
//
// Windows: the real registry. Linux: one file under the user's config folder. Tests: memory.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

enum RegType : uint32_t { kRegSz = 1, kRegBinary = 3, kRegDword = 4 };

using RegKey = uintptr_t;  // 0 is never a valid handle

// Opens an existing key with full access. False when it does not exist or cannot be opened.
bool RegOpen(const std::u16string& path, RegKey* key);
// Creates the key (and any missing parents) or opens it when it exists.
bool RegCreate(const std::u16string& path, RegKey* key);
// Reads a value into `data`, whose capacity `*size` gives on entry. Succeeds only when the
// value exists and fits; `*size` then holds its length. The type is not reported.
bool RegQuery(RegKey key, const std::u16string& name, void* data, uint32_t* size);
bool RegSet(RegKey key, const std::u16string& name, RegType type, const void* data, uint32_t size);
// Deletes the subkey `name` of `key` with its values; fails when it has subkeys of its own.
bool RegDeleteSubKey(RegKey key, const std::u16string& name);
void RegClose(RegKey key);

}  // namespace plat

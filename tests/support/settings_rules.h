// The rules of the program's settings store, written once and run against every store that
// keeps them: the fake registry, the settings file on Linux and the registry of a Wine prefix.
// A suite links settings_rules.cpp and defines the sandbox below for its store.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace settings_rules {

// Gives each case an empty store of its own and takes it away again afterwards (checking there
// whatever the store must not leave behind). Defined by each suite.
void SandboxSetUp();
void SandboxTearDown();

extern const char16_t kKey[];

// Stores a raw value under the program's key as another writer might have, through the platform
// layer, so that one table serves every store.
void PutRaw(const std::u16string& name, uint32_t type, const std::vector<uint8_t>& data);
bool KeyExists();
// The bytes of a value as stored; false when there is none.
bool Stored(const std::u16string& name, std::vector<uint8_t>* data);

}  // namespace settings_rules

// Fake platform: the per-user key store in memory, with the registry's rules for existence,
// creation of parents, sizes and subkey deletion.
#include <cstring>
#include <map>

#include "platform/fake/fake.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace {

std::map<plat::RegKey, std::u16string>& Handles() {
  static std::map<plat::RegKey, std::u16string> handles;
  return handles;
}

plat::RegKey NewHandle(const std::u16string& path) {
  static plat::RegKey next = 0x100;
  plat::RegKey key = next++;
  Handles()[key] = path;
  ++fake::GetState().openRegKeys;
  return key;
}

std::string Text(const std::u16string& s) { return plat::ToUtf8(s); }

}  // namespace

namespace plat {

bool RegOpen(const std::u16string& path, RegKey* key) {
  auto& reg = fake::GetState().registry;
  bool ok = reg.count(fake::Fold(path)) != 0;
  fake::Calls().push_back("RegOpen " + Text(path) + (ok ? " ok" : " fail"));
  if (ok) *key = NewHandle(fake::Fold(path));
  return ok;
}

bool RegCreate(const std::u16string& path, RegKey* key) {
  auto& state = fake::GetState();
  bool ok = !state.regCreateFails;
  fake::Calls().push_back("RegCreate " + Text(path) + (ok ? " ok" : " fail"));
  if (!ok) return false;
  std::u16string folded = fake::Fold(path);
  for (size_t at = folded.find(u'\\'); at != std::u16string::npos; at = folded.find(u'\\', at + 1))
    state.registry[folded.substr(0, at)];
  state.registry[folded];
  *key = NewHandle(folded);
  return true;
}

bool RegQuery(RegKey key, const std::u16string& name, void* data, uint32_t* size) {
  fake::Calls().push_back("RegQuery " + Text(name));
  auto handle = Handles().find(key);
  if (handle == Handles().end()) return false;
  auto& values = fake::GetState().registry[handle->second];
  auto value = values.find(fake::Fold(name));
  if (value == values.end() || value->second.data.size() > *size) return false;
  if (!value->second.data.empty()) std::memcpy(data, value->second.data.data(), value->second.data.size());
  *size = static_cast<uint32_t>(value->second.data.size());
  return true;
}

bool RegSet(RegKey key, const std::u16string& name, RegType type, const void* data, uint32_t size) {
  fake::Calls().push_back("RegSet " + Text(name) + " type=" + std::to_string(type) +
                          " size=" + std::to_string(size));
  auto handle = Handles().find(key);
  if (handle == Handles().end()) return false;
  auto& value = fake::GetState().registry[handle->second][fake::Fold(name)];
  value.type = type;
  const auto* bytes = static_cast<const uint8_t*>(data);
  value.data.assign(bytes, bytes + size);
  return true;
}

bool RegDeleteSubKey(RegKey key, const std::u16string& name) {
  fake::Calls().push_back("RegDeleteSubKey " + Text(name));
  auto handle = Handles().find(key);
  if (handle == Handles().end()) return false;
  auto& reg = fake::GetState().registry;
  std::u16string path = handle->second + u"\\" + fake::Fold(name);
  if (!reg.count(path)) return false;
  for (const auto& entry : reg)
    if (entry.first.compare(0, path.size() + 1, path + u"\\") == 0) return false;
  reg.erase(path);
  return true;
}

void RegClose(RegKey key) {
  fake::Calls().push_back("RegClose");
  if (Handles().erase(key)) --fake::GetState().openRegKeys;
}

}  // namespace plat

// The settings file lies in the user's folder and may hold anything: reading it must never fail
// badly, and a store written back must read as the same store.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/gtk/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string once, twice;
  if (!plat::gtk::NormaliseSettingsText(text, &once)) return 0;
  if (!plat::gtk::NormaliseSettingsText(once, &twice)) std::abort();
  if (twice != once) std::abort();
  return 0;
}

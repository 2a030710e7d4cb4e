#include "install/browser_features.h"

#include "install/self_install.h"
#include "platform/browser_features.h"

namespace {

const struct {
  plat::BrowserFeature feature;
  uint32_t value;
} kFeatures[] = {
    {plat::BrowserFeature::kDocumentMode, 11001},  // the newest mode, whatever a page declares
    {plat::BrowserFeature::kGpuRendering, 1},
};

}  // namespace

void SetBrowserFeatures() {
  const std::u16string name = GetWholeProgramFileName();
  if (name.empty()) return;  // an empty name would be the key's default value, no program's
  for (const auto& f : kFeatures) {
    // Every start would otherwise write the same values again.
    uint32_t value = 0;
    if (!plat::ReadBrowserFeature(f.feature, name, &value) || value != f.value)
      plat::WriteBrowserFeature(f.feature, name, f.value);
  }
}

void RemoveBrowserFeatures() {
  const std::u16string name = GetWholeProgramFileName();
  if (name.empty()) return;
  for (const auto& f : kFeatures) plat::RemoveBrowserFeature(f.feature, name);
}

// Fake platform: the web engine's per-program settings, kept in fake::GetState().browserFeatures
// with names folded as the registry compares them.
#include "platform/browser_features.h"
#include "platform/fake/fake.h"
#include "platform/text.h"

namespace {

// Two names cover the enum: whatever is not kDocumentMode reads as gpu-rendering, so a further
// feature would need its own case.
const char* FeatureName(plat::BrowserFeature feature) {
  return feature == plat::BrowserFeature::kDocumentMode ? "document-mode" : "gpu-rendering";
}

// The log shows the file name as the caller spelled it; only the map key is folded.
std::string Line(const char* call, plat::BrowserFeature feature, const std::u16string& fileName) {
  return std::string(call) + " " + FeatureName(feature) + " " + plat::ToUtf8(fileName);
}

}  // namespace

namespace plat {

// When nothing is stored, *value stays as the caller left it and the log entry ends in "none"
// instead of a number.
bool ReadBrowserFeature(BrowserFeature feature, const std::u16string& fileName, uint32_t* value) {
  auto& features = fake::GetState().browserFeatures;
  auto found = features.find({feature, fake::Fold(fileName)});
  bool ok = found != features.end();
  fake::Calls().push_back(Line("ReadBrowserFeature", feature, fileName) +
                          (ok ? " " + std::to_string(found->second) : " none"));
  if (ok) *value = found->second;
  return ok;
}

bool WriteBrowserFeature(BrowserFeature feature, const std::u16string& fileName, uint32_t value) {
  fake::Calls().push_back(Line("WriteBrowserFeature", feature, fileName) + " " + std::to_string(value));
  // Creates the entry or overwrites it. "App.exe" and "APP.EXE" fold to one key, so the later
  // write wins.
  fake::GetState().browserFeatures[{feature, fake::Fold(fileName)}] = value;
  return true;
}

void RemoveBrowserFeature(BrowserFeature feature, const std::u16string& fileName) {
  fake::Calls().push_back(Line("RemoveBrowserFeature", feature, fileName));
  // Erasing a key that is not there does nothing.
  fake::GetState().browserFeatures.erase({feature, fake::Fold(fileName)});
}

}  // namespace plat

// GTK backend: WebKitGTK renders every page in today's mode and chooses its own drawing, so it
// keeps no per-program feature settings. Stands on nothing.
#include "platform/browser_features.h"

namespace plat {

bool ReadBrowserFeature(BrowserFeature, const std::u16string&, uint32_t*) { return false; }
bool WriteBrowserFeature(BrowserFeature, const std::u16string&, uint32_t) { return false; }
void RemoveBrowserFeature(BrowserFeature, const std::u16string&) {}

}  // namespace plat

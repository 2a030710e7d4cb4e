// Settings that the system's web engine keeps per program, named after the program's file name.
// The portable code decides what they should be; the backends only read, write and remove them.
//
// Windows: the browser control's feature controls under HKEY_CURRENT_USER
// ("Software\Microsoft\Internet Explorer\Main\FeatureControl\<feature>", a DWORD value named
// after the file). Linux: WebKitGTK keeps no such settings; nothing is read or written.
// Tests: memory, each call recorded.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

enum class BrowserFeature {
  kDocumentMode,  // FEATURE_BROWSER_EMULATION: the document mode pages are rendered in
  kGpuRendering,  // FEATURE_GPU_RENDERING: 1 draws with the graphics card
};

// The feature's DWORD for the program file `fileName`; false when there is none, it is not a
// DWORD, or this desktop keeps no such settings.
bool ReadBrowserFeature(BrowserFeature feature, const std::u16string& fileName, uint32_t* value);
// Sets it as a DWORD, making the feature's key when it is missing. False when it could not be.
bool WriteBrowserFeature(BrowserFeature feature, const std::u16string& fileName, uint32_t value);
// Removes the value for `fileName` only; the feature's key and other programs' values stay.
void RemoveBrowserFeature(BrowserFeature feature, const std::u16string& fileName);

}  // namespace plat

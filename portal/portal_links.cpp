#include "portal/portal_links.h"

#include "brand_config.h"
#include "platform/shell.h"

#ifndef VELMORA_PORTAL_BASE
#error "the build must define VELMORA_PORTAL_BASE"
#endif

const std::u16string& PortalBaseAddress() {
  static const std::u16string base = VELMORA_PORTAL_BASE;
  return base;
}

const std::u16string& LandingPageAddress() {
  static const std::u16string address = PortalBaseAddress() + brand::kLandingPath;
  return address;
}

const std::u16string& PayPageAddress() {
  static const std::u16string address = PortalBaseAddress() + brand::kTopUpPath;
  return address;
}

const std::u16string& ServicePageAddress() {
  static const std::u16string address = PortalBaseAddress() + brand::kServicePath;
  return address;
}

const std::u16string& OfficialSiteAddress() {
  static const std::u16string address = PortalBaseAddress() + brand::kOfficialPath;
  return address;
}

void OpenInDefaultBrowser(const std::u16string& address) { plat::OpenInDefaultHandler(address); }

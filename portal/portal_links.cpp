#include "portal/portal_links.h"

#include "platform/shell.h"

#ifndef VELMORA_PORTAL_BASE
#error "the build must define VELMORA_PORTAL_BASE"
#endif

const std::u16string& PortalBaseAddress() {
  static const std::u16string base = VELMORA_PORTAL_BASE;
  return base;
}

const std::u16string& LandingPageAddress() {
  static const std::u16string address = PortalBaseAddress() + u"/url/weiduan.php?gn=qzlt";
  return address;
}

const std::u16string& PayPageAddress() {
  static const std::u16string address = PortalBaseAddress() + u"/url/pay.php";
  return address;
}

const std::u16string& ServicePageAddress() {
  static const std::u16string address = PortalBaseAddress() + u"/url/service.php";
  return address;
}

const std::u16string& OfficialSiteAddress() {
  static const std::u16string address = PortalBaseAddress() + u"/url/guanwang.php?gn=qzlt";
  return address;
}

void OpenInDefaultBrowser(const std::u16string& address) { plat::OpenInDefaultHandler(address); }

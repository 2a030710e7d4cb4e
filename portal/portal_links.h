// The publisher's portal: four fixed pages under one base address chosen at build time, and the
// one way the program opens a page outside itself.
#pragma once
#include <string>

const std::u16string& PortalBaseAddress();
const std::u16string& LandingPageAddress();
const std::u16string& PayPageAddress();
const std::u16string& ServicePageAddress();
const std::u16string& OfficialSiteAddress();

// Opens the address in the user's default web browser. Nothing is reported: without a browser
// the click simply has no effect.
void OpenInDefaultBrowser(const std::u16string& address);

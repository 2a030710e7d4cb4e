// Where installation lands on the fake platform's desktop, for client.exe.
#pragma once
#include <string>

namespace install_fixture {

const std::u16string kInstall = u"C:\\Users\\player\\AppData\\Local\\TovraGame";
const std::u16string kCopy = kInstall + u"\\client.exe";
const std::u16string kDesktopLink = u"C:\\Users\\player\\Desktop\\client.lnk";
const std::u16string kMenu = u"C:\\Users\\player\\Start Menu\\Programs\\client";
const std::u16string kSettingsKey = u"software\\tovramicroclient";
const std::u16string kUninstallKey = u"software\\microsoft\\windows\\currentversion\\uninstall\\tovragame";

}  // namespace install_fixture

#include "install/self_install.h"

#include "brand_config.h"
#include "install/settings_store.h"
#include "platform/install.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/text.h"

const char16_t kUninstallParentKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char16_t* const kUninstallLeafKey = brand::kInstallFolder;

namespace {

using brand::kUninstallKey;
const char16_t* const kInstallFolderName = brand::kInstallFolder;
const char16_t kUninstallSwitch[] = u"/uninst";
// Paths are held as the system holds them: 259 characters and a terminator.
const size_t kMaxPathChars = 259;
const size_t kFileNameUnits = 50;

std::u16string& PackageLocationValue() {
#ifdef VELMORA_PACKAGE_LOCATION
  static std::u16string location = VELMORA_PACKAGE_LOCATION;
#else
  static std::u16string location;
#endif
  return location;
}

std::u16string& CachedProgramFileName() {
  static std::u16string name;
  return name;
}

bool EndsWithSeparator(const std::u16string& path) {
  return !path.empty() && path.back() == plat::PathSeparator();
}

// A string value as the registry keeps text: UTF-16 little-endian with its two-byte terminator.
void SetText(plat::RegKey key, const char16_t* name, const std::u16string& text) {
  std::u16string terminated = text;
  terminated.push_back(u'\0');
  std::string bytes;
  for (char16_t unit : terminated) {
    bytes.push_back(char(unit & 0xFF));
    bytes.push_back(char(unit >> 8));
  }
  plat::RegSet(key, name, plat::kRegSz, bytes.data(), uint32_t(bytes.size()));
}

// `copy` is empty when the program copy's path cannot be had; the values naming it are then
// left out rather than written with a path that points nowhere.
void WriteUninstallValues(plat::RegKey key, const std::u16string& copy) {
  if (!copy.empty()) SetText(key, u"DisplayIcon", copy);
  SetText(key, u"DisplayName", brand::kProduct);
  SetText(key, u"DisplayVersion", brand::kVersion);
  SetText(key, u"Publisher", brand::kPublisher);
  // Quoted: Windows would otherwise try each blank-separated prefix of the path as a program.
  if (!copy.empty()) SetText(key, u"UninstallString", u"\"" + copy + u"\" " + kUninstallSwitch);
}

bool InstallSteps(bool alreadyInstalled) {
  const std::u16string self = plat::ProgramPath();
  const std::u16string name = GetProgramFileName();

  // Only the user's own data folder is a place no other user can have prepared (a shared one
  // such as C:\TovraGame could already hold someone's program under this program's name, for
  // the shortcuts to start): without it nothing is installed, and nothing says it is.
  const std::u16string installFolder = GetInstallFolder();
  if (installFolder.empty()) return true;
  if (installFolder.size() <= kMaxPathChars) plat::CreateFolder(installFolder);
  // A folder of that name that someone else made, or may write to, is no such place either.
  if (!plat::IsOwnFolder(installFolder)) return true;

  // Without the program copy's path there is nothing for the shortcuts to open, so their steps
  // are skipped along with the copy.
  std::u16string copy;
  if (name.empty() || !JoinPath(installFolder, name, &copy)) copy.clear();
  if (!copy.empty() && copy != self) {
    // A file already there is the program's copy only when it holds the running program's
    // bytes: any other (an older copy, or a file put there under this name) is replaced, and
    // one that cannot be replaced is never named by a shortcut or the uninstall entry.
    const plat::PathKind kind = plat::GetPathKind(copy);
    if (kind != plat::PathKind::kFile) {
      plat::CopyNewFile(self, copy);
    } else if (!plat::IsSameProgramFile(copy, self) && !plat::ReplaceWithCopy(self, copy)) {
      copy.clear();
    }
  }

  const std::u16string link = LinkName(name);
  const std::u16string uninstallLink = UninstallLinkName(name);
  const std::u16string stem = ProgramStem(name);

  std::u16string desktop, desktopLink;
  if (!copy.empty() && plat::GetSpecialFolder(plat::SpecialFolder::kDesktop, &desktop) &&
      JoinPath(desktop, link, &desktopLink) &&
      plat::GetPathKind(desktopLink) == plat::PathKind::kNothing) {
    if (!CreateShortcut(copy, desktop, link, nullptr)) return false;
  }

  // The folder is made only when both shortcuts will fit in it: an empty menu folder would stop
  // every later run from making them. A menu without a folder of the program's own has its two
  // entries made only when neither is there, as a folder's are only with the folder.
  const plat::MenuNames names = plat::ProgramMenuNames(stem, link, uninstallLink);
  std::u16string programs, menu, programLink, uninstallPath;
  if (!copy.empty() && !stem.empty() && plat::GetSpecialFolder(plat::SpecialFolder::kPrograms, &programs) &&
      (names.folder.empty() ? JoinPath(programs, u"", &menu) : JoinPath(programs, names.folder, &menu)) &&
      JoinPath(menu, names.program, &programLink) && JoinPath(menu, names.uninstall, &uninstallPath) &&
      (names.folder.empty() ? plat::GetPathKind(programLink) == plat::PathKind::kNothing &&
                                  plat::GetPathKind(uninstallPath) == plat::PathKind::kNothing
                            : plat::GetPathKind(menu) != plat::PathKind::kFolder)) {
    if (!names.folder.empty()) plat::CreateFolder(menu);
    CreateShortcut(copy, menu, names.program, nullptr);
    const std::u16string arguments = kUninstallSwitch;
    CreateShortcut(copy, menu, names.uninstall, &arguments);
  }

  if (!alreadyInstalled && !MarkInstalled()) return false;

  plat::RegKey key = 0;
  bool open = plat::RegOpen(kUninstallKey, &key);
  if (!open) {
    plat::RegKey created = 0;
    if (!plat::RegCreate(kUninstallKey, &created)) return false;
    plat::RegClose(created);
    open = plat::RegOpen(kUninstallKey, &key);
  }
  if (open) {
    WriteUninstallValues(key, copy);
    plat::RegClose(key);
  }
  return true;
}

}  // namespace

namespace {

// A name too long for its 50 units loses the end of its stem, never its extension: the copy and
// the shortcuts must name a file the system will still start. A name without an extension, or
// with one that long, is cut as it is.
std::u16string CutKeepingExtension(const std::u16string& name, size_t units) {
  if (name.size() <= units) return name;
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string::npos || dot == 0 || name.size() - dot >= units)
    return plat::CutToUnits(name, units + 1);
  const std::u16string extension = name.substr(dot);
  return plat::CutToUnits(name.substr(0, dot), units - extension.size() + 1) + extension;
}

}  // namespace

std::u16string GetProgramFileName() {
  std::u16string& name = CachedProgramFileName();
  if (name.empty()) name = CutKeepingExtension(GetWholeProgramFileName(), kFileNameUnits);
  return name;
}

std::u16string GetWholeProgramFileName() {
  const std::u16string path = plat::ProgramPath();
  size_t at = path.rfind(plat::PathSeparator());
  return at == std::u16string::npos ? path : path.substr(at + 1);
}

void ForgetProgramFileName() { CachedProgramFileName().clear(); }

std::u16string GetInstallFolder() {
  std::u16string folder;
  if (!plat::GetSpecialFolder(plat::SpecialFolder::kLocalAppData, &folder) || folder.empty()) return {};
  if (!EndsWithSeparator(folder)) folder.push_back(plat::PathSeparator());
  return folder + kInstallFolderName;
}

bool JoinPath(const std::u16string& folder, const std::u16string& name, std::u16string* path) {
  if (folder.empty()) return false;
  std::u16string joined = folder;
  if (!EndsWithSeparator(joined)) joined.push_back(plat::PathSeparator());
  joined += name;
  if (joined.size() > kMaxPathChars) return false;
  *path = joined;
  return true;
}

bool CreateShortcut(const std::u16string& target, const std::u16string& folder,
                    const std::u16string& linkName, const std::u16string* arguments) {
  std::u16string linkPath;
  if (!JoinPath(folder, linkName, &linkPath)) return false;
  return plat::SaveShortcut(linkPath, target, arguments);
}

std::u16string ProgramStem(const std::u16string& fileName) {
  return fileName.substr(0, fileName.find(u'.'));
}

std::u16string ProgramTitle(const std::u16string& fileName) {
  return fileName.substr(0, fileName.rfind(u'.'));
}

std::u16string LinkName(const std::u16string& fileName) {
  return ProgramStem(fileName) + plat::ShortcutExtension();
}

std::u16string UninstallLinkName(const std::u16string& fileName) {
  return brand::text::kUninstallPrefix + LinkName(fileName);
}

const std::u16string& PackageLocation() { return PackageLocationValue(); }
void SetPackageLocation(const std::u16string& path) { PackageLocationValue() = path; }

bool RunsFromPackage() { return !PackageLocation().empty() && plat::ProgramPath() == PackageLocation(); }

bool SelfInstall(bool alreadyInstalled) {
  if (!alreadyInstalled && ReadInstalledFlag()) return true;
  // The package brought the program, its menu entry and its icons: only the program's own
  // first-run flag is left to set.
  if (RunsFromPackage()) return alreadyInstalled || MarkInstalled();
  plat::BeginShellObjects();
  bool ran = InstallSteps(alreadyInstalled);
  plat::EndShellObjects();
  return ran;
}

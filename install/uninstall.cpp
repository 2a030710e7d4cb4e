#include "install/uninstall.h"

#include "brand_config.h"
#include "install/browser_features.h"
#include "install/self_install.h"
#include "install/settings_store.h"
#include "platform/install.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/system.h"

namespace {

// Only a shortcut that opens the program copy is the installation's: one of the same name that
// opens anything else is the user's, which installation left alone, and stays.
void RemoveShortcutIn(const std::u16string& folder, const std::u16string& linkName, const std::u16string& copy) {
  std::u16string path, target;
  if (JoinPath(folder, linkName, &path) && plat::ReadShortcutTarget(path, &target) && target == copy)
    plat::RemoveFile(path);
}

}  // namespace

void RemoveInstallation() {
  DeleteSettingsKey();

  plat::RegKey parent = 0;
  if (plat::RegOpen(kUninstallParentKey, &parent)) {
    plat::RegDeleteSubKey(parent, kUninstallLeafKey);
    plat::RegClose(parent);
  }

  // Without a file name, or without the copy's path, installation made no shortcuts (whatever has
  // their names is not its), and without a stem its menu folder would be the Programs folder
  // itself: those steps are skipped, as installation skips them.
  const std::u16string name = GetProgramFileName();
  std::u16string copy;
  if (name.empty() || !JoinPath(GetInstallFolder(), name, &copy)) return;
  plat::BeginShellObjects();
  std::u16string desktop;
  if (plat::GetSpecialFolder(plat::SpecialFolder::kDesktop, &desktop))
    RemoveShortcutIn(desktop, LinkName(name), copy);

  const std::u16string stem = ProgramStem(name);
  std::u16string programs, menu;
  if (!stem.empty() && plat::GetSpecialFolder(plat::SpecialFolder::kPrograms, &programs)) {
    const plat::MenuNames names = plat::ProgramMenuNames(stem, LinkName(name), UninstallLinkName(name));
    if (names.folder.empty()) {
      RemoveShortcutIn(programs, names.program, copy);
      RemoveShortcutIn(programs, names.uninstall, copy);
    }
    // The menu folder named after the stem: the program's own on Windows, and where an earlier
    // version kept its entries on a menu that now has none.
    if (JoinPath(programs, stem, &menu) && plat::GetPathKind(menu) == plat::PathKind::kFolder) {
      RemoveShortcutIn(menu, LinkName(name), copy);
      RemoveShortcutIn(menu, UninstallLinkName(name), copy);
      plat::RemoveEmptyFolder(menu);
    }
  }
  plat::EndShellObjects();
}

void StartSelfDeletion() {
  const std::u16string path = plat::ProgramPath();
  if (path.empty()) return;
  std::u16string shortPath;
  if (!plat::GetShortPath(path, &shortPath)) return;
  std::u16string interpreter;
  if (!plat::GetCommandInterpreter(&interpreter)) return;

  plat::SetOwnPriority(true);
  plat::ProcessHandle process = plat::StartDeletionSuspended(interpreter, shortPath);
  if (process != 0) {
    // Our own priority stays raised: the program should be gone before the interpreter gets
    // its turn, though the command waits for that in any case.
    plat::ResumeAtIdlePriority(process);
  } else {
    plat::SetOwnPriority(false);
  }
}

void RunUninstallMode() {
  // A package's program goes with the package; the player's own data goes here.
  if (RunsFromPackage()) {
    DeleteSettingsKey();
    RemoveBrowserFeatures();
    plat::RemoveProgramData();
    plat::ShowMessageBox(nullptr, brand::text::kPackageUninstalled, brand::text::kUninstallCaption,
                         plat::MessageButtons::Ok);
    return;
  }
  // The message names the file as it is, not cut like the names installation derives from it,
  // so its ending is never lost.
  const std::u16string message = GetWholeProgramFileName() + brand::text::kUninstalled;

  RemoveInstallation();
  RemoveBrowserFeatures();
  plat::RemoveProgramData();
  StartSelfDeletion();
  plat::ShowMessageBox(nullptr, message, brand::text::kUninstallCaption, plat::MessageButtons::Ok);
}

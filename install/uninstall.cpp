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

void RemoveShortcutIn(const std::u16string& folder, const std::u16string& linkName) {
  std::u16string path;
  if (JoinPath(folder, linkName, &path)) plat::RemoveFile(path);
}

}  // namespace

void RemoveInstallation() {
  DeleteSettingsKey();

  plat::RegKey parent = 0;
  if (plat::RegOpen(kUninstallParentKey, &parent)) {
    plat::RegDeleteSubKey(parent, kUninstallLeafKey);
    plat::RegClose(parent);
  }

  // Without a file name installation made no shortcuts, and without a stem its menu folder would
  // be the Programs folder itself: those steps are skipped, as installation skips them.
  const std::u16string name = GetProgramFileName();
  if (name.empty()) return;
  std::u16string desktop;
  if (plat::GetSpecialFolder(plat::SpecialFolder::kDesktop, &desktop))
    RemoveShortcutIn(desktop, LinkName(name));

  const std::u16string stem = ProgramStem(name);
  std::u16string programs, menu;
  if (stem.empty() || !plat::GetSpecialFolder(plat::SpecialFolder::kPrograms, &programs)) return;
  const plat::MenuNames names = plat::ProgramMenuNames(stem, LinkName(name), UninstallLinkName(name));
  if (names.folder.empty()) {
    RemoveShortcutIn(programs, names.program);
    RemoveShortcutIn(programs, names.uninstall);
  }
  // The menu folder named after the stem: the program's own on Windows, and where an earlier
  // version kept its entries on a menu that now has none.
  if (JoinPath(programs, stem, &menu) && plat::GetPathKind(menu) == plat::PathKind::kFolder) {
    RemoveShortcutIn(menu, LinkName(name));
    RemoveShortcutIn(menu, UninstallLinkName(name));
    plat::RemoveEmptyFolder(menu);
  }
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

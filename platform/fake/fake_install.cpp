// Fake platform: folders, files, shortcuts and the deletion process, kept in fake::GetState().install.
#include "platform/fake/fake.h"
#include "platform/install.h"
#include "platform/text.h"

namespace {

fake::InstallState& Disk() { return fake::GetState().install; }

void Record(const std::string& line) { fake::Calls().push_back(line); }
std::string T(const std::u16string& text) { return plat::ToUtf8(text); }

const char* FolderName(plat::SpecialFolder folder) {
  switch (folder) {
    case plat::SpecialFolder::kLocalAppData: return "local-app-data";
    case plat::SpecialFolder::kDesktop: return "desktop";
    case plat::SpecialFolder::kPrograms: return "programs";
  }
  return "?";
}

bool ParentIsFolder(const std::u16string& path) {
  size_t at = path.rfind(u'\\');
  if (at == std::u16string::npos) return false;
  auto parent = Disk().files.find(path.substr(0, at));
  return parent != Disk().files.end() && parent->second.folder;
}

// Makes a file where nothing is and the parent is a folder, as a disk would.
bool PutFile(const std::u16string& path, const std::string& content) {
  if (Disk().files.count(path) || !ParentIsFolder(path)) return false;
  Disk().files[path] = {false, content};
  return true;
}

}  // namespace

namespace plat {

char16_t PathSeparator() { return u'\\'; }

bool GetSpecialFolder(SpecialFolder folder, std::u16string* path) {
  auto found = Disk().specialFolders.find(folder);
  bool ok = found != Disk().specialFolders.end();
  Record(std::string("GetSpecialFolder ") + FolderName(folder) + (ok ? " " + T(found->second) : " fail"));
  if (ok) *path = found->second;
  return ok;
}

PathKind GetPathKind(const std::u16string& path) {
  auto found = Disk().files.find(path);
  if (found == Disk().files.end()) return PathKind::kNothing;
  return found->second.folder ? PathKind::kFolder : PathKind::kFile;
}

bool CreateFolder(const std::u16string& path) {
  bool ok = !Disk().files.count(path) && ParentIsFolder(path);
  Record("CreateFolder " + T(path) + (ok ? " ok" : " fail"));
  if (ok) Disk().files[path] = {true, ""};
  return ok;
}

bool RemoveEmptyFolder(const std::u16string& path) {
  auto found = Disk().files.find(path);
  bool ok = found != Disk().files.end() && found->second.folder;
  if (ok) {
    const std::u16string inside = path + u"\\";
    auto child = Disk().files.lower_bound(inside);
    ok = child == Disk().files.end() || child->first.compare(0, inside.size(), inside) != 0;
  }
  Record("RemoveEmptyFolder " + T(path) + (ok ? " ok" : " fail"));
  if (ok) Disk().files.erase(path);
  return ok;
}

bool CopyNewFile(const std::u16string& from, const std::u16string& to) {
  auto source = Disk().files.find(from);
  bool ok = source != Disk().files.end() && !source->second.folder && PutFile(to, source->second.content);
  Record("CopyNewFile " + T(from) + " -> " + T(to) + (ok ? " ok" : " fail"));
  return ok;
}

bool ReplaceWithCopy(const std::u16string& from, const std::u16string& to) {
  auto source = Disk().files.find(from);
  auto target = Disk().files.find(to);
  bool ok = source != Disk().files.end() && !source->second.folder && target != Disk().files.end() &&
            !target->second.folder && !Disk().replaceFailures.count(to);
  Record("ReplaceWithCopy " + T(from) + " -> " + T(to) + (ok ? " ok" : " fail"));
  if (ok) {
    target->second.content = source->second.content;
    Disk().notOwn.erase(to);
  }
  return ok;
}

bool IsOwnFolder(const std::u16string& path) {
  auto found = Disk().files.find(path);
  return found != Disk().files.end() && found->second.folder && !Disk().notOwn.count(path);
}

bool IsSameProgramFile(const std::u16string& copy, const std::u16string& original) {
  auto a = Disk().files.find(copy), b = Disk().files.find(original);
  return a != Disk().files.end() && b != Disk().files.end() && !a->second.folder && !b->second.folder &&
         a->second.content == b->second.content && !Disk().notOwn.count(copy);
}

bool RemoveFile(const std::u16string& path) {
  auto found = Disk().files.find(path);
  bool ok = found != Disk().files.end() && !found->second.folder;
  Record("RemoveFile " + T(path) + (ok ? " ok" : " fail"));
  if (ok) Disk().files.erase(found);
  return ok;
}

void BeginShellObjects() {
  Record("BeginShellObjects");
  ++Disk().shellObjectDepth;
}

void EndShellObjects() {
  Record("EndShellObjects");
  --Disk().shellObjectDepth;
}

std::u16string ShortcutExtension() { return u".lnk"; }

MenuNames ProgramMenuNames(const std::u16string& stem, const std::u16string& link,
                           const std::u16string& uninstallLink) {
  if (Disk().flatMenuProgram.empty()) return {stem, link, uninstallLink};
  return {u"", Disk().flatMenuProgram, Disk().flatMenuUninstall};
}

bool SaveShortcut(const std::u16string& linkPath, const std::u16string& target,
                  const std::u16string* arguments) {
  std::string content = "shortcut target=" + T(target) + (arguments ? " args=" + T(*arguments) : "");
  // A shortcut replaces a file of its name, as saving a shell link does.
  auto found = Disk().files.find(linkPath);
  bool ok = Disk().shellObjectDepth > 0 && !Disk().shortcutFailures.count(linkPath) &&
            !(found != Disk().files.end() && found->second.folder) && ParentIsFolder(linkPath);
  Record("SaveShortcut " + T(linkPath) + " " + content.substr(9) + (ok ? " ok" : " fail"));
  if (ok) Disk().files[linkPath] = {false, content};
  return ok;
}

bool ReadShortcutTarget(const std::u16string& linkPath, std::u16string* target) {
  const std::string start = "shortcut target=";
  auto found = Disk().files.find(linkPath);
  bool ok = Disk().shellObjectDepth > 0 && found != Disk().files.end() && !found->second.folder &&
            found->second.content.compare(0, start.size(), start) == 0;
  if (ok) {
    const std::string rest = found->second.content.substr(start.size());
    *target = FromUtf8(rest.substr(0, rest.find(" args=")));
  }
  return ok;
}

bool GetShortPath(const std::u16string& path, std::u16string* shortPath) {
  bool ok = !Disk().shortPathFails && Disk().files.count(path);
  if (ok) {
    auto found = Disk().shortPaths.find(path);
    *shortPath = found == Disk().shortPaths.end() ? path : found->second;
  }
  Record("GetShortPath " + T(path) + (ok ? " " + T(*shortPath) : " fail"));
  return ok;
}

bool GetCommandInterpreter(std::u16string* path) {
  bool ok = Disk().hasInterpreter;
  Record("GetCommandInterpreter" + (ok ? " " + T(Disk().interpreter) : std::string(" fail")));
  if (ok) *path = Disk().interpreter;
  return ok;
}

void SetOwnPriority(bool raised) {
  Record(std::string("SetOwnPriority ") + (raised ? "raised" : "normal"));
  Disk().ownPriorityRaised = raised;
}

ProcessHandle StartDeletionSuspended(const std::u16string& interpreter, const std::u16string& path) {
  bool ok = !Disk().processStartFails;
  Record("StartDeletionSuspended " + T(interpreter) + " [" + T(path) + "]" + (ok ? " ok" : " fail"));
  return ok ? 0x5150 : 0;
}

void ResumeAtIdlePriority(ProcessHandle process) {
  Record("ResumeAtIdlePriority " + std::to_string(process));
}

void RemoveProgramData() { Record("RemoveProgramData"); }

}  // namespace plat

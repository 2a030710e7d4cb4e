// GTK backend: folders, files, shortcuts and the deletion process for installing the program.
// Stands on the XDG base and user folders, POSIX files and processes, the Desktop Entry format
// for shortcuts, the icon theme's folders for their icon, and GIO for marking a desktop shortcut
// trusted, and WebKit for the web context that the program's data folders decide. Linux has no
// short paths, and an ordinary user cannot raise a process above others, so those two calls
// change nothing here; the deletion command waits for the program's end by itself.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gio/gio.h>
#include <glib.h>
#include <webkit2/webkit2.h>

#include "platform/gtk/desktop_entry.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_ref.h"
#include "platform/gtk/own_files.h"
#include "platform/gtk/settings_file.h"
#include "platform/install.h"
#include "platform/text.h"

namespace {

std::string Env(const char* name) {
  const char* value = g_getenv(name);
  return value ? value : "";
}

bool Absolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// The environment is read on every call, as the settings file does, so a test can point the
// folders elsewhere; an empty or relative value counts as unset, as the XDG rules say.
std::string Home() {
  std::string home = Env("HOME");
  return Absolute(home) ? home : "";
}

std::string BaseFolder(const char* variable, const char* underHome) {
  std::string value = Env(variable);
  if (Absolute(value)) return value;
  std::string home = Home();
  return home.empty() ? "" : home + underHome;
}

std::string DataHome() { return BaseFolder("XDG_DATA_HOME", "/.local/share"); }
std::string ConfigHome() { return BaseFolder("XDG_CONFIG_HOME", "/.config"); }

bool IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string StripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The desktop folder as xdg-user-dirs records it: XDG_DESKTOP_DIR="$HOME/Desktop" in
// user-dirs.dirs, $HOME/Desktop when it says nothing.
std::string DesktopFolder() {
  std::string home = Home();
  if (home.empty()) return "";
  std::string desktop = home + "/Desktop";
  std::string config = ConfigHome();
  g_autofree gchar* text = nullptr;
  if (!config.empty() && g_file_get_contents((config + "/user-dirs.dirs").c_str(), &text, nullptr, nullptr)) {
    g_auto(GStrv) lines = g_strsplit(text, "\n", -1);
    for (gchar** line = lines; *line; ++line) {
      std::string entry = g_strstrip(*line);
      const std::string key = "XDG_DESKTOP_DIR=\"";
      if (entry.compare(0, key.size(), key) != 0) continue;
      std::string value;
      for (size_t i = key.size(); i < entry.size() && entry[i] != '"'; ++i) {
        if (entry[i] == '\\' && i + 1 < entry.size()) ++i;
        value += entry[i];
      }
      if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
      if (Absolute(value)) desktop = value;
    }
  }
  return desktop;
}

std::u16string U(const std::string& text) { return plat::FromUtf8(text); }

using plat::gtk::EntryText;
using plat::gtk::ExecArgument;
using plat::gtk::ExecProgram;

// GNOME's desktop asks before it runs a launcher that is not executable and marked trusted.
void MarkLaunchable(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) == 0) {
    mode_t mode = info.st_mode & 07777;
    mode |= S_IXUSR;
    if (mode & S_IRGRP) mode |= S_IXGRP;
    if (mode & S_IROTH) mode |= S_IXOTH;
    chmod(path.c_str(), mode);
  }
  g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
  g_autoptr(GFileAttributeInfoList) writable = g_file_query_writable_namespaces(file, nullptr, nullptr);
  if (writable && g_file_attribute_info_list_lookup(writable, "metadata")) {
    g_file_set_attribute_string(file, "metadata::trusted", "true", G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
  }
}

bool CopyData(int from, int to) {
  char buffer[65536];
  for (;;) {
    ssize_t n = read(from, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(to, buffer + done, size_t(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += w;
    }
  }
}

// Puts the finished temporary file under its name only when nothing has that name.
bool PlaceWithoutReplacing(const std::string& temp, const std::string& to) {
  if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  // A file system without the no-replace rename: a hard link fails just the same when the name
  // is taken.
  if (link(temp.c_str(), to.c_str()) != 0) return false;
  unlink(temp.c_str());
  return true;
}

}  // namespace

namespace plat {

char16_t PathSeparator() { return u'/'; }

bool GetSpecialFolder(SpecialFolder folder, std::u16string* path) {
  std::string found;
  switch (folder) {
    case SpecialFolder::kLocalAppData:
      found = DataHome();
      if (!found.empty()) g_mkdir_with_parents(found.c_str(), 0700);
      break;
    case SpecialFolder::kPrograms:
      found = DataHome();
      if (!found.empty()) {
        found += "/applications";
        g_mkdir_with_parents(found.c_str(), 0755);
      }
      break;
    case SpecialFolder::kDesktop:
      // Never made here: a desktop without a desktop folder has nowhere to show shortcuts, and
      // xdg-user-dirs turns the folder off by pointing it at the home folder.
      found = DesktopFolder();
      if (StripTrailingSlashes(found) == StripTrailingSlashes(Home())) found.clear();
      break;
  }
  if (found.empty() || !IsFolder(found)) return false;
  *path = U(found);
  return true;
}

PathKind GetPathKind(const std::u16string& path) {
  std::string p = ToUtf8(path);
  struct stat info;
  if (stat(p.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? PathKind::kFolder : PathKind::kFile;
  // A link that points nowhere still takes the name.
  return lstat(p.c_str(), &info) == 0 ? PathKind::kFile : PathKind::kNothing;
}

bool CreateFolder(const std::u16string& path) { return mkdir(ToUtf8(path).c_str(), 0755) == 0; }

bool RemoveEmptyFolder(const std::u16string& path) { return rmdir(ToUtf8(path).c_str()) == 0; }

namespace {

// Copies `source` into a new temporary file beside `target` that only this call made, with the
// source's modes less the group's and others' right to write; false when it could not.
bool CopyBeside(const std::string& source, const std::string& target, std::string* temp) {
  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat info;
  if (fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(in);
    return false;
  }
  size_t slash = target.rfind('/');
  *temp = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + "." + gtk::kProgramName + "-copy.XXXXXX";
  int out = mkostemp(&(*temp)[0], O_CLOEXEC);
  if (out < 0) {
    close(in);
    return false;
  }
  bool ok = CopyData(in, out) && fchmod(out, info.st_mode & 0755) == 0 && fsync(out) == 0;
  ok = close(out) == 0 && ok;
  close(in);
  if (!ok) unlink(temp->c_str());
  return ok;
}

bool SameBytes(int a, int b) {
  char one[65536], two[sizeof one];
  for (;;) {
    ssize_t n = read(a, one, sizeof one);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    ssize_t got = 0;
    while (got < n) {
      ssize_t m = read(b, two + got, size_t(n - got));
      if (m < 0 && errno == EINTR) continue;
      if (m <= 0) return false;
      got += m;
    }
    if (memcmp(one, two, size_t(n)) != 0) return false;
    if (n == 0) return true;
  }
}

}  // namespace

bool CopyNewFile(const std::u16string& from, const std::u16string& to) {
  std::string target = ToUtf8(to), temp;
  if (!CopyBeside(ToUtf8(from), target, &temp)) return false;
  if (PlaceWithoutReplacing(temp, target)) return true;
  unlink(temp.c_str());
  return false;
}

bool ReplaceWithCopy(const std::u16string& from, const std::u16string& to) {
  std::string target = ToUtf8(to), temp;
  if (!CopyBeside(ToUtf8(from), target, &temp)) return false;
  if (rename(temp.c_str(), target.c_str()) == 0) return true;
  unlink(temp.c_str());
  return false;
}

bool IsOwnFolder(const std::u16string& path) { return gtk::IsOwnFolder(ToUtf8(path)); }

bool IsSameProgramFile(const std::u16string& copy, const std::u16string& original) {
  int a = open(ToUtf8(copy).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (a < 0) return false;
  int b = open(ToUtf8(original).c_str(), O_RDONLY | O_CLOEXEC);
  struct stat one, two;
  bool same = b >= 0 && fstat(a, &one) == 0 && fstat(b, &two) == 0 && S_ISREG(one.st_mode) &&
              one.st_uid == geteuid() && (one.st_mode & (S_IWGRP | S_IWOTH)) == 0 && one.st_size == two.st_size &&
              SameBytes(a, b);
  close(a);
  if (b >= 0) close(b);
  return same;
}

bool RemoveFile(const std::u16string& path) { return unlink(ToUtf8(path).c_str()) == 0; }

void BeginShellObjects() {}
void EndShellObjects() {}

std::u16string ShortcutExtension() { return u".desktop"; }

MenuNames ProgramMenuNames(const std::u16string&, const std::u16string&, const std::u16string& uninstallLink) {
  return {u"", U(std::string(gtk::kAppId) + ".desktop"), uninstallLink};
}

namespace {

// The icon sizes installed into the user's hicolor theme: what menus, panels and the desktop
// ask for most; other sizes are scaled from these.
const int kThemeIconSizes[] = {48, 256};

std::string ThemeIconPath(int size) {
  std::string data = DataHome();
  if (data.empty()) return "";
  std::string n = std::to_string(size);
  return data + "/icons/hicolor/" + n + "x" + n + "/apps/" + gtk::kProgramName + ".png";
}

// A Windows shortcut shows its program's icon by itself; a desktop entry names one from the icon
// theme. The program's icon frames go into the user's hicolor theme under the program's name;
// false when none could be written (the entry then names no icon).
bool InstallThemeIcon() {
  const std::vector<gtk::ObjectRef<GdkPixbuf>> frames = gtk::AdoptAll(gtk::IconFrames(128));
  bool any = false;
  for (int size : kThemeIconSizes) {
    std::string path = ThemeIconPath(size);
    GdkPixbuf* frame = nullptr;
    for (const gtk::ObjectRef<GdkPixbuf>& f : frames)
      if (gdk_pixbuf_get_width(f.get()) == size && gdk_pixbuf_get_height(f.get()) == size) frame = f.get();
    g_autofree gchar* png = nullptr;
    gsize length = 0;
    if (path.empty() || !frame || !gdk_pixbuf_save_to_buffer(frame, &png, &length, "png", nullptr, nullptr)) continue;
    g_autofree gchar* existing = nullptr;
    gsize existingLength = 0;
    bool same = g_file_get_contents(path.c_str(), &existing, &existingLength, nullptr) && existingLength == length &&
                memcmp(existing, png, length) == 0;
    std::string folder = path.substr(0, path.rfind('/'));
    // Written again only when it differs, so the theme's folders keep their times and the
    // desktop does not rescan the theme on every start.
    if (same || (g_mkdir_with_parents(folder.c_str(), 0755) == 0 &&
                 g_file_set_contents(path.c_str(), png, gssize(length), nullptr)))
      any = true;
  }
  return any;
}

// Removes a folder the program made and everything in it, through file descriptors: a link
// inside is removed as a link, never followed, and nothing on another file system is entered.
// The folder itself must be a real folder of this user's, not a link to one.
void RemoveOwnTree(int parent, const char* name, dev_t device) {
  int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info;
  if (fstat(fd, &info) != 0 || info.st_dev != device || info.st_uid != getuid()) {
    close(fd);
    return;
  }
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return;
  }
  while (dirent* entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    struct stat inner;
    if (fstatat(fd, entry->d_name, &inner, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(inner.st_mode)) RemoveOwnTree(fd, entry->d_name, device);
    else unlinkat(fd, entry->d_name, 0);
  }
  closedir(dir);
  unlinkat(parent, name, AT_REMOVEDIR);
}

}  // namespace

namespace gtk {

std::vector<std::string> WebDataFolders() {
  // Named after the program under the user's data and cache folders, as GLib gives them to
  // WebKit; a name that could reach those folders themselves is no name.
  std::vector<std::string> folders;
  const char* program = g_get_prgname();
  if (!program || !*program || strchr(program, '/') || strcmp(program, ".") == 0 || strcmp(program, "..") == 0)
    return folders;
  for (const char* base : {g_get_user_data_dir(), g_get_user_cache_dir()})
    if (base && *base == '/') folders.push_back(std::string(base) + "/" + program);
  return folders;
}

bool WebDataFoldersAreOwn() {
  for (const std::string& folder : WebDataFolders()) {
    struct stat info;
    if (lstat(folder.c_str(), &info) == 0 && !IsOwnFolder(folder)) return false;
  }
  return true;
}

WebKitWebContext* ProgramWebContext() {
  // Decided once: every view of the program shares the one context.
  static WebKitWebContext* context =
      WebDataFoldersAreOwn() ? webkit_web_context_get_default() : webkit_web_context_new_ephemeral();
  return context;
}

void RemoveOwnFolder(const std::string& folder) {
  size_t slash = folder.rfind('/');
  if (slash == std::string::npos || slash == 0) return;
  std::string parentPath = folder.substr(0, slash), name = folder.substr(slash + 1);
  int parent = open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return;
  struct stat info;
  if (fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode))
    RemoveOwnTree(parent, name.c_str(), info.st_dev);
  close(parent);
}

}  // namespace gtk

bool SaveShortcut(const std::u16string& linkPath, const std::u16string& target,
                  const std::u16string* arguments) {
  std::string path = ToUtf8(linkPath);
  std::string name = path.substr(path.rfind('/') + 1);
  const std::string extension = ".desktop";
  if (name.size() > extension.size() && name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
    name.resize(name.size() - extension.size());
  // The entry named by the app id is the program's own in the menu: it shows the product's name.
  if (name == gtk::kAppId) name = brand::kProductUtf8;
  std::string exec = ExecArgument(ToUtf8(target));
  if (arguments) exec += " " + ExecArgument(ToUtf8(*arguments));
  // StartupWMClass is the windows' class, so the panel shows the entry's windows as its own.
  std::string entry = "[Desktop Entry]\n"
                      "Type=Application\n"
                      "Version=1.0\n"
                      "Name=" + EntryText(name) + "\n"
                      "Comment=" + EntryText(brand::text::kDesktopCommentUtf8) + "\n"
                      "Exec=" + EntryText(exec) + "\n"
                      "Terminal=false\n"
                      "Categories=Game;\n"
                      "StartupWMClass=" + gtk::kProgramClass + "\n";
  if (InstallThemeIcon()) entry += std::string("Icon=") + gtk::kProgramName + "\n";
  if (!g_file_set_contents(path.c_str(), entry.data(), gssize(entry.size()), nullptr)) return false;
  MarkLaunchable(path);
  return true;
}

bool ReadShortcutTarget(const std::u16string& linkPath, std::u16string* target) {
  // Read as a desktop reads it: the key file's escapes, then the Exec line's quoting, then its
  // doubled percent signs.
  g_autoptr(GKeyFile) file = g_key_file_new();
  g_autofree gchar* exec = nullptr;
  g_auto(GStrv) argv = nullptr;
  bool ok = g_key_file_load_from_file(file, ToUtf8(linkPath).c_str(), G_KEY_FILE_NONE, nullptr) &&
            (exec = g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr)) &&
            g_shell_parse_argv(exec, nullptr, &argv, nullptr);
  if (ok) *target = U(ExecProgram(argv[0]));
  return ok;
}

void RemoveProgramData() {
  for (const std::string& folder : gtk::WebDataFolders()) gtk::RemoveOwnFolder(folder);
  // The settings file is the program's own too, once uninstalling has left no value in it.
  gtk::RemoveSettingsWithoutValues();
  // The icon files and, when that leaves them empty, the theme folders that hold nothing else.
  for (int size : kThemeIconSizes) {
    std::string path = ThemeIconPath(size);
    if (path.empty()) continue;
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) unlink(path.c_str());
    for (int up = 0; up < 4; ++up) {
      path.resize(path.rfind('/'));
      if (rmdir(path.c_str()) != 0) break;
    }
  }
}

bool GetShortPath(const std::u16string& path, std::u16string* shortPath) {
  struct stat info;
  if (lstat(ToUtf8(path).c_str(), &info) != 0) return false;
  *shortPath = path;
  return true;
}

bool GetCommandInterpreter(std::u16string* path) {
  if (access("/bin/sh", X_OK) != 0) return false;
  *path = u"/bin/sh";
  return true;
}

void SetOwnPriority(bool) {}

ProcessHandle StartDeletionSuspended(const std::u16string& interpreter, const std::u16string& path) {
  // The interpreter holds the read end of a pipe whose only writer is this process: the read
  // ends when the program has ended, however it ends. The path is a positional parameter of
  // the script, never part of its text.
  static const char kScript[] = "read -r _ <&3; rm -f -- \"$1\"";
  std::string shell = ToUtf8(interpreter), file = ToUtf8(path);
  int lifeline[2];
  if (pipe2(lifeline, O_CLOEXEC) != 0) return 0;
  long maxFd = sysconf(_SC_OPEN_MAX);
  if (maxFd < 0 || maxFd > 65536) maxFd = 65536;
  pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls until exec. A session of its own, so that neither the
    // terminal nor the program's process group takes it down.
    setsid();
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
    }
    if (lifeline[0] == 3) fcntl(3, F_SETFD, 0);
    else dup2(lifeline[0], 3);
    for (long fd = 4; fd < maxFd; ++fd) close(int(fd));
    execl(shell.c_str(), "sh", "-c", kScript, "uninstall", file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(lifeline[0]);
  if (pid < 0) {
    close(lifeline[1]);
    return 0;
  }
  // The write end stays open, unused, until the process ends.
  return ProcessHandle(pid);
}

void ResumeAtIdlePriority(ProcessHandle process) {
  pid_t pid = pid_t(process);
  setpriority(PRIO_PROCESS, id_t(pid), 19);
  struct sched_param none = {};
  sched_setscheduler(pid, SCHED_IDLE, &none);
}

}  // namespace plat

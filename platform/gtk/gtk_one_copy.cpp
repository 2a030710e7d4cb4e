// GTK backend: one copy of the program per user and display, and bringing a window to the front.
// Stands on flock(2) and a unix socket in the user's runtime folder, read from the GLib main
// loop (g_unix_fd_add), and on GDK's X11 server time for the front.
//
// The lock is a file locked with flock: the kernel drops the lock with the last descriptor of the
// process that held it, so a copy that crashed never keeps a later one from starting (a pid file
// would). The holder listens on a socket beside it; a later start connects, says who it is (its
// start-up notification id, if the desktop gave it one) and ends. The holder reads without ever
// waiting: each connection is watched by the main loop and read as far as it has come.
#include <errno.h>
#include <fcntl.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>

#include "platform/core/window_core.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/system.h"
#include "platform/window.h"

namespace plat {
namespace {

constexpr char kHello[] = "client-start ";
constexpr size_t kMaxMessage = 1024;

int g_lock = -1;
std::function<void()> g_onAnotherStart;
// The start-up notification id of the start being answered, while its handler runs.
std::string g_startupId;

// ":0" and ":0.0" are one display: the screen number is no part of its name. Characters a file
// name should not hold become "_".
std::string DisplayTag() {
  const char* display = std::getenv("DISPLAY");
  std::string name = display && *display ? display : "none";
  size_t colon = name.rfind(':');
  if (colon != std::string::npos) {
    size_t dot = name.find('.', colon);
    if (dot != std::string::npos) name.erase(dot);
  }
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') c = '_';
  return name;
}

// The user's runtime folder (XDG_RUNTIME_DIR; GLib falls back to the user's cache folder when the
// session has none), made if missing. Only a folder of this user's that no one else may write to
// will do: another user could otherwise hold the lock or answer on the socket.
std::string PrivateFolder() {
  std::string folder = g_get_user_runtime_dir();
  if (folder.empty() || folder[0] != '/') return {};
  g_mkdir_with_parents(folder.c_str(), 0700);
  struct stat st;
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 022))
    return {};
  return folder;
}

bool SocketAddress(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  if (path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size());
  return true;
}

struct Incoming {
  std::string text;
};

// What a later start said, once it has closed its end.
void Answer(const std::string& text) {
  if (text.compare(0, sizeof kHello - 1, kHello) != 0) return;
  std::string id = text.substr(sizeof kHello - 1);
  if (!id.empty() && id.back() == '\n') id.pop_back();
  for (char c : id)
    if (c < 0x21 || c > 0x7e) return;
  if (!g_onAnotherStart) return;
  g_startupId = id;
  g_onAnotherStart();
  g_startupId.clear();
}

gboolean OnConnectionData(gint fd, GIOCondition, gpointer data) {
  auto* incoming = static_cast<Incoming*>(data);
  char buffer[256];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      incoming->text.append(buffer, size_t(n));
      if (incoming->text.size() > kMaxMessage) break;  // not one of ours
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return G_SOURCE_CONTINUE;
    if (n == 0) Answer(incoming->text);
    break;
  }
  close(fd);
  delete incoming;
  return G_SOURCE_REMOVE;
}

gboolean OnConnection(gint listener, GIOCondition, gpointer) {
  for (;;) {
    int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return G_SOURCE_CONTINUE;
    }
    g_unix_fd_add(fd, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), OnConnectionData, new Incoming);
  }
}

void Listen(const std::string& path) {
  sockaddr_un address;
  if (!SocketAddress(path, &address)) return;
  // The lock is ours: a socket file there is a crashed holder's.
  unlink(path.c_str());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0) {
    close(fd);
    return;
  }
  g_unix_fd_add(fd, G_IO_IN, OnConnection, nullptr);
}

// Says hello to the holder. The holder may be starting still (it holds the lock a moment before
// it listens), so a refused connection is tried again for a short while; the answer is never
// awaited.
void AskHolder(const std::string& path) {
  sockaddr_un address;
  if (!SocketAddress(path, &address)) return;
  const char* startup = std::getenv("DESKTOP_STARTUP_ID");
  std::string message = std::string(kHello) + (startup ? startup : "") + "\n";
  if (message.size() > kMaxMessage) message = std::string(kHello) + "\n";
  for (int attempt = 0; attempt < 10; ++attempt) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      // A few hundred bytes into an empty socket buffer: written at once or not at all.
      ssize_t written = send(fd, message.data(), message.size(), MSG_NOSIGNAL);
      (void)written;
      close(fd);
      return;
    }
    close(fd);
    if (errno != ECONNREFUSED && errno != ENOENT && errno != EAGAIN) return;
    struct timespec pause = {0, 50 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}

// The X server's time of the start-up notification id ("..._TIME<n>"), 0 when it has none.
guint32 StartupTime(const std::string& id) {
  size_t at = id.rfind("_TIME");
  if (at == std::string::npos) return 0;
  return guint32(std::strtoul(id.c_str() + at + 5, nullptr, 10));
}

}  // namespace

bool ClaimOnlyCopy() {
  std::string folder = PrivateFolder();
  if (folder.empty()) return true;
  std::string base = folder + "/" + gtk::kProgramName + "-" + DisplayTag();
  int fd = open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return true;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    // Kept open for the life of the process, never inherited by a program it starts (the
    // default browser), which would otherwise hold the lock after it.
    g_lock = fd;
    Listen(base + ".socket");
    return true;
  }
  bool held = errno == EWOULDBLOCK;
  close(fd);
  if (!held) return true;
  AskHolder(base + ".socket");
  return false;
}

void OnAnotherStart(std::function<void()> handler) { g_onAnotherStart = std::move(handler); }

void BringToFront(Window& window) {
  core::ShowForFront(window);
  GtkWidget* widget = gtk::WidgetOf(&window);
  if (!widget) return;
  GtkWindow* top = GTK_WINDOW(gtk_widget_get_toplevel(widget));
  GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(top));
  // The start the player just made is the newest thing the player did, which the window manager
  // weighs against the focused window's last input: its start-up time when the desktop gave one,
  // else now. GTK on its own would give this program's last input, which may be long past.
  guint32 time = StartupTime(g_startupId);
  if (!g_startupId.empty()) gtk_window_set_startup_id(top, g_startupId.c_str());
  if (time == 0 && gdkWindow && GDK_IS_X11_WINDOW(gdkWindow)) time = gdk_x11_get_server_time(gdkWindow);
  gtk_window_present_with_time(top, time);
}

}  // namespace plat

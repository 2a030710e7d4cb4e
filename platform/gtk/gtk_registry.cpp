// GTK backend: the key store as a small text file. Each change rewrites the whole file into a
// temporary one beside it and renames it over the old, so a crash leaves either the old or the
// new contents, never a mix. A file that cannot be read is kept aside once before it is first
// replaced, so nothing it held is silently lost. Two copies of the program may change the store
// at once: each change reads, changes and replaces the file under an advisory lock on a lock
// file beside it, so neither drops what the other wrote; a change that changes nothing leaves
// the file alone. The lock is waited for a second at most: a copy that holds it longer (stopped
// in a debugger, hung on a dead network folder) costs the others a failed write, never a frozen
// window. The folder is used only while it is the user's own (made by the user, writable by no
// one else); another user's folder reads as no settings and takes no write.
//
// Format, one entry per line:
//   velmora-settings 1
//   key <path>
//   value <type> <hex bytes> <name>
// A value belongs to the key line above it. Stands on POSIX files and GLib's user folders.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include <glib.h>

#include "brand_config.h"
#include "platform/gtk/own_files.h"
#include "platform/gtk/settings_file.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace plat {
namespace gtk {

void (*g_settingsBeforeReplace)() = nullptr;

std::string SettingsFilePath() {
  // Read the environment each time: tests point XDG_CONFIG_HOME elsewhere between cases.
  const char* config = g_getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config && *config == '/') base = config;
  else base = std::string(g_get_home_dir()) + "/.config";
  return base + "/" + brand::kIdUtf8 + "/settings";
}

namespace {

// The file's first line: the brand's id and the format's version ("velmora-settings 1").
const std::string kHeader = std::string(brand::kIdUtf8) + "-settings 1";

struct Value {
  uint32_t type = 0;
  std::vector<uint8_t> data;
  std::string name;  // as written, for the file; the map key is folded
};
struct Key {
  std::string path;  // as first created
  std::map<std::string, Value> values;
};
// Keys and value names compare without regard to ASCII case, as in the registry.
using Store = std::map<std::string, Key>;

std::string Fold(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

enum class Load { kMissing, kGood, kCorrupt };

Load ParseStoreText(std::istream& in, Store* store) {
  std::string line;
  if (!std::getline(in, line) || line != kHeader) return Load::kCorrupt;
  Key* current = nullptr;
  while (std::getline(in, line)) {
    if (line.compare(0, 4, "key ") == 0) {
      std::string path = line.substr(4);
      Key& key = (*store)[Fold(path)];
      if (key.path.empty()) key.path = path;
      current = &key;
    } else if (line.compare(0, 6, "value ") == 0 && current) {
      std::istringstream fields(line.substr(6));
      Value value;
      std::string hex;
      if (!(fields >> value.type >> hex)) return Load::kCorrupt;
      if (hex == "-") hex.clear();
      if (hex.size() % 2) return Load::kCorrupt;
      for (size_t i = 0; i < hex.size(); i += 2) {
        char* end = nullptr;
        std::string pair = hex.substr(i, 2);
        long byte = std::strtol(pair.c_str(), &end, 16);
        if (*end) return Load::kCorrupt;
        value.data.push_back(uint8_t(byte));
      }
      if (fields.get() != ' ') return Load::kCorrupt;
      std::getline(fields, value.name);
      current->values[Fold(value.name)] = value;
    } else if (!line.empty()) {
      return Load::kCorrupt;
    }
  }
  return Load::kGood;
}

std::string SettingsFolder() {
  std::string path = SettingsFilePath();
  return path.substr(0, path.rfind('/'));
}

Load ParseStore(Store* store) {
  if (!IsOwnFolder(SettingsFolder())) return Load::kMissing;
  std::ifstream in(SettingsFilePath(), std::ios::binary);
  if (!in) return access(SettingsFilePath().c_str(), F_OK) == 0 ? Load::kCorrupt : Load::kMissing;
  return ParseStoreText(in, store);
}

std::string FormatStore(const Store& store) {
  std::ostringstream text;
  text << kHeader << "\n";
  static const char kHex[] = "0123456789abcdef";
  for (const auto& entry : store) {
    text << "key " << entry.second.path << "\n";
    for (const auto& v : entry.second.values) {
      std::string hex;
      for (uint8_t b : v.second.data) {
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
      }
      text << "value " << v.second.type << " " << (hex.empty() ? "-" : hex) << " " << v.second.name << "\n";
    }
  }
  return text.str();
}

// A file that cannot be read whole reads as an empty store.
Load ReadStore(Store* store) {
  store->clear();
  Load loaded = ParseStore(store);
  if (loaded == Load::kCorrupt) store->clear();
  return loaded;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

// Keeps what the unreadable file holds under the first free name settings.unreadable[.<n>]. The
// copy is a new file made by this call: a name already taken, by a file or by a link to one or to
// nowhere, is skipped, never written through.
bool KeepAside(const std::string& path) {
  std::string text;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
  }
  int fd = -1;
  std::string aside;
  for (int n = 0; fd < 0 && n < 100; ++n) {
    aside = path + ".unreadable" + (n ? "." + std::to_string(n) : "");
    fd = open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = WriteAll(fd, text.data(), text.size()) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok) unlink(aside.c_str());
  return ok;
}

bool WriteStore(const Store& store, Load loaded) {
  std::string path = SettingsFilePath();
  std::string folder = path.substr(0, path.rfind('/'));
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0 || !IsOwnFolder(folder)) return false;
  // Whatever the unreadable file held stays beside the new one.
  if (loaded == Load::kCorrupt && !KeepAside(path)) return false;
  std::string data = FormatStore(store);
  // Only a file this call makes itself is written: whatever already has the name (a link
  // someone planted, a leftover of a process that had the same id) is neither followed nor
  // replaced, and another name is taken.
  std::string temp;
  int fd = -1;
  for (int n = 0; fd < 0 && n < 100; ++n) {
    temp = path + ".new." + std::to_string(getpid()) + (n ? "." + std::to_string(n) : "");
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data.data(), data.size()) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  if (g_settingsBeforeReplace) g_settingsBeforeReplace();
  if (rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

// Holds the advisory lock that every read-modify-write of the store takes, on a lock file in the
// settings folder (the settings file itself is replaced by each write, so it cannot carry the
// lock). Made with the folder when missing; never through a link.
//
// The wait is bounded, and a process whose wait has once run out tries the lock only once more
// on each later change until it wins it again: the launcher's installation makes several changes
// in a row, and the hand-off and the exit wait for it on the GUI thread, so a held lock costs
// that thread a second at most, not a second per change.
std::atomic<bool> g_lockWaitRanOut{false};
const gint64 kLockWait = G_USEC_PER_SEC;

// Takes the lock on `fd` within `wait` microseconds. The waiting itself is flock's own, in a
// thread of its own, so that the kernel hands the lock over as soon as it is free (a loop that
// tries now and then can miss every short gap between another copy's changes); a wait that runs
// out leaves that thread to let go of the lock once it gets it.
bool LockWithin(int fd, gint64 wait) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  if ((errno != EWOULDBLOCK && errno != EINTR) || wait <= 0) return false;
  struct Waiting {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false, locked = false, abandoned = false;
  };
  // The same open file, so the lock the thread takes is this descriptor's.
  int same = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (same < 0) return false;
  auto waiting = std::make_shared<Waiting>();
  std::thread([waiting, same] {
    int locked;
    do locked = flock(same, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    std::lock_guard<std::mutex> hold(waiting->mutex);
    waiting->finished = true;
    waiting->locked = locked == 0;
    if (waiting->abandoned && waiting->locked) flock(same, LOCK_UN);
    close(same);
    waiting->done.notify_one();
  }).detach();
  std::unique_lock<std::mutex> hold(waiting->mutex);
  if (waiting->done.wait_for(hold, std::chrono::microseconds(wait), [&] { return waiting->finished; }))
    return waiting->locked;
  waiting->abandoned = true;
  return false;
}

class StoreLock {
 public:
  StoreLock() {
    std::string path = SettingsFilePath();
    std::string folder = path.substr(0, path.rfind('/'));
    m_path = path + ".lock";
    const gint64 deadline = g_get_monotonic_time() + (g_lockWaitRanOut ? 0 : kLockWait);
    // The lock file goes with the store when its last value does (RemoveStore): a lock won on a
    // file no longer under its name locks nothing, and is taken again on the new one.
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (g_mkdir_with_parents(folder.c_str(), 0700) != 0 || !IsOwnFolder(folder)) return;
      m_fd = open(m_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (m_fd < 0) return;
      const gint64 left = deadline - g_get_monotonic_time();
      const int locked = LockWithin(m_fd, left) ? 0 : -1;
      if (locked != 0 && left > 0 && g_get_monotonic_time() >= deadline) g_lockWaitRanOut = true;
      if (locked == 0) g_lockWaitRanOut = false;
      struct stat held, named;
      if (locked == 0 && fstat(m_fd, &held) == 0 && stat(m_path.c_str(), &named) == 0 &&
          held.st_dev == named.st_dev && held.st_ino == named.st_ino)
        return;
      close(m_fd);
      m_fd = -1;
      if (locked != 0) return;
    }
  }
  ~StoreLock() {
    if (m_fd >= 0) close(m_fd);  // closing the last descriptor releases the lock
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;
  bool held() const { return m_fd >= 0; }
  const std::string& path() const { return m_path; }

 private:
  int m_fd = -1;
  std::string m_path;
};

bool HoldsValues(const Store& store) {
  for (const auto& entry : store)
    if (!entry.second.values.empty()) return true;
  return false;
}

}  // namespace

bool RemoveSettingsWithoutValues() {
  StoreLock lock;
  if (!lock.held()) return false;
  Store store;
  // An unreadable file may hold what the player would miss: it stays.
  if (ReadStore(&store) == Load::kCorrupt || HoldsValues(store)) return false;
  std::string path = SettingsFilePath();
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return false;
  // The lock goes while held; whoever waits on it meanwhile finds it gone and takes a new one.
  unlink(lock.path().c_str());
  rmdir(path.substr(0, path.rfind('/')).c_str());
  return true;
}

namespace {

}  // namespace

bool NormaliseSettingsText(const std::string& text, std::string* normalised) {
  std::istringstream in(text);
  Store store;
  if (ParseStoreText(in, &store) != Load::kGood) return false;
  *normalised = FormatStore(store);
  return true;
}

namespace {

// Open handles name the key they were opened on.
std::map<RegKey, std::string>& Handles() {
  static std::map<RegKey, std::string> handles;
  return handles;
}

RegKey NewHandle(const std::string& folded) {
  static RegKey next = 1;
  Handles()[next] = folded;
  return next++;
}

bool ValidText(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

}  // namespace
}  // namespace gtk

bool RegOpen(const std::u16string& path, RegKey* key) {
  gtk::Store store;
  gtk::ReadStore(&store);
  std::string folded = gtk::Fold(ToUtf8(path));
  if (!store.count(folded)) return false;
  *key = gtk::NewHandle(folded);
  return true;
}

bool RegCreate(const std::u16string& path, RegKey* key) {
  std::string text = ToUtf8(path);
  if (text.empty() || !gtk::ValidText(text)) return false;
  // The key and every parent, each as its path would be written.
  std::vector<std::string> prefixes;
  for (size_t at = 0;; ++at) {
    at = text.find('\\', at);
    prefixes.push_back(at == std::string::npos ? text : text.substr(0, at));
    if (at == std::string::npos) break;
  }
  auto missing = [&](const gtk::Store& store) {
    for (const std::string& prefix : prefixes)
      if (!store.count(gtk::Fold(prefix))) return true;
    return false;
  };
  const std::string folded = gtk::Fold(text);
  gtk::Store store;
  gtk::ReadStore(&store);
  if (missing(store)) {
    // An existing key needs no lock: a read-only folder still opens it.
    gtk::StoreLock lock;
    if (!lock.held()) return false;
    gtk::Load loaded = gtk::ReadStore(&store);
    if (missing(store)) {
      for (const std::string& prefix : prefixes) {
        gtk::Key& entry = store[gtk::Fold(prefix)];
        if (entry.path.empty()) entry.path = prefix;
      }
      if (!gtk::WriteStore(store, loaded)) return false;
    }
  }
  *key = gtk::NewHandle(folded);
  return true;
}

bool RegQuery(RegKey key, const std::u16string& name, void* data, uint32_t* size) {
  auto handle = gtk::Handles().find(key);
  if (handle == gtk::Handles().end()) return false;
  gtk::Store store;
  gtk::ReadStore(&store);
  auto entry = store.find(handle->second);
  if (entry == store.end()) return false;
  auto value = entry->second.values.find(gtk::Fold(ToUtf8(name)));
  if (value == entry->second.values.end() || value->second.data.size() > *size) return false;
  if (!value->second.data.empty()) std::memcpy(data, value->second.data.data(), value->second.data.size());
  *size = uint32_t(value->second.data.size());
  return true;
}

bool RegSet(RegKey key, const std::u16string& name, RegType type, const void* data, uint32_t size) {
  auto handle = gtk::Handles().find(key);
  std::string text = ToUtf8(name);
  if (handle == gtk::Handles().end() || !gtk::ValidText(text)) return false;
  gtk::Value wanted;
  wanted.type = type;
  wanted.name = text;
  const auto* bytes = static_cast<const uint8_t*>(data);
  wanted.data.assign(bytes, bytes + size);
  const std::string folded = gtk::Fold(text);
  auto unchanged = [&](const gtk::Store& store) {
    auto entry = store.find(handle->second);
    if (entry == store.end()) return false;
    auto old = entry->second.values.find(folded);
    return old != entry->second.values.end() && old->second.type == wanted.type &&
           old->second.name == wanted.name && old->second.data == wanted.data;
  };
  gtk::Store store;
  gtk::ReadStore(&store);
  // Each start writes the same values again; they cost no write, and no lock.
  if (unchanged(store)) return true;
  gtk::StoreLock lock;
  if (!lock.held()) return false;
  gtk::Load loaded = gtk::ReadStore(&store);
  if (unchanged(store)) return true;
  auto entry = store.find(handle->second);
  if (entry == store.end()) return false;  // deleted by another copy of the program meanwhile
  entry->second.values[folded] = wanted;
  return gtk::WriteStore(store, loaded);
}

bool RegDeleteSubKey(RegKey key, const std::u16string& name) {
  auto handle = gtk::Handles().find(key);
  if (handle == gtk::Handles().end()) return false;
  gtk::StoreLock lock;
  if (!lock.held()) return false;
  gtk::Store store;
  gtk::Load loaded = gtk::ReadStore(&store);
  std::string path = handle->second + "\\" + gtk::Fold(ToUtf8(name));
  if (!store.count(path)) return false;
  for (const auto& entry : store)
    if (entry.first.compare(0, path.size() + 1, path + "\\") == 0) return false;
  store.erase(path);
  return gtk::WriteStore(store, loaded);
}

void RegClose(RegKey key) { gtk::Handles().erase(key); }

}  // namespace plat

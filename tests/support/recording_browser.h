// The default web browser of a test process: a recording handler that GIO finds as the default for
// http and https, so an address opened by the program goes through the desktop's own lookup and
// launch, as on a player's desktop. GLib reads its folders once per process, so the handler is
// registered in main, before anything asks; each RecordingBrowser then names the file the calls
// of its test go to.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <glib.h>

#include "support/scoped_env.h"

// The variable the handler reads for the file it appends to; unset, calls go nowhere.
constexpr char kRecordingBrowserLog[] = "VELMORA_TEST_OPENED";

// Makes the handler (a .desktop entry and its script in a new folder) and puts the folder first
// among the system's data folders; returns the folder, which the caller removes at the end.
inline std::string RegisterRecordingBrowser() {
  char pattern[] = "/tmp/velmora-handler-XXXXXX";
  if (!mkdtemp(pattern)) return "";
  const std::string folder = pattern, apps = folder + "/applications", script = folder + "/record";
  mkdir(apps.c_str(), 0700);
  {
    // One line per call: the address when it came as the one argument, else the count and all.
    std::ofstream out(script);
    out << "#!/bin/sh\n[ -n \"$" << kRecordingBrowserLog << "\" ] || exit 0\n"
        << "if [ $# = 1 ]; then printf '%s\\n' \"$1\"; else printf '(%s arguments) %s\\n' \"$#\" \"$*\"; fi >> \"$"
        << kRecordingBrowserLog << "\"\n";
  }
  chmod(script.c_str(), 0755);
  {
    std::ofstream out(apps + "/velmora-test-browser.desktop");
    out << "[Desktop Entry]\nType=Application\nName=Recording browser\nExec=" << script
        << " %u\nNoDisplay=true\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n";
  }
  {
    std::ofstream out(apps + "/mimeapps.list");
    out << "[Default Applications]\nx-scheme-handler/http=velmora-test-browser.desktop\n"
        << "x-scheme-handler/https=velmora-test-browser.desktop\n";
  }
  const char* dirs = getenv("XDG_DATA_DIRS");
  setenv("XDG_DATA_DIRS", (folder + ":" + (dirs && *dirs ? dirs : "/usr/local/share/:/usr/share/")).c_str(), 1);
  return folder;
}

// The calls the handler records while one lives, one line each.
class RecordingBrowser {
 public:
  RecordingBrowser() {
    char pattern[] = "/tmp/velmora-browser-XXXXXX";
    if (mkdtemp(pattern)) m_dir = pattern;
    m_log = std::make_unique<ScopedEnv>(kRecordingBrowserLog, m_dir + "/opened");
  }
  ~RecordingBrowser() {
    m_log.reset();
    unlink((m_dir + "/opened").c_str());
    rmdir(m_dir.c_str());
  }
  RecordingBrowser(const RecordingBrowser&) = delete;
  RecordingBrowser& operator=(const RecordingBrowser&) = delete;

  const std::string& Folder() const { return m_dir; }
  std::vector<std::string> Opened() const {
    std::ifstream in(m_dir + "/opened");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  std::string m_dir;
  std::unique_ptr<ScopedEnv> m_log;
};

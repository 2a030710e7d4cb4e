#include "support/loopback_server.h"

#ifdef _WIN32
#include <winsock2.h>
#include <windows.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <thread>
#endif

#include <functional>
#include <set>

namespace {

#ifdef _WIN32
using Socket = SOCKET;
const Socket kNoSocket = INVALID_SOCKET;
void CloseSocket(Socket s) { closesocket(s); }
void Wake(Socket s) { shutdown(s, SD_BOTH); }
using SockLen = int;

// The toolchain's thread model has no std::mutex or std::thread: the kernel's own.
class Lock {
 public:
  Lock() { InitializeCriticalSection(&m_section); }
  ~Lock() { DeleteCriticalSection(&m_section); }
  void lock() { EnterCriticalSection(&m_section); }
  void unlock() { LeaveCriticalSection(&m_section); }

 private:
  CRITICAL_SECTION m_section;
};

class Thread {
 public:
  explicit Thread(std::function<void()> body) {
    m_handle = CreateThread(nullptr, 0, Run, new std::function<void()>(std::move(body)), 0, nullptr);
  }
  void join() {
    WaitForSingleObject(m_handle, INFINITE);
    CloseHandle(m_handle);
  }

 private:
  static DWORD WINAPI Run(void* body) {
    std::unique_ptr<std::function<void()>> run(static_cast<std::function<void()>*>(body));
    (*run)();
    return 0;
  }
  HANDLE m_handle;
};
#else
using Socket = int;
const Socket kNoSocket = -1;
void CloseSocket(Socket s) { close(s); }
// Shutting a socket down wakes a thread blocked on it; closing alone does not on Linux.
void Wake(Socket s) { shutdown(s, SHUT_RDWR); }
using SockLen = socklen_t;
using Lock = std::mutex;
using Thread = std::thread;
#endif

class Guard {
 public:
  explicit Guard(Lock& lock) : m_lock(lock) { m_lock.lock(); }
  ~Guard() { m_lock.unlock(); }

 private:
  Lock& m_lock;
};

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

}  // namespace

struct LoopbackServer::State {
  std::map<std::string, std::string> pages;
  std::map<std::string, std::string> redirects;
  std::map<std::string, std::string> raw;
  Socket listener = kNoSocket;
  mutable Lock lock;
  std::vector<Request> log;
  std::set<Socket> open;        // connections being served
  std::vector<Thread> threads;  // one a connection, joined at the end
  bool stopping = false;
  std::unique_ptr<Thread> acceptor;
};

std::string LoopbackServer::Request::Header(const std::string& name, bool* found) const {
  for (const auto& h : headers)
    if (Lower(h.first) == Lower(name)) {
      if (found) *found = true;
      return h.second;
    }
  if (found) *found = false;
  return "";
}

LoopbackServer::LoopbackServer(std::map<std::string, std::string> pages, unsigned short port) : m_state(new State) {
  m_state->pages = std::move(pages);
#ifdef _WIN32
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
#endif
  Socket listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener == kNoSocket) return;
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
#ifndef _WIN32
  // A fixed port is often one a test before this one served on, its closed connections still
  // waiting out their time; on Windows the same option would let two servers share the port.
  int reuse = 1;
  if (port != 0) setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
#endif
  SockLen size = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 16) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    CloseSocket(listener);
    return;
  }
  m_state->listener = listener;
  m_port = ntohs(address.sin_port);
  m_state->acceptor.reset(new Thread([this] {
    for (;;) {
      Socket client = accept(m_state->listener, nullptr, nullptr);
      if (client == kNoSocket) return;
      Guard guard(m_state->lock);
      if (m_state->stopping) {
        CloseSocket(client);
        return;
      }
      m_state->open.insert(client);
      m_state->threads.emplace_back([this, client] { Serve(static_cast<long long>(client)); });
    }
  }));
}

LoopbackServer::~LoopbackServer() {
  if (m_state->acceptor) {
    {
      Guard guard(m_state->lock);
      m_state->stopping = true;
      // A connection the engine opened ahead and never used would keep its thread waiting.
      for (Socket s : m_state->open) Wake(s);
    }
    Wake(m_state->listener);
    CloseSocket(m_state->listener);
    m_state->acceptor->join();
    for (Thread& t : m_state->threads) t.join();
  }
#ifdef _WIN32
  WSACleanup();
#endif
}

void LoopbackServer::AddRedirect(const std::string& from, const std::string& to) { m_state->redirects[from] = to; }

void LoopbackServer::AddRawAnswer(const std::string& path, const std::string& bytes) { m_state->raw[path] = bytes; }

void LoopbackServer::Serve(long long handle) {
  Socket client = static_cast<Socket>(handle);
  std::string request;
  char buffer[1024];
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    int n = int(recv(client, buffer, sizeof buffer, 0));
    if (n <= 0) break;
    request.append(buffer, size_t(n));
  }
  Request parsed;
  size_t lineEnd = request.find("\r\n");
  std::string first = request.substr(0, lineEnd);
  size_t sp1 = first.find(' ');
  size_t sp2 = sp1 == std::string::npos ? std::string::npos : first.find(' ', sp1 + 1);
  if (sp2 != std::string::npos) {
    parsed.method = first.substr(0, sp1);
    parsed.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t at = lineEnd + 2;
    for (;;) {
      size_t end = request.find("\r\n", at);
      if (end == std::string::npos || end == at) break;
      std::string line = request.substr(at, end - at);
      size_t colon = line.find(':');
      if (colon != std::string::npos) {
        size_t value = line.find_first_not_of(" \t", colon + 1);
        parsed.headers.emplace_back(line.substr(0, colon), value == std::string::npos ? "" : line.substr(value));
      }
      at = end + 2;
    }
    {
      Guard guard(m_state->lock);
      m_state->log.push_back(parsed);
    }
    std::string answer = Answer(*m_state, parsed.target.substr(0, parsed.target.find('?')));
    if (!answer.empty()) send(client, answer.data(), int(answer.size()), 0);
  }
  Guard guard(m_state->lock);
  m_state->open.erase(client);
  CloseSocket(client);
}

std::string LoopbackServer::Answer(const State& state, const std::string& path) {
  auto raw = state.raw.find(path);
  if (raw != state.raw.end()) return raw->second;
  auto redirect = state.redirects.find(path);
  if (redirect != state.redirects.end())
    return "HTTP/1.1 302 Found\r\nLocation: " + redirect->second + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  auto page = state.pages.find(path);
  std::string body = page != state.pages.end()
                         ? page->second
                         : "<!doctype html><html><body style='background:#00ff00'>" + path + "</body></html>";
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
         "Connection: close\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::vector<LoopbackServer::Request> LoopbackServer::Requests() const {
  Guard guard(m_state->lock);
  return m_state->log;
}

std::vector<std::string> LoopbackServer::Targets() const {
  std::vector<std::string> targets;
  for (const Request& r : Requests()) targets.push_back(r.target);
  return targets;
}

int LoopbackServer::Count(const std::string& target) const {
  int n = 0;
  for (const std::string& t : Targets()) n += t == target;
  return n;
}

bool LoopbackServer::Saw(const std::string& part) const {
  Request ignored;
  return Find(part, &ignored);
}

bool LoopbackServer::Find(const std::string& part, Request* request) const {
  for (const Request& r : Requests())
    if (r.target.find(part) != std::string::npos) {
      *request = r;
      return true;
    }
  return false;
}

std::string LoopbackServer::LogText() const {
  std::string all;
  for (const std::string& t : Targets()) all += t + " ";
  return all;
}

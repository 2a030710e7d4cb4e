// A small HTTP server on a loopback port of its own, for the web view tests of every backend
// (POSIX sockets on Linux, Winsock under Wine). Each connection gets its own thread, reads one
// request, logs its target and headers, and answers with a page of the table, a redirect, or a
// green page naming the path.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class LoopbackServer {
 public:
  struct Request {
    std::string method;
    std::string target;  // path and query as sent
    std::vector<std::pair<std::string, std::string>> headers;  // in order, names as sent

    // The value of the first header of that name (ASCII case ignored), or "" with `found` false.
    std::string Header(const std::string& name, bool* found = nullptr) const;
  };

  // `pages`: path (without query) to the body served for it. On `port` when one is given (the
  // portal's, for pages that must count as the publisher's), else on one the system gives.
  explicit LoopbackServer(std::map<std::string, std::string> pages = {}, unsigned short port = 0);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Answers a request for `from` with a 302 to `to`. Set before the first request.
  void AddRedirect(const std::string& from, const std::string& to);
  // Answers a request for `path` with exactly these bytes, status line and headers included;
  // empty bytes close the connection without an answer. Set before the first request.
  void AddRawAnswer(const std::string& path, const std::string& bytes);

  bool Listening() const { return m_port != 0; }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port); }

  std::vector<Request> Requests() const;
  std::vector<std::string> Targets() const;
  // How many requests had exactly this target.
  int Count(const std::string& target) const;
  // Whether any request's target holds `part`.
  bool Saw(const std::string& part) const;
  // The first request whose target holds `part`; false when there was none.
  bool Find(const std::string& part, Request* request) const;
  // The targets, one after another, for failure messages.
  std::string LogText() const;

 private:
  struct State;
  void Serve(long long client);
  static std::string Answer(const State& state, const std::string& path);

  std::unique_ptr<State> m_state;
  unsigned short m_port = 0;
};

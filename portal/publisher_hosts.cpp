#include "portal/publisher_hosts.h"

#include "portal/portal_links.h"

#ifndef VELMORA_GAME_HOSTS
#error "the build must define VELMORA_GAME_HOSTS"
#endif
#ifndef VELMORA_PAGE_HOSTS
#error "the build must define VELMORA_PAGE_HOSTS"
#endif

namespace {

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; }

bool IsHostChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'_';
}

bool IsIpLiteral(const std::u16string& host) {
  if (!host.empty() && host.front() == u'[') return true;
  for (char16_t c : host)
    if (!(c >= u'0' && c <= u'9') && c != u'.') return false;
  return !host.empty();
}

bool EndsWith(const std::u16string& text, const std::u16string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool SplitWebAddress(const std::u16string& address, std::u16string* scheme, std::u16string* host) {
  return SplitWebAddress(address, scheme, host, nullptr);
}

bool SplitWebAddress(const std::u16string& address, std::u16string* scheme, std::u16string* host,
                     std::u16string* portOut) {
  size_t colon = address.find(u':');
  if (colon == std::u16string::npos) return false;
  std::u16string s;
  for (size_t i = 0; i < colon; ++i) s += Lower(address[i]);
  if (s != u"http" && s != u"https") return false;
  if (address.compare(colon + 1, 2, u"//") != 0) return false;
  size_t start = colon + 3;
  size_t end = address.find_first_of(u"/?#", start);
  std::u16string authority = address.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
  // Each of these lets one browser or another find a different host than the text shows.
  if (authority.find_first_of(u"@\\%") != std::u16string::npos) return false;
  std::u16string h, port;
  if (!authority.empty() && authority.front() == u'[') {
    size_t close = authority.find(u']');
    if (close == std::u16string::npos) return false;
    h = authority.substr(0, close + 1);
    for (size_t i = 1; i < close; ++i)
      if (!((authority[i] >= u'0' && authority[i] <= u'9') || (Lower(authority[i]) >= u'a' && Lower(authority[i]) <= u'f') ||
            authority[i] == u':' || authority[i] == u'.'))
        return false;
    std::u16string rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != u':') return false;
      port = rest.substr(1);
    }
  } else {
    size_t portAt = authority.find(u':');
    h = authority.substr(0, portAt);
    if (portAt != std::u16string::npos) port = authority.substr(portAt + 1);
  }
  for (char16_t c : port)
    if (c < u'0' || c > u'9') return false;
  if (h.empty()) return false;
  for (char16_t& c : h) c = Lower(c);
  if (h.front() != u'[') {
    for (char16_t c : h)
      if (!IsHostChar(c)) return false;
    // "example.com." is the same host as "example.com".
    if (!h.empty() && h.back() == u'.') h.pop_back();
  }
  if (h.empty()) return false;
  if (scheme) *scheme = s;
  if (host) *host = h;
  if (portOut) {
    size_t digit = port.find_first_not_of(u'0');
    if (digit != std::u16string::npos) *portOut = port.substr(digit);
    else if (!port.empty()) *portOut = u"0";
    else *portOut = s == u"https" ? u"443" : u"80";
  }
  return true;
}

bool IsWebAddress(const std::u16string& address) { return SplitWebAddress(address, nullptr, nullptr); }

std::vector<std::u16string> ParseHostList(const std::u16string& list) {
  std::vector<std::u16string> hosts;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find_first_of(u",;", start);
    if (end == std::u16string::npos) end = list.size();
    std::u16string entry = list.substr(start, end - start);
    size_t first = entry.find_first_not_of(u" \t");
    size_t last = entry.find_last_not_of(u" \t");
    if (first != std::u16string::npos) {
      entry = entry.substr(first, last - first + 1);
      for (char16_t& c : entry) c = Lower(c);
      hosts.push_back(entry);
    }
    start = end + 1;
  }
  return hosts;
}

bool IsListedHost(const std::u16string& host, const std::vector<std::u16string>& hosts) {
  for (const std::u16string& entry : hosts) {
    if (entry.empty()) continue;
    if (entry.front() == u'.') {
      if (host == entry.substr(1) || EndsWith(host, entry)) return true;
    } else if (host == entry) {
      return true;
    }
  }
  return false;
}

namespace {

// The portal's host only with its own scheme and port; any other of the publisher's hosts with
// the portal's scheme, or https for a portal on plain http.
bool OnHosts(const std::u16string& address, const std::u16string& portalBase,
             const std::vector<std::u16string>& gameHosts, const std::vector<std::u16string>* pageHosts) {
  std::u16string scheme, host, port, portalScheme, portalHost, portalPort;
  if (!SplitWebAddress(address, &scheme, &host, &port)) return false;
  if (SplitWebAddress(portalBase, &portalScheme, &portalHost, &portalPort)) {
    if (portalScheme == u"https" && scheme != u"https") return false;
    if (host == portalHost) return scheme == portalScheme && port == portalPort;
    // 1.127.0.0.1 is no part of 127.0.0.1: only names have subdomains.
    if (!IsIpLiteral(portalHost) && EndsWith(host, u"." + portalHost)) return true;
  }
  return IsListedHost(host, gameHosts) || (pageHosts && IsListedHost(host, *pageHosts));
}

}  // namespace

bool IsPublisherAddress(const std::u16string& address, const std::u16string& portalBase,
                        const std::vector<std::u16string>& gameHosts) {
  return OnHosts(address, portalBase, gameHosts, nullptr);
}

bool IsPublisherAddress(const std::u16string& address) {
  static const std::vector<std::u16string> gameHosts = ParseHostList(VELMORA_GAME_HOSTS);
  return IsPublisherAddress(address, PortalBaseAddress(), gameHosts);
}

bool IsPageAddress(const std::u16string& address, const std::u16string& portalBase,
                   const std::vector<std::u16string>& gameHosts, const std::vector<std::u16string>& pageHosts) {
  return OnHosts(address, portalBase, gameHosts, &pageHosts);
}

bool IsPageAddress(const std::u16string& address) {
  static const std::vector<std::u16string> gameHosts = ParseHostList(VELMORA_GAME_HOSTS);
  static const std::vector<std::u16string> pageHosts = ParseHostList(VELMORA_PAGE_HOSTS);
  return IsPageAddress(address, PortalBaseAddress(), gameHosts, pageHosts);
}

std::vector<PageHostRule> PageHostRules(const std::u16string& portalBase, const std::vector<std::u16string>& gameHosts,
                                        const std::vector<std::u16string>& pageHosts) {
  std::vector<PageHostRule> rules;
  std::u16string portalScheme, portalHost, portalPort, others;
  if (SplitWebAddress(portalBase, &portalScheme, &portalHost, &portalPort)) {
    if (portalScheme == u"https") others = u"https";
    rules.push_back({portalScheme, portalHost, false, portalPort});
    if (!IsIpLiteral(portalHost)) rules.push_back({others, portalHost, true, {}});
  }
  for (const std::vector<std::u16string>* list : {&gameHosts, &pageHosts})
    for (const std::u16string& entry : *list) {
      if (entry.empty()) continue;
      bool domain = entry.front() == u'.';
      std::u16string host = domain ? entry.substr(1) : entry;
      if (host.empty()) continue;
      rules.push_back({others, host, false, {}});
      if (domain) rules.push_back({others, host, true, {}});
    }
  return rules;
}

std::vector<PageHostRule> PageHostRules() {
  return PageHostRules(PortalBaseAddress(), ParseHostList(VELMORA_GAME_HOSTS), ParseHostList(VELMORA_PAGE_HOSTS));
}

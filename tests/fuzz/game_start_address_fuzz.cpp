// The game start address comes from a web page, or from any frame in it: any text must give a
// sane answer, and only an address on the publisher's hosts may count as the publisher's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "launcher/game_start_address.h"
#include "platform/shell.h"
#include "portal/publisher_hosts.h"

// The portal's links come with the host rule; judging an address never opens one.
void plat::OpenInDefaultHandler(const std::u16string&) { std::abort(); }

namespace {
void Require(bool condition) {
  if (!condition) std::abort();
}

bool EndsWith(const std::u16string& text, const std::u16string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::u16string Lower(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return text;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string address;
  for (size_t i = 0; i + 1 < size; i += 2) address += char16_t(data[i] | data[i + 1] << 8);
  GameStartAddress parsed = ParseGameStartAddress(address);
  Require(parsed.recognised == IsGameStartAddress(address));
  for (const std::u16string* value : {&parsed.serverId, &parsed.account}) {
    Require(value->size() < kGameStartValueUnits);
    Require(value->find_first_of(u"&#") == std::u16string::npos);  // a value ends at either
    Require(address.find(*value) != std::u16string::npos);  // cut out of the address, never made up
  }
  if (!parsed.recognised) Require(parsed.serverId.empty() && parsed.account.empty());

  // The host as we read it: web schemes only, one plain lower-case ASCII name, taken from the
  // address itself. (Only one final dot goes: "host.." reads "host.", which no rule matches.)
  std::u16string scheme, host;
  const bool web = SplitWebAddress(address, &scheme, &host);
  Require(web == IsWebAddress(address));
  if (web) {
    Require(scheme == u"http" || scheme == u"https");
    Require(!host.empty());
    for (char16_t c : host) Require(c > u' ' && c < 0x7f && !(c >= u'A' && c <= u'Z') && c != u'@' && c != u'\\' && c != u'%');
    Require(Lower(address).find(host) != std::u16string::npos);
  }
  // A portal on a name, and one game host with its subdomains and one without.
  static const std::vector<std::u16string> gameHosts = ParseHostList(u" Play.Example.NET ; .cdn.example.org ");
  if (IsPublisherAddress(address, u"https://portal.example.com", gameHosts)) {
    Require(web && scheme == u"https");  // an https portal takes nothing less
    Require(host == u"portal.example.com" || EndsWith(host, u".portal.example.com") || host == u"play.example.net" ||
            host == u"cdn.example.org" || EndsWith(host, u".cdn.example.org"));
  }
  // A portal on an address has no subdomains, and its own host is its scheme and port only.
  if (IsPublisherAddress(address, u"http://127.0.0.1:18080", {})) {
    std::u16string port;
    Require(SplitWebAddress(address, nullptr, nullptr, &port));
    Require(web && host == u"127.0.0.1" && scheme == u"http" && port == u"18080");
  }
  return 0;
}

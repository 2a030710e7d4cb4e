// Which addresses belong to the publisher: those on the portal's host or one of its subdomains,
// and those on the game hosts the publisher names at build time. A page, or any frame in it,
// may come from anywhere; only these may start the game window, and only these and the page
// hosts named at build time may fill a view. Pure string work.
#pragma once
#include <string>
#include <vector>

// The scheme (lower case) and host (lower case, without a final dot; an IPv6 host keeps its
// brackets) of an http or https address. False for every other scheme, and for an address
// whose host a browser could read differently from us: user information before the host, a
// backslash, a percent sign or a character outside ASCII in the host, a port that is no number.
bool SplitWebAddress(const std::u16string& address, std::u16string* scheme, std::u16string* host);
// The same with the port as a number without leading zeros, the scheme's own (80, 443) when
// the address names none.
bool SplitWebAddress(const std::u16string& address, std::u16string* scheme, std::u16string* host,
                     std::u16string* port);

// An http or https address with a host that SplitWebAddress accepts.
bool IsWebAddress(const std::u16string& address);

// The build-time list: host names separated by commas or semicolons, blanks around them ignored,
// lower-cased. An entry that starts with a dot (".example.com") stands for that host and all
// its subdomains; any other entry for exactly that host.
std::vector<std::u16string> ParseHostList(const std::u16string& list);

// True when the address is http or https (only https for an https portal) and its host is the
// portal's with the portal's scheme and port, a subdomain of the portal's (not for a portal on
// an IP address), or on the game host list.
bool IsPublisherAddress(const std::u16string& address, const std::u16string& portalBase,
                        const std::vector<std::u16string>& gameHosts);
// The same with the portal and the game hosts this program was built for.
bool IsPublisherAddress(const std::u16string& address);

// Whether a host is on a list of ParseHostList's form.
bool IsListedHost(const std::u16string& host, const std::vector<std::u16string>& hosts);

// The pages a view may show as its own: the publisher's, and those on the page hosts the
// publisher names at build time (third-party login pages), with the scheme rule above.
bool IsPageAddress(const std::u16string& address, const std::u16string& portalBase,
                   const std::vector<std::u16string>& gameHosts, const std::vector<std::u16string>& pageHosts);
bool IsPageAddress(const std::u16string& address);

// The same pages as IsPageAddress, as hosts an engine can match an address against before it
// sends the request: every address that IsPageAddress takes is on one of them. Each takes one
// scheme (empty: http or https), the host itself or only its subdomains, and one port (empty:
// any; else as SplitWebAddress gives it).
struct PageHostRule {
  std::u16string scheme;
  std::u16string host;
  bool subdomains = false;
  std::u16string port;
};
std::vector<PageHostRule> PageHostRules(const std::u16string& portalBase, const std::vector<std::u16string>& gameHosts,
                                        const std::vector<std::u16string>& pageHosts);
std::vector<PageHostRule> PageHostRules();

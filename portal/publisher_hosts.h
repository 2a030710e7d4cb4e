// Which addresses belong to the publisher: those on the portal's host or one of its subdomains,
// and those on the game hosts the publisher names at build time. A page, or any frame in it,
// may come from anywhere; only these may start the game window. Pure string work.
#pragma once
#include <string>
#include <vector>

// The scheme (lower case) and host (lower case, without a final dot; an IPv6 host keeps its
// brackets) of an http or https address. False for every other scheme, and for an address
// whose host a browser could read differently from us: user information before the host, a
// backslash, a percent sign or a character outside ASCII in the host, a port that is no number.
bool SplitWebAddress(const std::u16string& address, std::u16string* scheme, std::u16string* host);

// An http or https address with a host that SplitWebAddress accepts.
bool IsWebAddress(const std::u16string& address);

// The build-time list: host names separated by commas or semicolons, blanks around them ignored,
// lower-cased. An entry that starts with a dot (".example.com") stands for that host and all
// its subdomains; any other entry for exactly that host.
std::vector<std::u16string> ParseHostList(const std::u16string& list);

// True when the address is http or https and its host is the portal's, a subdomain of the
// portal's (not for a portal on an IP address), or on the game host list.
bool IsPublisherAddress(const std::u16string& address, const std::u16string& portalBase,
                        const std::vector<std::u16string>& gameHosts);
// The same with the portal and the game hosts this program was built for.
bool IsPublisherAddress(const std::u16string& address);

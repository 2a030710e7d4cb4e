/*
 * Tests that an address is recognised as a game start only when uid, token, sid and isclient all
 * occur in it, and that the server id and account are then taken from it. A table of whole
 * addresses goes through ParseGameStartAddress row by row, and two further tests build long values
 * to check the cut at 99 units. The keys are matched as plain, case-sensitive text rather than as
 * parsed query parameters, which explains the odder rows.
 */
#include "launcher/game_start_address.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace {

struct Case {
  const char* name;
  std::u16string address;
  // When this is false the two values below are still compared, and both must come back empty.
  bool recognised;
  std::u16string serverId;
  std::u16string account;
};

// A value runs from sid= or acc= to the next & or # or to the end, so sid=8/isclient gives
// 8/isclient. sidx=3 satisfies the check for sid but contains no sid=, so the id stays empty;
// isid=5 does contain it and wins over the later sid=6. A uid at the very start counts as not
// found, even with another one further on.
const Case kCases[] = {
    {"blank page", u"about:blank", false, u"", u""},
    {"typical query", u"http://h/url/weiduan.php?gn=qzlt&uid=1&token=2&sid=12&acc=bob&isclient=1", true, u"12", u"bob"},
    {"keys in any order", u"http://h/p?isclient=1&acc=amy&sid=3&token=t&uid=9", true, u"3", u"amy"},
    {"keys in the fragment", u"http://h/p#uid=1&token=2&sid=7&isclient=1", true, u"7", u""},
    {"keys in the path", u"http://h/uid/token/sid=8/isclient", true, u"8/isclient", u""},
    {"upper-case key", u"http://h/p?UID=1&token=2&sid=3&isclient=1", false, u"", u""},
    {"capitalised key", u"http://h/p?uid=1&Token=2&sid=3&isclient=1", false, u"", u""},
    {"starts with a key", u"uid=1&token=2&sid=3&isclient=1&uid=1", false, u"", u""},
    {"missing uid", u"http://h/p?token=2&sid=3&isclient=1", false, u"", u""},
    {"missing token", u"http://h/p?uid=1&sid=3&isclient=1", false, u"", u""},
    {"missing sid", u"http://h/p?uid=1&token=2&isclient=1", false, u"", u""},
    {"missing isclient", u"http://h/p?uid=1&token=2&sid=3", false, u"", u""},
    {"account runs to the end", u"http://h/p?uid=1&token=2&sid=3&isclient=1&acc=bob", true, u"3", u"bob"},
    {"empty server id", u"http://h/p?uid=1&token=2&sid=&acc=bob&isclient=1", true, u"", u"bob"},
    {"sid only in other forms", u"http://h/p?uid=1&token=2&sidx=3&isclient=1", true, u"", u""},
    {"isid before sid", u"http://h/p?uid=1&token=2&isid=5&sid=6&isclient=1", true, u"5", u""},
    {"empty address", u"", false, u"", u""},
    {"a fragment ends the account", u"http://h/p?uid=1&token=2&sid=3&isclient=1&acc=bob#pay", true, u"3", u"bob"},
    {"a fragment ends the server id", u"http://h/p?uid=1&token=2&isclient=1&sid=3#&acc=bob", true, u"3", u"bob"},
    {"a value right before a fragment is empty", u"http://h/p?uid=1&token=2&isclient=1&sid=#x", true, u"", u""},
    {"non-ASCII account", u"http://h/p?uid=1&token=2&sid=3&acc=\u73a9\u5bb6&isclient=1", true, u"3", u"\u73a9\u5bb6"},
};

TEST(GameStartAddress, RecognisesAndTakesLoginValues) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    GameStartAddress parsed = ParseGameStartAddress(c.address);
    EXPECT_EQ(parsed.recognised, c.recognised);
    EXPECT_EQ(plat::ToUtf8(parsed.serverId), plat::ToUtf8(c.serverId));
    EXPECT_EQ(plat::ToUtf8(parsed.account), plat::ToUtf8(c.account));
  }
}

// Values that would not fit the game window's 100-unit fields are cut to 99 units; a value of
// exactly 99 units is kept whole.
TEST(GameStartAddress, CutsLongValuesToTheirFields) {
  const struct {
    size_t length;
    size_t expected;
  } lengths[] = {{98, 98}, {99, 99}, {100, 99}, {500, 99}};
  for (const auto& l : lengths) {
    SCOPED_TRACE(l.length);
    // The two values use different characters, so a mix-up between the fields would show.
    std::u16string server(l.length, u'7');
    std::u16string account(l.length, u'a');
    GameStartAddress parsed =
        ParseGameStartAddress(u"http://h/p?uid=1&token=2&sid=" + server + u"&acc=" + account + u"&isclient=1");
    ASSERT_TRUE(parsed.recognised);
    EXPECT_EQ(parsed.serverId, server.substr(0, l.expected));
    EXPECT_EQ(parsed.account, account.substr(0, l.expected));
  }
}

// A cut never leaves half of a character that needs two UTF-16 units.
TEST(GameStartAddress, CutKeepsSurrogatePairsWhole) {
  // 98 + 2 = 100 units: a plain cut at 99 would keep the first half of the pair, so the result has
  // to drop back to 98.
  std::u16string account(98, u'a');
  account += u"\U0001F409";  // units 99 and 100
  GameStartAddress parsed =
      ParseGameStartAddress(u"http://h/p?uid=1&token=2&sid=1&isclient=1&acc=" + account);
  EXPECT_EQ(parsed.account, std::u16string(98, u'a'));
}

}  // namespace

#include "game/login_text.h"

#include <cstring>

#include "brand_config.h"
#include "platform/text.h"

std::u16string ServerLabelText(const std::u16string& serverId) {
  static const std::u16string kBefore = brand::text::kLabelBefore;
  static const std::u16string kAfter = brand::text::kLabelAfter;
  // What is left of the 99 units for the server id after the format's own three.
  const size_t room = kLabelUnits - 1 - kBefore.size() - kAfter.size();
  return kBefore + plat::CutToUnits(serverId, room + 1) + kAfter;
}

std::u16string QueryValueText(const std::u16string& value) {
  static const char kHex[] = "0123456789ABCDEF";
  static const char kEscaped[] = " \"<>\\^`{|}&#";
  std::u16string text;
  for (unsigned char byte : plat::ToUtf8(value)) {
    // & and # cannot come from the game start address, which ends a value at either; they are
    // escaped all the same, so that no value can ever add a parameter or end the query.
    bool escape = byte < 0x20 || byte >= 0x7F || std::strchr(kEscaped, byte) != nullptr;
    if (!escape) {
      text += char16_t(byte);
      continue;
    }
    text += u'%';
    text += char16_t(kHex[byte >> 4]);
    text += char16_t(kHex[byte & 15]);
  }
  return text;
}

std::u16string TopUpAddress(const std::u16string& payPage, const std::u16string& serverId,
                            const std::u16string& account) {
  const std::u16string server = plat::CutToUnits(serverId, kLoginValueUnits);
  const std::u16string acc = plat::CutToUnits(account, kLoginValueUnits);
  std::u16string address = payPage;
  bool hasQuery = address.find(u'?') != std::u16string::npos;
  for (const std::u16string& parameter : {server.empty() ? u"" : u"server=" + QueryValueText(server),
                                          acc.empty() ? u"" : u"account=" + QueryValueText(acc)}) {
    if (parameter.empty()) continue;
    std::u16string joined = address + (hasQuery ? u"&" : u"?") + parameter;
    if (joined.size() > kTopUpUnits - 1) continue;
    address = joined;
    hasQuery = true;
  }
  // Only a top-up page given by someone else than the build can reach this.
  return plat::CutToUnits(address, kTopUpUnits);
}

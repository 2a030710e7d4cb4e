#include "game/login_text.h"

#include "platform/text.h"

std::u16string ServerLabelText(const std::u16string& serverId) {
  static const std::u16string kBefore = u"双线";
  static const std::u16string kAfter = u"区";
  // What is left of the 99 units for the server id after the format's own three.
  const size_t room = kLabelUnits - 1 - kBefore.size() - kAfter.size();
  return kBefore + plat::CutToUnits(serverId, room + 1) + kAfter;
}

std::u16string TopUpAddress(const std::u16string& payPage, const std::u16string& serverId,
                            const std::u16string& account) {
  const std::u16string server = plat::CutToUnits(serverId, kLoginValueUnits);
  const std::u16string acc = plat::CutToUnits(account, kLoginValueUnits);
  std::u16string address = payPage;
  if (!server.empty() || !acc.empty()) {
    address += address.find(u'?') != std::u16string::npos ? u"&" : u"?";
    if (!server.empty()) {
      address += u"server=" + server;
      if (!acc.empty()) address += u"&";
    }
    if (!acc.empty()) address += u"account=" + acc;
  }
  // Only a top-up page given by someone else than the build can reach this.
  return plat::CutToUnits(address, kTopUpUnits);
}

// Navigate's headers argument on every real backend: two header lines as the automation method
// takes them, and what the loopback server must have received for them.
#pragma once
#include <gtest/gtest.h>

#include "platform/automation.h"
#include "support/loopback_server.h"

inline plat::Variant TwoHeaderLines() {
  plat::Variant headers;
  headers.type = plat::VarType::kString;
  headers.text = u"X-Velmora-One: first value\r\nX-Velmora-Two:2\r\n";
  return headers;
}

// Checks the request whose target holds `target` for the two lines.
inline void ExpectTwoHeaderLines(const LoopbackServer& server, const std::string& target) {
  LoopbackServer::Request request;
  ASSERT_TRUE(server.Find(target, &request)) << server.LogText();
  bool found = false;
  EXPECT_EQ(request.Header("X-Velmora-One", &found), "first value");
  EXPECT_TRUE(found) << "X-Velmora-One";
  EXPECT_EQ(request.Header("X-Velmora-Two", &found), "2");
  EXPECT_TRUE(found) << "X-Velmora-Two";
}

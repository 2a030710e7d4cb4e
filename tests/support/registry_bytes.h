// A string value's bytes as the registry stores them: UTF-16 little-endian with its terminator.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

inline std::vector<uint8_t> Utf16WithTerminator(const std::u16string& text) {
  std::vector<uint8_t> bytes;
  for (char16_t unit : text) {
    bytes.push_back(uint8_t(unit & 0xFF));
    bytes.push_back(uint8_t(unit >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

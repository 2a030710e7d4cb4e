#include "platform/gtk/desktop_entry.h"

namespace plat {
namespace gtk {

std::string EntryText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else if (c == ' ' && i == 0) out += "\\s";
    else out += c;
  }
  return out;
}

std::string ExecArgument(const std::string& argument) {
  // Control characters too: the key file drops a form feed at the start of a value, which only
  // the quotes keep.
  bool quote = argument.empty() || argument.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos;
  for (unsigned char c : argument) quote = quote || c < 0x20 || c == 0x7f;
  std::string out = quote ? "\"" : "";
  for (char c : argument) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    out += c;
    if (c == '%') out += '%';
  }
  if (quote) out += '"';
  return out;
}

std::string ExecProgram(const std::string& parsed) {
  std::string out;
  for (size_t i = 0; i < parsed.size(); ++i) {
    out += parsed[i];
    if (parsed[i] == '%' && i + 1 < parsed.size() && parsed[i + 1] == '%') ++i;
  }
  return out;
}

}  // namespace gtk
}  // namespace plat

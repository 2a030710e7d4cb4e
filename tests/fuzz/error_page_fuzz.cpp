// The error page names the address that failed, which a web page chose: whatever it holds, the
// page is the program's template with the problem's line and the retry link to exactly that
// address (less its fragment), and nothing of the address reads as markup.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "browser/error_page.h"
#include "platform/graphics.h"
#include "platform/text.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

const std::string& Template() {
  static const std::string page = [] {
    std::ifstream in(VELMORA_ERROR_PAGE, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }();
  return page;
}

// Text that an HTML parser reads as text only, inside an element or a quoted attribute: no
// markup character, and every & starts one of the entities the page uses.
std::string Unescape(const std::string& html) {
  static const struct {
    const char* entity;
    char c;
  } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
  std::string out;
  for (size_t at = 0; at < html.size();) {
    Require(html[at] != '<' && html[at] != '>' && html[at] != '"' && html[at] != '\'');
    if (html[at] != '&') {
      out += html[at++];
      continue;
    }
    bool known = false;
    for (const auto& e : kEntities) {
      const std::string entity = e.entity;
      if (html.compare(at, entity.size(), entity) == 0) {
        out += e.c;
        at += entity.size();
        known = true;
        break;
      }
    }
    Require(known);
  }
  return out;
}

}  // namespace

namespace plat {

bool FindHtmlResource(uint16_t, const void** bytes, size_t* size) {
  *bytes = Template().data();
  *size = Template().size();
  return !Template().empty();
}

}  // namespace plat

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const PageProblem problem = PageProblem(data[0] % (int(PageProblem::kCrashes) + 1));
  const std::u16string address = plat::FromUtf8(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  const std::string page = ErrorPageHtml(address, problem);

  // The template around the two places, each holding its text.
  const std::string& shape = Template();
  const size_t text = shape.find("{{TEXT}}"), link = shape.find("{{ADDRESS}}");
  Require(text != std::string::npos && link != std::string::npos && text < link);
  const std::string before = shape.substr(0, text), between = shape.substr(text + 8, link - text - 8),
                    after = shape.substr(link + 11);
  Require(page.size() >= before.size() + between.size() + after.size());
  Require(page.compare(0, before.size(), before) == 0);
  Require(page.compare(page.size() - after.size(), after.size(), after) == 0);
  const std::string middle = page.substr(before.size(), page.size() - before.size() - after.size());
  // The line holds no markup, so the first `between` ends it.
  const size_t split = middle.find(between);
  Require(split != std::string::npos);
  Require(Unescape(middle.substr(0, split)) == ProblemText(problem));
  // The retry link names the address without its fragment, which a link to the page's own
  // address would only scroll to.
  Require(Unescape(middle.substr(split + between.size())) == plat::ToUtf8(RetryAddress(address)));
  return 0;
}

#include "browser/error_page.h"

#include "platform/graphics.h"
#include "platform/text.h"
#include "res/resource.h"

namespace {

std::string EscapeHtml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

void ReplaceAll(std::string* text, const std::string& from, const std::string& to) {
  for (size_t at = text->find(from); at != std::string::npos; at = text->find(from, at + to.size()))
    text->replace(at, from.size(), to);
}

}  // namespace

PageProblem ProblemOf(plat::LoadError error) {
  switch (error) {
    case plat::LoadError::kNoConnection: return PageProblem::kNoConnection;
    case plat::LoadError::kNameNotResolved: return PageProblem::kNameNotResolved;
    case plat::LoadError::kCertificate: return PageProblem::kCertificate;
    case plat::LoadError::kConnectionClosed: return PageProblem::kConnectionClosed;
    case plat::LoadError::kOther: break;
  }
  return PageProblem::kOther;
}

const char* ProblemText(PageProblem problem) {
  switch (problem) {
    case PageProblem::kNoConnection: return "无法连接到服务器。";
    case PageProblem::kNameNotResolved: return "找不到服务器的地址。";
    case PageProblem::kCertificate: return "服务器的安全证书无效，页面没有打开。";
    case PageProblem::kConnectionClosed: return "服务器断开了连接。";
    case PageProblem::kOther: break;
    case PageProblem::kCrashes: return "页面多次意外关闭，已停止自动重新载入。";
  }
  return "页面无法打开。";
}

std::u16string RetryAddress(const std::u16string& address) { return address.substr(0, address.find(u'#')); }

std::string ErrorPageHtml(const std::u16string& address, PageProblem problem) {
  std::string page;
  const void* bytes = nullptr;
  size_t size = 0;
  if (plat::FindHtmlResource(IDR_ERROR_PAGE, &bytes, &size))
    page.assign(static_cast<const char*>(bytes), size);
  if (page.find("{{TEXT}}") == std::string::npos || page.find("{{ADDRESS}}") == std::string::npos)
    page = "<!doctype html><meta charset=\"utf-8\"><p>{{TEXT}}</p><p><a href=\"{{ADDRESS}}\">重试</a></p>";
  // The address first: the text is the program's own and holds no placeholder.
  ReplaceAll(&page, "{{ADDRESS}}", EscapeHtml(plat::ToUtf8(RetryAddress(address))));
  ReplaceAll(&page, "{{TEXT}}", EscapeHtml(ProblemText(problem)));
  return page;
}

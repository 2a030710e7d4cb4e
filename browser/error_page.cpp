#include "browser/error_page.h"

#include "brand_config.h"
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
    case PageProblem::kNoConnection: return brand::text::kErrorNoConnectionUtf8;
    case PageProblem::kNameNotResolved: return brand::text::kErrorNameNotResolvedUtf8;
    case PageProblem::kCertificate: return brand::text::kErrorCertificateUtf8;
    case PageProblem::kConnectionClosed: return brand::text::kErrorConnectionClosedUtf8;
    case PageProblem::kOther: break;
    case PageProblem::kCrashes: return brand::text::kErrorCrashesUtf8;
  }
  return brand::text::kErrorOtherUtf8;
}

std::u16string RetryAddress(const std::u16string& address) { return address.substr(0, address.find(u'#')); }

std::string ErrorPageHtml(const std::u16string& address, PageProblem problem) {
  std::string page;
  const void* bytes = nullptr;
  size_t size = 0;
  if (plat::FindHtmlResource(IDR_ERROR_PAGE, &bytes, &size))
    page.assign(static_cast<const char*>(bytes), size);
  if (page.find("{{TEXT}}") == std::string::npos || page.find("{{ADDRESS}}") == std::string::npos)
    page = std::string("<!doctype html><meta charset=\"utf-8\"><p>{{TEXT}}</p><p><a href=\"{{ADDRESS}}\">") +
           brand::text::kErrorRetryUtf8 + "</a></p>";
  // One pass over the template: the address is a page's choice and may hold a placeholder's
  // name itself, which must stay text of the address.
  const std::string text = EscapeHtml(ProblemText(problem)), link = EscapeHtml(plat::ToUtf8(RetryAddress(address)));
  const std::string kText = "{{TEXT}}", kAddress = "{{ADDRESS}}";
  std::string out;
  for (size_t at = 0; at < page.size();) {
    if (page.compare(at, kText.size(), kText) == 0) {
      out += text;
      at += kText.size();
    } else if (page.compare(at, kAddress.size(), kAddress) == 0) {
      out += link;
      at += kAddress.size();
    } else {
      out += page[at++];
    }
  }
  return out;
}

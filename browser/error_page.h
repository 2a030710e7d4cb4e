// The program's own page for a page that could not be shown: one line saying what happened and
// 重试 (retry), a link to the address that failed.
#pragma once
#include <string>

#include "platform/webview.h"

// What happened, in one line.
enum class PageProblem { kNoConnection, kNameNotResolved, kCertificate, kConnectionClosed, kOther, kCrashes };

PageProblem ProblemOf(plat::LoadError error);
const char* ProblemText(PageProblem problem);  // UTF-8

// Where the page's 重试 leads: the address without its fragment. A link to the page's own address
// with a fragment would only scroll; the browser loads the whole address in its place.
std::u16string RetryAddress(const std::u16string& address);

// The page as UTF-8 HTML, from the program's template: the line for `problem` and the retry link
// to RetryAddress(`address`), both escaped for HTML. Without the template (a build that lacks it) a plain page
// with the same line and link.
std::string ErrorPageHtml(const std::u16string& address, PageProblem problem);

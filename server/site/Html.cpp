/*
 * Gives the site's text helpers. Escape turns text into HTML; the URL pair decodes and encodes
 * percent escapes; ParseForm splits a query or form body into a map; Page wraps an HTML body in
 * the site's frame. Page escapes the title and the user name but inserts the body as it is, so
 * callers escape what goes into it.
 */
#include "server/site/Html.h"

#include <cctype>
#include <cstdio>

namespace mervo::site {

std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // The single quote is escaped too, so the result is also safe inside a single-quoted
      // attribute.
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string UrlDecode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() &&
               std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string UrlEncode(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    // Only the unreserved characters pass unchanged. Each other byte, including each byte of a
    // multi-byte UTF-8 character, becomes %XX in upper case; for example "a b" becomes "a%20b".
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // The buffer holds "%XX" and its terminating NUL.
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      out += escaped;
    }
  }
  return out;
}

std::map<std::string, std::string> ParseForm(std::string_view text) {
  std::map<std::string, std::string> values;
  while (!text.empty()) {
    const size_t end = text.find('&');
    const std::string_view pair = text.substr(0, end);
    const size_t equals = pair.find('=');
    // A pair without '=' gives an empty value. emplace leaves an existing key alone, so
    // "a=1&b&a=2" gives a as "1" and b as "".
    values.emplace(UrlDecode(pair.substr(0, equals)),
                   equals == std::string_view::npos ? "" : UrlDecode(pair.substr(equals + 1)));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return values;
}

std::string Page(std::string_view title, std::string_view body, std::string_view user) {
  std::string page =
      "<!DOCTYPE html><html lang=\"zh\"><head><meta charset=\"utf-8\"><title>" + Escape(title) +
      " - Mervo</title><style>body{font-family:sans-serif;margin:0;background:#f4f4f4}"
      "nav{background:#20242c;padding:10px}nav a{color:#f0a030;margin-right:16px;"
      "text-decoration:none}main{padding:16px;max-width:900px}"
      ".item{background:#fff;border:1px solid #ddd;padding:10px;margin:8px 0}"
      "</style></head><body><nav><a href=\"/site/\">首页</a><a href=\"/site/forum\">论坛</a>"
      "<a href=\"/site/Help.aspx\">帮助</a>";
  // The navigation offers register and log-in links to a visitor with no session, and shows the
  // escaped name to a logged-in one.
  if (user.empty())
    page += "<a href=\"/site/club/User_Reg2.Aspx\">注册</a><a href=\"/site/club2/Login.aspx\">登录</a>";
  else
    page += "<span style=\"color:#ddd\">" + Escape(user) + "</span>";
  page += "</nav><main><h1>" + Escape(title) + "</h1>";
  // The body is inserted without escaping.
  page += body;
  page += "</main></body></html>";
  return page;
}

}  // namespace mervo::site

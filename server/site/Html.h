#pragma once

#include <map>
#include <string>
#include <string_view>

namespace mervo::site {

// Text as HTML content or attribute value: & < > " ' become entities.
std::string Escape(std::string_view text);
// %XX and '+' decoded; invalid escapes are kept as they are.
std::string UrlDecode(std::string_view text);
std::string UrlEncode(std::string_view text);
// "a=1&b=2" (a query or a form body) as a map; a repeated key keeps its first value.
std::map<std::string, std::string> ParseForm(std::string_view text);

// A whole page: the site's frame with its navigation, `title` (text) and `body` (HTML).
// `user` is the logged-in user's name, empty when nobody is.
std::string Page(std::string_view title, std::string_view body, std::string_view user);

}  // namespace mervo::site

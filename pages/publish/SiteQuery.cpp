/*
 * Builds site addresses with query strings; ResultPageUrl hands its four fields, in a fixed order,
 * to WithQuery.
 */
#include "pages/publish/SiteQuery.h"

#include <QByteArray>
#include <QUrl>

namespace mervo {

std::string WithQuery(std::string_view address,
                      const std::vector<std::pair<std::string_view, std::string>>& values) {
  std::string url(address);
  char separator = '?';
  // The separator is '?' before the first pair and '&' after it, and keys go in unencoded: {"a","x
  // y"},{"b","1"} on "p" gives "p?a=x%20y&b=1"; an empty list returns the address as it is.
  for (const auto& [key, value] : values) {
    url += separator;
    url += key;
    url += '=';
    url += QUrl::toPercentEncoding(QByteArray::fromStdString(value)).toStdString();
    separator = '&';
  }
  return url;
}

std::string ResultPageUrl(std::string_view page, std::string_view userName,
                          std::string_view digest, std::string_view fileUrl,
                          std::string_view pictureUrl) {
  return WithQuery(page, {{"username", std::string(userName)},
                          {"password", std::string(digest)},
                          {"fileurl", std::string(fileUrl)},
                          {"spic", std::string(pictureUrl)}});
}

}  // namespace mervo

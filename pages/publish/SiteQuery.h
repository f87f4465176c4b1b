#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mervo {

// `address` followed by "?key=value&…" with every value percent-encoded (UTF-8), so a user name
// with spaces, '&' or '#' reaches the site as it is.
std::string WithQuery(std::string_view address,
                      const std::vector<std::pair<std::string_view, std::string>>& values);

// The three upload result pages' query: the user, the digest, the file's and the picture's
// address.
std::string ResultPageUrl(std::string_view page, std::string_view userName,
                          std::string_view digest, std::string_view fileUrl,
                          std::string_view pictureUrl);

}  // namespace mervo

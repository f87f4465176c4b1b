#pragma once

#include "support/TempDir.h"

#include <sys/types.h>

#include <memory>
#include <string>

namespace mervo::test {

// Debian's chromium without a window, driven over its DevTools protocol as a person would use
// a page: open an address, fill and submit forms through the page's own script, read what the
// page shows. Each instance has its own profile, so its cookies are its own.
class HeadlessChromium {
 public:
  HeadlessChromium();
  ~HeadlessChromium();
  HeadlessChromium(const HeadlessChromium&) = delete;
  HeadlessChromium& operator=(const HeadlessChromium&) = delete;

  // Empty when the browser runs; otherwise why it does not (no chromium installed, ...).
  const std::string& Problem() const { return problem_; }

  // Loads `url` and waits until the page (after any redirects) has loaded.
  bool Open(const std::string& url);
  // Runs `script`, which leads the page elsewhere (a form's submit), and waits for the next
  // page to load.
  bool RunAndWaitForPage(const std::string& script);
  // The value of the script expression `expression` as text (String(value)).
  std::string Evaluate(const std::string& expression);

 private:
  class DevTools;

  bool WaitForNewPage();

  TempDir profile_{"mervo-chromium"};
  pid_t pid_ = -1;
  std::unique_ptr<DevTools> devTools_;
  std::string problem_;
};

}  // namespace mervo::test

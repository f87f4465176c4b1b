#pragma once

#include "shell/web/WebBrowser.h"

#include <string>

namespace mervo {

// The file name of the browser module in the program directory.
inline constexpr char kWebBrowserModuleName[] = "mervo_webengine.so";
// The one function the module exports: makes a browser as a child of the given widget.
inline constexpr char kWebBrowserEntryPoint[] = "MervoCreateWebBrowser";

// Chromium refuses to run its sandbox as root; the program then runs it without one, and only
// then, never overriding what the user set. Sets the environment, so main calls it before any
// thread starts.
void AllowWebEngineAsRoot();

// A factory that loads the module at `modulePath` on its first call, not before. When the
// module does not load, the factory makes nothing and says why once on standard error.
WebBrowserFactory WebBrowserModuleFactory(std::string modulePath);

}  // namespace mervo

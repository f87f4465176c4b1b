/*
 * Sets the sandbox environment variable when running as root. It also makes a browser factory that
 * loads the browser module on its first call. All copies of that factory share one Module record,
 * so the load is tried once and its result reused.
 */
#include "shell/web/WebBrowserPlugin.h"

#include <QLibrary>

#include <memory>
#include <unistd.h>

namespace mervo {
namespace {

using CreateFunction = WebBrowser* (*)(QWidget*);

}  // namespace

void AllowWebEngineAsRoot() {
  // Only when the effective user is root and the variable is unset, so a value the user set is
  // kept.
  if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

WebBrowserFactory WebBrowserModuleFactory(std::string modulePath) {
  struct Module {
    std::string path;
    bool tried = false;
    CreateFunction create = nullptr;
  };
  // Held through shared_ptr so every copy of the returned factory sees the same tried flag and
  // entry point.
  auto module = std::make_shared<Module>(Module{std::move(modulePath)});
  return [module](QWidget* parent) -> WebBrowser* {
    if (!module->tried) {
      // Set before loading, so a failed load is not retried and its warning is printed once.
      module->tried = true;
      // The module stays loaded for the life of the process: its widgets may live until exit.
      QLibrary library(QString::fromStdString(module->path));
      library.setLoadHints(QLibrary::PreventUnloadHint);
      module->create = reinterpret_cast<CreateFunction>(library.resolve(kWebBrowserEntryPoint));
      if (!module->create)
        qWarning("MervoTape: no web browser: %s", qPrintable(library.errorString()));
    }
    // After a failed load, every call returns null.
    return module->create ? module->create(parent) : nullptr;
  };
}

}  // namespace mervo

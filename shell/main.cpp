#include "core/ProgramDir.h"
#include "shell/CMervoTapeApp.h"
#include "shell/web/WebBrowserPlugin.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  // The embedded browser, loaded later on demand, shares its drawing contexts with the window
  // system; Qt only allows that to be arranged before the application object exists.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // The environment is changed only here, while the process has one thread.
  mervo::AllowWebEngineAsRoot();
  QApplication app(argc, argv);
  QApplication::setApplicationName("MervoTape");
  mervo::CMervoTapeApp mervoTape(mervo::ProgramDirectory());
  mervoTape.Run();
  return 0;
}

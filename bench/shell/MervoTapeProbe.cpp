// The program's own start-up, from process start to the main window shown and painted, then
// the same tear-down as when the user closes it.
#include "PaintProbe.h"
#include "shell/CMainWindow.h"
#include "shell/CMervoTapeApp.h"
#include "shell/web/WebBrowserPlugin.h"

int main(int argc, char* argv[]) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  mervo::AllowWebEngineAsRoot();
  QApplication app(argc, argv);
  mervo::CMervoTapeApp mervoTape(MERVO_PROGRAM_DIR);
  mervoTape.Start();
  mervo::bench::PaintProbe probe(mervoTape.MainWindow());
  return QApplication::exec();
}

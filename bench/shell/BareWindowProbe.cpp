// A bare Qt program that shows and paints one window the size of the main window, then ends:
// the yardstick for the program's start-up.
#include "PaintProbe.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(1000, 680);
  mervo::bench::PaintProbe probe(&window);
  window.show();
  return QApplication::exec();
}

#include "keyboard/Backends.h"
#include "keyboard/MidiOut.h"
#include "keyboard/PianoPrompts.h"
#include "keyboard/PianoWindow.h"

#include <QApplication>

#include <iostream>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Klavo");
  std::unique_ptr<mervo::MidiOut> midi = mervo::MakeMidiOut(std::cerr);
  mervo::QtPianoPrompts prompts;
  mervo::PianoWindow window(*midi, prompts);
  prompts.SetParent(&window);
  window.show();
  return app.exec();
}

/*
 * Builds the MIDI output, which reports its problems to standard error, and the prompts, hands
 * both to the main window, parents the prompts to that window and runs the Qt event loop.
 */
#include "keyboard/Backends.h"
#include "keyboard/MidiOut.h"
#include "keyboard/PianoPrompts.h"
#include "keyboard/PianoWindow.h"

#include <QApplication>

#include <iostream>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Klavo");
  std::unique_ptr<klavo::MidiOut> midi = klavo::MakeMidiOut(std::cerr);
  klavo::QtPianoPrompts prompts;
  klavo::PianoWindow window(*midi, prompts);
  prompts.SetParent(&window);
  window.show();
  return app.exec();
}

#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace mervo::test {

// Runs the event loop until `done` holds or `timeoutMs` passed; true when it holds. Device
// notices and engine timers arrive through the event loop of the thread that owns them.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace mervo::test

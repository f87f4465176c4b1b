#pragma once

#include "core/WavFile.h"
#include "support/EventLoop.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdint>
#include <functional>
#include <string>

namespace mervo::test {

// The widgets application the engines' views and notices need.
inline void EnsureWidgetsApplication() {
  static int argc = 1;
  static char name[] = "engine-test";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

// Runs the event loop for `ms` milliseconds.
inline void PumpFor(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A ramp of 16-bit values that never repeats within `samples`, as little-endian bytes.
inline std::string RampBytes(size_t samples, int start = -3000, int step = 7) {
  std::string bytes;
  for (size_t i = 0; i < samples; ++i) {
    const auto v = static_cast<uint16_t>(static_cast<int16_t>(start + static_cast<int>(i) * step));
    bytes.push_back(static_cast<char>(v & 0xFF));
    bytes.push_back(static_cast<char>(v >> 8));
  }
  return bytes;
}

inline void WriteWav(const std::string& path, const PcmFormat& format, const std::string& data) {
  WavWriter writer;
  writer.Open(path, format);
  writer.Write(data.data(), data.size());
  writer.Finalize();
}

// `length` bytes of `loop` repeated from its start: what the virtual card captures from it.
inline std::string Looped(const std::string& loop, size_t length) {
  std::string out;
  while (out.size() < length) out += loop.substr(0, length - out.size());
  return out;
}

}  // namespace mervo::test

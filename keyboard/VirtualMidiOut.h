#pragma once

#include "keyboard/MidiOutBackend.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace klavo {

// MIDI output without hardware: keeps every message sent to an open output and, when given a
// log path, writes each as one line of hex bytes ("90 3C 7F") in sending order. Its mapper has
// no synthesizer behind it.
class VirtualMidiOut final : public MidiOutBackend {
 public:
  static constexpr char kDeviceName[] = "Virtual MIDI Out";

  // An empty `logPath` keeps the messages in memory only.
  explicit VirtualMidiOut(const std::string& logPath,
                          std::vector<std::string> devices = {kDeviceName});
  ~VirtualMidiOut() override;
  VirtualMidiOut(const VirtualMidiOut&) = delete;
  VirtualMidiOut& operator=(const VirtualMidiOut&) = delete;

  std::vector<std::string> Devices() const override { return devices_; }
  int Open(int deviceId) override;
  int ShortMsg(std::uint32_t message) override;
  int Close() override;
  bool MapperHasSynth() const override { return false; }

  // The device stays listed but can no longer be opened, as when a port goes away.
  void Unplug(int deviceId) { unplugged_.insert(deviceId); }
  const std::vector<std::uint32_t>& Sent() const { return sent_; }
  // Whether the log file could be written; false also when none was asked for.
  bool Logging() const { return log_ != nullptr; }

 private:
  std::vector<std::string> devices_;
  std::set<int> unplugged_;
  std::vector<std::uint32_t> sent_;
  std::FILE* log_ = nullptr;
  bool open_ = false;
};

}  // namespace klavo

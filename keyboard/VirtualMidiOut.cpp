/*
 * Stands in for a MIDI output device without hardware: Open accepts the mapper or any listed index
 * not unplugged, one open at a time; ShortMsg records each message only while open, also logging
 * it; Close ends that state.
 */
#include "keyboard/VirtualMidiOut.h"

#include "keyboard/MidiMessage.h"

namespace klavo {

VirtualMidiOut::VirtualMidiOut(const std::string& logPath, std::vector<std::string> devices)
    : devices_(std::move(devices)) {
  if (!logPath.empty()) log_ = std::fopen(logPath.c_str(), "w");
}

VirtualMidiOut::~VirtualMidiOut() {
  if (log_) std::fclose(log_);
}

int VirtualMidiOut::Open(int deviceId) {
  if (open_) return kMidiError;
  const bool known = deviceId == kMidiMapper ||
                     (deviceId >= 0 && deviceId < static_cast<int>(devices_.size()));
  // An unplugged id is refused here although Devices still lists it.
  if (!known || unplugged_.count(deviceId)) return kMidiBadDeviceId;
  open_ = true;
  return kMidiOk;
}

int VirtualMidiOut::ShortMsg(std::uint32_t message) {
  if (!open_) return kMidiInvalidHandle;
  sent_.push_back(message);
  if (log_) {
    // Flushed line by line so that whoever watches the file sees each note as it is played.
    std::fprintf(log_, "%s\n", MessageHex(message).c_str());
    std::fflush(log_);
  }
  return kMidiOk;
}

int VirtualMidiOut::Close() {
  if (!open_) return kMidiInvalidHandle;
  open_ = false;
  return kMidiOk;
}

}  // namespace klavo

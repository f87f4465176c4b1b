/*
 * Maps each wave result code to the sentence shown to the user. Only kWaveStillPlaying is worded
 * differently for capture and output, so `capture` has no effect on any other code. Every text is
 * a fixed literal shorter than kWaveErrorTextMaxChars.
 */
#include "platform/wave/WaveTypes.h"

namespace mervo {

std::string WaveErrorText(WaveResult code, bool capture) {
  switch (code) {
    case kWaveOk: return "The operation completed successfully.";
    case kWaveError: return "An unspecified error occurred in the sound device.";
    case kWaveBadDeviceId: return "The device number is out of range.";
    case kWaveAllocated: return "The sound device is already in use by another program.";
    case kWaveInvalidHandle: return "The sound device is not open.";
    case kWaveNoDriver: return "No sound driver is installed.";
    case kWaveNoMemory: return "Too many buffers are queued on the sound device.";
    case kWaveNotSupported: return "The sound device does not support this operation.";
    case kWaveInvalidParam: return "An invalid buffer or parameter was passed.";
    case kWaveBadFormat: return "The sound device does not support the requested format.";
    case kWaveStillPlaying:
      return capture ? "Buffers are still queued for recording."
                     : "Buffers are still queued for playing.";
    case kWaveUnprepared: return "The buffer has not been prepared.";
    // A code outside the list still gets readable text rather than an empty string.
    default: return "Unknown sound device error.";
  }
}

}  // namespace mervo

/*
 * Lists the ALSA cards once, at construction, into separate capture and output lists of PCM
 * devices, plus one default entry. Find maps an index to an entry, with -1 selecting the default,
 * and both naming and opening go through it. An open builds an AlsaPcmPort for the entry's PCM
 * name and mixer and hands it to WaveStream, whose stream becomes the returned device.
 */
#include "platform/wave/alsa/AlsaWaveSystem.h"

#include "platform/alsa/AlsaCards.h"
#include "platform/wave/alsa/AlsaPcmPort.h"
#include "platform/wave/WaveStream.h"

#include <alsa/asoundlib.h>

namespace mervo {
namespace {

// Adds each PCM device of `card` that has a stream of the given direction.
void ListCardDevices(const AlsaCard& card, int mixerId, snd_pcm_stream_t stream,
                     std::vector<AlsaPcmDevice>* out) {
  snd_ctl_t* ctl = nullptr;
  // The card's control interface is opened by its hw name; a card whose control cannot be opened
  // adds no devices.
  if (snd_ctl_open(&ctl, ("hw:" + std::to_string(card.number)).c_str(), 0) < 0) return;
  snd_pcm_info_t* info = nullptr;
  snd_pcm_info_alloca(&info);
  int device = -1;
  // The device walk starts at -1, and the call yields -1 after the card's last device.
  while (snd_ctl_pcm_next_device(ctl, &device) == 0 && device >= 0) {
    snd_pcm_info_set_device(info, device);
    snd_pcm_info_set_subdevice(info, 0);
    snd_pcm_info_set_stream(info, stream);
    // A device with no stream in this direction fails the info query and is skipped, so a
    // playback-only device never appears in the capture list.
    if (snd_ctl_pcm_info(ctl, info) < 0) continue;
    // For example, card 1 device 3 becomes "plughw:1,3"; its visible name is the card's name
    // followed by the device's name.
    out->push_back({"plughw:" + std::to_string(card.number) + "," + std::to_string(device),
                    card.name + ": " + snd_pcm_info_get_name(info), mixerId});
  }
  snd_ctl_close(ctl);
}

}  // namespace

AlsaWaveSystem::AlsaWaveSystem() {
  const std::vector<AlsaCard> cards = AlsaCards();
  for (size_t i = 0; i < cards.size(); ++i) {
    // The card's position in the list serves as the mixer id for every capture and output device
    // on that card.
    ListCardDevices(cards[i], static_cast<int>(i), SND_PCM_STREAM_CAPTURE, &capture_);
    ListCardDevices(cards[i], static_cast<int>(i), SND_PCM_STREAM_PLAYBACK, &output_);
  }
  // With no cards, the default device has no mixer (-1).
  default_ = {"default", "Default ALSA device", cards.empty() ? -1 : 0};
}

const AlsaPcmDevice* AlsaWaveSystem::Find(const std::vector<AlsaPcmDevice>& devices,
                                          int index) const {
  // -1 is checked before the range test, so the default is found even when the list is empty.
  if (index == -1) return &default_;
  if (index < 0 || index >= static_cast<int>(devices.size())) return nullptr;
  return &devices[index];
}

bool AlsaWaveSystem::CaptureDeviceName(int index, std::string* name) {
  const AlsaPcmDevice* device = Find(capture_, index);
  if (device) *name = device->productName;
  return device != nullptr;
}

bool AlsaWaveSystem::OutputDeviceName(int index, std::string* name) {
  const AlsaPcmDevice* device = Find(output_, index);
  if (device) *name = device->productName;
  return device != nullptr;
}

WaveResult AlsaWaveSystem::OpenCapture(int index, const PcmFormat& format, WaveNoticeSink* sink,
                                       std::unique_ptr<WaveInDevice>* device) {
  const AlsaPcmDevice* found = Find(capture_, index);
  if (!found) return kWaveBadDeviceId;
  std::unique_ptr<AlsaPcmPort> port;
  const WaveResult result = AlsaPcmPort::Open(found->pcmName, true, format, found->mixerId, &port);
  if (result != kWaveOk) return result;
  std::unique_ptr<WaveStream> stream;
  // The device receives whatever WaveStream::Open produced, and its result code is returned
  // unchanged.
  const WaveResult opened =
      WaveStream::Open(WaveStream::Direction::kCapture, std::move(port), format, sink, &stream);
  *device = std::move(stream);
  return opened;
}

WaveResult AlsaWaveSystem::OpenOutput(int index, const PcmFormat& format, WaveNoticeSink* sink,
                                      std::unique_ptr<WaveOutDevice>* device) {
  const AlsaPcmDevice* found = Find(output_, index);
  if (!found) return kWaveBadDeviceId;
  std::unique_ptr<AlsaPcmPort> port;
  const WaveResult result =
      AlsaPcmPort::Open(found->pcmName, false, format, found->mixerId, &port);
  if (result != kWaveOk) return result;
  std::unique_ptr<WaveStream> stream;
  const WaveResult opened =
      WaveStream::Open(WaveStream::Direction::kOutput, std::move(port), format, sink, &stream);
  *device = std::move(stream);
  return opened;
}

}  // namespace mervo

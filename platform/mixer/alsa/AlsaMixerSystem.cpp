/*
 * Opens an ALSA card's simple mixer, describes each active element, maps the descriptions to a
 * mixer model and serves control values through the resulting bindings. The element list and the
 * description list are built in the same order, so a binding's element index addresses both.
 * AlsaMixerDevice owns the snd_mixer_t handle and closes it on destruction; its element pointers
 * come from that handle.
 */
#include "platform/mixer/alsa/AlsaMixerSystem.h"

#include "platform/mixer/alsa/AlsaMixerMap.h"

#include <alsa/asoundlib.h>

namespace mervo {
namespace {

// Stored channel c maps to kChannels[c]; every line the map builds has one or two channels.
constexpr snd_mixer_selem_channel_id_t kChannels[2] = {SND_MIXER_SCHN_FRONT_LEFT,
                                                       SND_MIXER_SCHN_FRONT_RIGHT};

AlsaElementInfo Describe(snd_mixer_elem_t* elem) {
  AlsaElementInfo info;
  info.name = snd_mixer_selem_get_name(elem);
  info.playbackVolume = snd_mixer_selem_has_playback_volume(elem);
  info.playbackSwitch = snd_mixer_selem_has_playback_switch(elem);
  info.playbackMono = snd_mixer_selem_is_playback_mono(elem);
  // Ranges are read only for sides that have a volume; otherwise they stay 0…0, which the
  // converters treat as empty.
  if (info.playbackVolume)
    snd_mixer_selem_get_playback_volume_range(elem, &info.playbackMin, &info.playbackMax);
  info.captureVolume = snd_mixer_selem_has_capture_volume(elem);
  info.captureSwitch = snd_mixer_selem_has_capture_switch(elem);
  info.captureMono = snd_mixer_selem_is_capture_mono(elem);
  if (info.captureVolume)
    snd_mixer_selem_get_capture_volume_range(elem, &info.captureMin, &info.captureMax);
  if (snd_mixer_selem_is_enumerated(elem) && snd_mixer_selem_is_enum_capture(elem)) {
    const int items = snd_mixer_selem_get_enum_items(elem);
    for (int i = 0; i < items; ++i) {
      // ALSA gets one byte less than the zeroed buffer, so the last byte stays zero and the name
      // is always terminated.
      char name[64] = {};
      snd_mixer_selem_get_enum_item_name(elem, i, sizeof name - 1, name);
      info.captureItems.push_back(name);
    }
  }
  return info;
}

class AlsaMixerDevice final : public MixerModelDevice {
 public:
  AlsaMixerDevice(snd_mixer_t* mixer, std::vector<snd_mixer_elem_t*> elems, AlsaMixerMap map,
                  MixerNotifySink* sink)
      : MixerModelDevice(std::move(map.model), sink),
        mixer_(mixer),
        elems_(std::move(elems)),
        bindings_(std::move(map.bindings)) {}
  ~AlsaMixerDevice() override { snd_mixer_close(mixer_); }

 protected:
  MixerResult ReadValues(const MixerControl& control, std::vector<uint32_t>* values) override {
    const AlsaBinding* b = Find(control.id);
    if (!b) return kMixerInvalidControl;
    // Pending mixer events are handled first so reads see the card's current state rather than the
    // values from load time.
    snd_mixer_handle_events(mixer_);
    // Sized stored channels × items and zeroed; the selector cases set just one item to 1.
    values->assign(Stored(control), 0);
    snd_mixer_elem_t* elem = elems_[b->element];
    const uint32_t items = MixerItemCount(control);
    switch (b->kind) {
      case AlsaBinding::Kind::kPlaybackVolume:
      case AlsaBinding::Kind::kCaptureVolume:
        for (size_t c = 0; c < values->size(); ++c) {
          long raw = 0;
          const int got = b->kind == AlsaBinding::Kind::kPlaybackVolume
                              ? snd_mixer_selem_get_playback_volume(elem, kChannels[c], &raw)
                              : snd_mixer_selem_get_capture_volume(elem, kChannels[c], &raw);
          if (got < 0) return kMixerError;
          (*values)[c] = AlsaToMixerVolume(raw, b->rawMin, b->rawMax);
        }
        return kMixerOk;
      case AlsaBinding::Kind::kPlaybackMute: {
        // ALSA's switch is on while sound plays, so mute reads as its inverse; only the left
        // channel is read because the mute is uniform.
        int on = 1;
        if (snd_mixer_selem_get_playback_switch(elem, kChannels[0], &on) < 0) return kMixerError;
        (*values)[0] = on ? 0 : 1;
        return kMixerOk;
      }
      // The selector lists sources in reverse: enum item 0 of a 3-item list sets value index 2.
      case AlsaBinding::Kind::kSourceEnum: {
        unsigned item = 0;
        if (snd_mixer_selem_get_enum_item(elem, kChannels[0], &item) < 0 || item >= items)
          return kMixerError;
        (*values)[items - 1 - item] = 1;
        return kMixerOk;
      }
      // The first source whose capture switch reads on is reported; if none is on, every item
      // stays 0.
      case AlsaBinding::Kind::kSourceSwitches:
        for (uint32_t s = 0; s < b->switches.size(); ++s) {
          int on = 0;
          snd_mixer_selem_get_capture_switch(elems_[b->switches[s]], kChannels[0], &on);
          if (on) {
            (*values)[items - 1 - s] = 1;
            break;
          }
        }
        return kMixerOk;
    }
    return kMixerError;
  }

  MixerResult WriteValues(const MixerControl& control,
                          const std::vector<uint32_t>& values) override {
    const AlsaBinding* b = Find(control.id);
    if (!b) return kMixerInvalidControl;
    snd_mixer_elem_t* elem = elems_[b->element];
    const uint32_t items = MixerItemCount(control);
    // Return codes are ORed together, so any negative ALSA result leaves failed negative.
    int failed = 0;
    switch (b->kind) {
      case AlsaBinding::Kind::kPlaybackVolume:
      case AlsaBinding::Kind::kCaptureVolume:
        // values holds one entry per stored channel, already expanded by SetControlDetails.
        for (size_t c = 0; c < values.size(); ++c) {
          const long raw = MixerToAlsaVolume(values[c], b->rawMin, b->rawMax);
          // A mono element's one channel is set through all of them.
          if (values.size() == 1)
            failed |= b->kind == AlsaBinding::Kind::kPlaybackVolume
                          ? snd_mixer_selem_set_playback_volume_all(elem, raw)
                          : snd_mixer_selem_set_capture_volume_all(elem, raw);
          else
            failed |= b->kind == AlsaBinding::Kind::kPlaybackVolume
                          ? snd_mixer_selem_set_playback_volume(elem, kChannels[c], raw)
                          : snd_mixer_selem_set_capture_volume(elem, kChannels[c], raw);
        }
        break;
      case AlsaBinding::Kind::kPlaybackMute:
        // Model value 1 means muted, so the switch is turned off on all channels.
        failed = snd_mixer_selem_set_playback_switch_all(elem, values[0] ? 0 : 1);
        break;
      case AlsaBinding::Kind::kSourceEnum:
      case AlsaBinding::Kind::kSourceSwitches: {
        uint32_t chosen = 0;
        while (chosen < items && !values[chosen]) ++chosen;
        // SetControlDetails lets a selector through only with exactly one nonzero item; reversing
        // its index gives the source. Example: 3 items, values [0, 0, 1] → chosen 2 → source 0.
        const uint32_t source = items - 1 - chosen;
        if (b->kind == AlsaBinding::Kind::kSourceEnum) {
          // Both channels are set, but only the left channel's result decides success.
          for (auto channel : kChannels) {
            const int set = snd_mixer_selem_set_enum_item(elem, channel, source);
            if (channel == SND_MIXER_SCHN_FRONT_LEFT) failed = set;
          }
        } else {
          // The chosen source's capture switch is turned on and every other listed switch off, so
          // one input records.
          for (uint32_t s = 0; s < b->switches.size(); ++s)
            failed |= snd_mixer_selem_set_capture_switch_all(elems_[b->switches[s]],
                                                             s == source ? 1 : 0);
        }
        break;
      }
    }
    return failed < 0 ? kMixerError : kMixerOk;
  }

 private:
  const AlsaBinding* Find(uint32_t controlId) const {
    for (const AlsaBinding& b : bindings_)
      if (b.controlId == controlId) return &b;
    return nullptr;
  }
  // Relies on the control being in the model, which holds for the controls MixerModelDevice found
  // before calling the backend.
  uint32_t Stored(const MixerControl& control) const {
    const MixerModelLine* line = nullptr;
    Model().FindControl(control.id, &line);
    return MixerStoredChannels(control, line->line) * MixerItemCount(control);
  }

  snd_mixer_t* mixer_;
  std::vector<snd_mixer_elem_t*> elems_;
  std::vector<AlsaBinding> bindings_;
};

}  // namespace

MixerResult AlsaMixerSystem::Open(uint32_t id, MixerNotifySink* sink,
                                  std::unique_ptr<MixerDevice>* device) {
  // Card indexes outside the system's list are rejected before any ALSA call.
  if (id >= cards_.size()) return kMixerBadDeviceId;
  snd_mixer_t* mixer = nullptr;
  if (snd_mixer_open(&mixer, 0) < 0) return kMixerError;
  const std::string name = "hw:" + std::to_string(cards_[id].number);
  // Attaching to "hw:N", registering the simple-element layer and loading must all succeed; on any
  // failure the handle is closed before returning.
  if (snd_mixer_attach(mixer, name.c_str()) < 0 ||
      snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 || snd_mixer_load(mixer) < 0) {
    snd_mixer_close(mixer);
    return kMixerError;
  }
  std::vector<snd_mixer_elem_t*> elems;
  std::vector<AlsaElementInfo> infos;
  for (snd_mixer_elem_t* elem = snd_mixer_first_elem(mixer); elem;
       elem = snd_mixer_elem_next(elem)) {
    // Inactive elements are skipped; elems and infos grow together, so index i names the same
    // element in both.
    if (!snd_mixer_selem_is_active(elem)) continue;
    elems.push_back(elem);
    infos.push_back(Describe(elem));
  }
  *device = std::make_unique<AlsaMixerDevice>(mixer, std::move(elems),
                                              MapAlsaMixer(cards_[id].name, infos), sink);
  return kMixerOk;
}

}  // namespace mervo

#pragma once

#include "platform/mixer/MixerSystem.h"

#include <string>
#include <vector>

namespace mervo {

struct MixerModelLine {
  MixerLine line;
  std::vector<MixerControl> controls;
};

struct MixerModelDestination {
  MixerModelLine line;
  std::vector<MixerModelLine> sources;
};

// A mixer's lines and controls as a backend describes them. Finish() numbers them: destination d
// is line d, its source s line 0x10000 × (s + 1) + d; controls are numbered from 1 in order.
struct MixerModel {
  std::string name;
  std::vector<MixerModelDestination> destinations;

  void Finish();
  const MixerModelLine* FindLine(uint32_t lineId) const;
  // The control and the line it belongs to; null when there is none.
  const MixerControl* FindControl(uint32_t controlId, const MixerModelLine** line) const;
};

// Channels a control's values are kept for: 1 for a uniform control, else the line's channels.
uint32_t MixerStoredChannels(const MixerControl& control, const MixerLine& line);

// The two controls the backends' models are built from: a volume running 0 … `maximum` in steps
// of one, and a mute shared by every channel, both named after their line.
MixerControl MixerVolumeControl(const std::string& lineName, uint32_t maximum);
MixerControl MixerMuteControl(const std::string& lineName);

// A mixer device over a model: the lookups and the channel rules are here, the values are the
// backend's.
class MixerModelDevice : public MixerDevice {
 public:
  MixerResult GetCaps(MixerCaps* caps) override;
  MixerResult GetDestination(uint32_t destination, MixerLine* line) override;
  MixerResult GetSource(uint32_t destination, uint32_t source, MixerLine* line) override;
  MixerResult GetLineByComponentType(uint32_t componentType, MixerLine* line) override;
  MixerResult GetLineControls(uint32_t lineId, std::vector<MixerControl>* controls) override;
  MixerResult GetLineControlByType(uint32_t lineId, uint32_t type,
                                   MixerControl* control) override;
  MixerResult GetControlDetails(uint32_t controlId, uint32_t channels,
                                std::vector<uint32_t>* values) override;
  MixerResult SetControlDetails(uint32_t controlId, uint32_t channels,
                                const std::vector<uint32_t>& values) override;

 protected:
  MixerModelDevice(MixerModel model, MixerNotifySink* sink);
  const MixerModel& Model() const { return model_; }

  // All stored channels × items values of a control; writes come checked against its range.
  virtual MixerResult ReadValues(const MixerControl& control, std::vector<uint32_t>* values) = 0;
  virtual MixerResult WriteValues(const MixerControl& control,
                                  const std::vector<uint32_t>& values) = 0;

 private:
  MixerModel model_;
  MixerNotifySink* sink_;
};

}  // namespace mervo

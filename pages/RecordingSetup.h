#pragma once

#include "mixer/CMixerMute.h"
#include "mixer/CMixerVolume.h"
#include "mixer/RecordLineControl.h"

#include <QObject>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QSlider;
class QWidget;

namespace mervo {

class DeviceSystems;
class SkinTable;
struct PageContext;

// The device, line, channel and volume controls both recording pages share, with their rules:
// the capture devices, the recording lines of the chosen device (the stereo-mix line chosen),
// the recording volume of the chosen line, the speakers' playback volume with its left and
// right boxes, the microphone heard through the speakers and its volume, the channel list and
// the link box. Each page names the controls' numbers and skin rectangles.
class RecordingSetup final : public QObject {
  Q_OBJECT

 public:
  // Control numbers and rectangle keys of one page.
  struct Control {
    int id;
    const char* rectKey;
  };
  struct Controls {
    Control device, line, channels, left, right, micHeard, micVolume, playVolume, recordVolume,
        link;
  };
  enum ChannelMode { kMono = 0, kStereo = 1, kSplit = 2 };

  // Makes the controls on `page`; the link box's caption says what it links.
  RecordingSetup(QWidget* page, const PageContext& context, const Controls& controls,
                 const char* linkCaption);
  // The mixer objects are closed and the line list is emptied.
  ~RecordingSetup() override;

  // Fills the devices and chooses the first with a recording line that has a volume, lists its
  // lines (the stereo-mix line selected, else line 0), shows that line's volume and ticks both
  // channel boxes. Returns the chosen device index (-1: none).
  int ChooseDevice();
  // Binds the playback volume, microphone heard and microphone volume to the speakers' mixer;
  // run after the engine has opened the device.
  void BindSpeakerControls();
  // The channel list (mono, stereo, and the split entry when the engine can write the two
  // channels to two files), stereo selected; the link box ticked.
  void FillChannels(bool offerSplit);
  void LayOut();

  int ChannelMode() const;
  bool LeftTicked() const;
  bool RightTicked() const;
  bool Linked() const { return linked_; }
  const std::vector<std::string>& LineNames() const { return lineNames_; }

 private:
  void OnLineNamed(int index, const std::string& name);
  void ShowLineVolume();
  void OnPlayVolumeReleased();
  void OnChannelBoxClicked();
  void OnChannelsChanged(int index);

  QWidget* page_;
  const SkinTable& skin_;
  DeviceSystems& devices_;
  Controls controls_;
  RecordLineControl lines_;
  CMixerVolume playVolume_;
  CMixerVolume micVolume_;
  CMixerMute micMute_;
  std::vector<std::string> lineNames_;
  int mixLine_ = 0;
  bool linked_ = true;

  QComboBox* devicesBox_;
  QComboBox* linesBox_;
  QComboBox* channelsBox_;
  QCheckBox* left_;
  QCheckBox* right_;
  QCheckBox* micHeard_;
  QCheckBox* link_;
  QSlider* micVolumeSlider_;
  QSlider* playVolumeSlider_;
  QSlider* recordVolumeSlider_;
};

}  // namespace mervo

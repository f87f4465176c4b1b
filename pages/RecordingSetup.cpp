/*
 * Builds and drives the recording controls of a page and ties them to mixer objects from the page
 * context's device systems: device, line and channel-mode lists, left, right, monitor and link
 * check boxes, and microphone, playback and record volume sliders. ChooseDevice fills the device
 * and line lists and picks the device. BindSpeakerControls opens the speaker mixer controls and
 * sets their sliders. FillChannels fills the channel modes, and LayOut places each control from
 * the skin. Volume handlers write to the mixer only when a slider is released.
 */
#include "pages/RecordingSetup.h"

#include "mixer/EnumRecordLines.h"
#include "pages/PageContext.h"
#include "platform/DeviceSystems.h"
#include "platform/mixer/MixerTypes.h"
#include "skin/CSkinnedWindow.h"
#include "skin/SkinControls.h"
#include "skin/SkinTable.h"
#include "ui/ControlId.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>

namespace mervo {
namespace {

QSlider* MakeVolumeSlider(QWidget* parent, int id) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  SetControlId(slider, id);
  slider->setTickPosition(QSlider::TicksBelow);
  return slider;
}

// Values are narrowed to int. A tick falls at every fifteenth of the maximum, so a maximum of 1500
// gives a tick every 100.
void SetSlider(QSlider* slider, int64_t minimum, int64_t maximum, int64_t position) {
  slider->setRange(static_cast<int>(minimum), static_cast<int>(maximum));
  slider->setTickInterval(static_cast<int>(maximum / 15));
  slider->setValue(static_cast<int>(position));
}

QComboBox* MakeList(QWidget* parent, int id) {
  auto* box = new QComboBox(parent);
  SetControlId(box, id);
  return box;
}

}  // namespace

// Each widget is a child of page, and this object is a QObject child of page too, so Qt deletes
// them all with the page. Using this as the context ends each connection when this object goes.
RecordingSetup::RecordingSetup(QWidget* page, const PageContext& context, const Controls& controls,
                               const char* linkCaption)
    : QObject(page),
      page_(page),
      skin_(context.skin),
      devices_(context.devices),
      controls_(controls),
      lines_(context.devices.Waves(), context.devices.Mixers()),
      playVolume_(context.devices.Mixers(), context.prompts),
      micVolume_(context.devices.Mixers(), context.prompts),
      micMute_(context.devices.Mixers(), context.prompts),
      devicesBox_(MakeList(page, controls.device.id)),
      linesBox_(MakeList(page, controls.line.id)),
      channelsBox_(MakeList(page, controls.channels.id)),
      left_(MakeSkinCheckBox(page, controls.left.id, "左")),
      right_(MakeSkinCheckBox(page, controls.right.id, "右")),
      micHeard_(MakeSkinCheckBox(page, controls.micHeard.id, "话筒监听")),
      link_(MakeSkinCheckBox(page, controls.link.id, linkCaption)),
      micVolumeSlider_(MakeVolumeSlider(page, controls.micVolume.id)),
      playVolumeSlider_(MakeVolumeSlider(page, controls.playVolume.id)),
      recordVolumeSlider_(MakeVolumeSlider(page, controls.recordVolume.id)) {
  connect(linesBox_, &QComboBox::activated, this, &RecordingSetup::ShowLineVolume);
  connect(channelsBox_, &QComboBox::activated, this, &RecordingSetup::OnChannelsChanged);
  // The record level is written only on release, to the line selected in the list.
  connect(recordVolumeSlider_, &QSlider::sliderReleased, this, [this] {
    lines_.SetRecordLine(linesBox_->currentIndex(), recordVolumeSlider_->value());
  });
  connect(playVolumeSlider_, &QSlider::sliderReleased, this,
          &RecordingSetup::OnPlayVolumeReleased);
  connect(micVolumeSlider_, &QSlider::sliderReleased, this, [this] {
    const auto value = static_cast<uint32_t>(micVolumeSlider_->value());
    micVolume_.SetValues(value, value);
  });
  connect(left_, &QCheckBox::clicked, this, &RecordingSetup::OnChannelBoxClicked);
  connect(right_, &QCheckBox::clicked, this, &RecordingSetup::OnChannelBoxClicked);
  connect(micHeard_, &QCheckBox::clicked, this,
          [this](bool ticked) { micMute_.SetMute(ticked ? 0 : 1); });
  connect(link_, &QCheckBox::clicked, this, [this](bool ticked) { linked_ = ticked; });
}

RecordingSetup::~RecordingSetup() {
  playVolume_.Close();
  micVolume_.Close();
  micMute_.Close();
  lineNames_.clear();
}

int RecordingSetup::ChooseDevice() {
  lineNames_.clear();
  WaveSystem& waves = devices_.Waves();
  const int count = waves.CaptureDeviceCount();
  for (int index = 0; index < count; ++index) {
    std::string name;
    // Devices whose name cannot be read, or is empty, are left out of the list.
    if (!waves.CaptureDeviceName(index, &name) || name.empty()) continue;
    devicesBox_->addItem(QString::fromStdString(name), index);
  }
  // A sorted list: each entry keeps its device index, so the sort never changes the device.
  devicesBox_->model()->sort(0);
  // findData gives -1 when the record device is not listed, which leaves no selection and a device
  // of -1.
  devicesBox_->setCurrentIndex(devicesBox_->findData(lines_.FindRecordDevice()));
  const int device = devicesBox_->currentIndex() < 0 ? -1 : devicesBox_->currentData().toInt();

  lines_.SetDevice(device);
  // Each record line of the device is added through OnLineNamed in enumeration order, which also
  // picks mixLine_.
  EnumRecordLines(devices_.Waves(), devices_.Mixers(), device,
                  [this](uint32_t source, const MixerLine& line) {
                    OnLineNamed(static_cast<int>(source), line.name);
                    return 1;
                  });
  // An empty list leaves no selection; otherwise the mix line is preselected.
  linesBox_->setCurrentIndex(lineNames_.empty() ? -1 : mixLine_);
  ShowLineVolume();
  left_->setChecked(true);
  right_->setChecked(true);
  return device;
}

void RecordingSetup::BindSpeakerControls() {
  playVolume_.Open(nullptr, kMixerDstSpeakers, kMixerSrcWaveOut, kMixerControlVolume);
  // Each slider takes its range and position from the control that was just opened.
  const VolumeSliderSetting play = BindVolumeSlider(playVolume_);
  SetSlider(playVolumeSlider_, play.minimum, play.maximum, play.position);
  micMute_.Open(nullptr, kMixerDstSpeakers, kMixerSrcMicrophone);
  // The monitor box is ticked when the microphone is not muted on the speakers.
  micHeard_->setChecked(micMute_.GetMute() == 0);
  micVolume_.Open(nullptr, kMixerDstSpeakers, kMixerSrcMicrophone, kMixerControlVolume);
  const VolumeSliderSetting mic = BindVolumeSlider(micVolume_);
  SetSlider(micVolumeSlider_, mic.minimum, mic.maximum, mic.position);
}

void RecordingSetup::FillChannels(bool offerSplit) {
  channelsBox_->addItems({"单声道", "立体声"});
  if (offerSplit) channelsBox_->addItem("左右分离");
  // kStereo is selected whether or not the split mode is offered.
  channelsBox_->setCurrentIndex(kStereo);
  link_->setChecked(linked_);
}

void RecordingSetup::LayOut() {
  // Each of the ten controls is found on the page by id and placed at its skin rectangle.
  for (const Control& c :
       {controls_.device, controls_.line, controls_.channels, controls_.left, controls_.right,
        controls_.micHeard, controls_.micVolume, controls_.playVolume, controls_.recordVolume,
        controls_.link})
    FindControl(page_, c.id)->setGeometry(ToQRect(skin_.Rect(c.rectKey)));
}

void RecordingSetup::OnLineNamed(int index, const std::string& name) {
  linesBox_->addItem(QString::fromStdString(name));
  lineNames_.push_back(name);
  // lineNames_ and the list grow together. When several names match, the last one wins mixLine_.
  if (IsMixLineName(name)) mixLine_ = index;
}

void RecordingSetup::ShowLineVolume() {
  int64_t maximum = 0;
  int64_t minimum = 0;
  const int64_t volume = lines_.GetRecordLine(linesBox_->currentIndex(), &maximum, &minimum);
  // A negative result means the level could not be read, and the slider is then left as it was.
  if (volume < 0) return;
  SetSlider(recordVolumeSlider_, minimum, maximum, volume);
}

int RecordingSetup::ChannelMode() const { return channelsBox_->currentIndex(); }
bool RecordingSetup::LeftTicked() const { return left_->isChecked(); }
bool RecordingSetup::RightTicked() const { return right_->isChecked(); }

void RecordingSetup::OnPlayVolumeReleased() {
  const auto position = static_cast<uint32_t>(playVolumeSlider_->value());
  const bool left = LeftTicked();
  const bool right = RightTicked();
  // With one box ticked, that channel gets the level and the other gets 0, and with both ticked
  // both channels get it. With neither ticked, a level of 0 sets 0,0, while any other level ticks
  // both boxes again and sets both; for example, 40 gives 40,40.
  if (left && !right) {
    playVolume_.SetValues(position, 0);
  } else if (right && !left) {
    playVolume_.SetValues(0, position);
  } else if (left && right) {
    playVolume_.SetValues(position, position);
  } else if (position == 0) {
    playVolume_.SetValues(0, 0);
  } else {
    left_->setChecked(true);
    right_->setChecked(true);
    playVolume_.SetValues(position, position);
  }
}

void RecordingSetup::OnChannelBoxClicked() {
  const auto position = static_cast<uint32_t>(playVolumeSlider_->value());
  const bool left = LeftTicked();
  const bool right = RightTicked();
  if (left && !right) {
    playVolume_.SetValues(position, 0);
  } else if (right && !left) {
    playVolume_.SetValues(0, position);
  } else {
    // With neither box ticked, both channels get the level but the boxes stay unticked.
    playVolume_.SetValues(position, position);
  }
}

void RecordingSetup::OnChannelsChanged(int index) {
  // Only the split mode ticks and enables both boxes; other modes leave them untouched.
  if (index != kSplit) return;
  left_->setChecked(true);
  right_->setChecked(true);
  left_->setEnabled(true);
  right_->setEnabled(true);
}

}  // namespace mervo

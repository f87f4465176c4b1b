// The sound-server backend's mixer: its layout, and its controls on a daemon of the test's own.
#include "NoticeRecorder.h"
#include "platform/mixer/pulse/PulseMixerMap.h"
#include "platform/mixer/pulse/PulseMixerSystem.h"
#include "platform/pulse/PulseServer.h"
#include "support/PulseDaemon.h"

#include <gtest/gtest.h>

#include <vector>

namespace mervo {
namespace {

using test::PumpUntil;

// Returns the names of the recording destination's lines in order. at() throws if the model has
// fewer than two destinations.
std::vector<std::string> RecordingLineNames(const MixerModel& model) {
  std::vector<std::string> names;
  for (const auto& source : model.destinations.at(1).sources) names.push_back(source.line.name);
  return names;
}

TEST(PulseMixerMapTest, InputsComeFirstAndTheDefaultOutputsMonitorLast) {
  PulseSnapshot snapshot;
  snapshot.serverName = "pulseaudio 16.1";
  snapshot.defaultSink = "hdmi";
  snapshot.defaultSource = "usb-mic";
  snapshot.sinks = {{0, "hdmi", "HDMI Output", 2, "", ""}, {1, "usb", "USB Headset", 2, "", ""}};
  // Each source entry ends with the description of the sink it monitors (empty for non-monitors)
  // and then the active port name. The expectations below show the first feeding the Stereo Mix
  // label and the second picking the component type.
  snapshot.sources = {{0, "hdmi.monitor", "Monitor of HDMI", 2, "HDMI Output", ""},
                      {1, "usb-mic", "USB Headset Mono", 1, "", "analog-input-mic"},
                      {2, "usb.monitor", "Monitor of USB", 2, "USB Headset", ""},
                      {3, "board", "Built-in Audio", 2, "", "analog-input-linein"}};
  const PulseMixerMap map = MapPulseMixer(snapshot, false);
  // Real inputs come first, in snapshot order. Monitors come after them, with the default sink's
  // monitor moved to the end even though it comes first in the snapshot.
  EXPECT_EQ(RecordingLineNames(map.model),
            (std::vector<std::string>{"USB Headset Mono", "Built-in Audio",
                                      "Stereo Mix (USB Headset)", "Stereo Mix (HDMI Output)"}));
  // recordSources holds the server's source names in the same order as the line names above.
  EXPECT_EQ(map.recordSources,
            (std::vector<std::string>{"usb-mic", "board", "usb.monitor", "hdmi.monitor"}));
  const auto& lines = map.model.destinations[1].sources;
  EXPECT_EQ(lines[0].line.componentType, kMixerSrcMicrophone);
  EXPECT_EQ(lines[0].line.channels, 1u);
  EXPECT_EQ(lines[1].line.componentType, kMixerSrcLine);
  EXPECT_EQ(lines[3].line.componentType, kMixerSrcAnalog);
  // The selector has one item per recording line.
  EXPECT_EQ(map.model.destinations[1].line.controls.at(0).multipleItems, 4u);

  const auto& speakers = map.model.destinations[0];
  // The speakers destination takes the default sink's description as its name.
  EXPECT_EQ(speakers.line.line.name, "HDMI Output");
  EXPECT_EQ(speakers.sources.at(0).line.componentType, kMixerSrcWaveOut);
  EXPECT_EQ(speakers.sources.at(1).line.componentType, kMixerSrcMicrophone);
  // Every control has its binding, under its own id.
  size_t controls = 0;
  for (const auto& dest : map.model.destinations) {
    controls += dest.line.controls.size();
    for (const auto& source : dest.sources) controls += source.controls.size();
  }
  // There is one binding per control, counted across both destinations and all their lines.
  ASSERT_EQ(map.bindings.size(), controls);
  const MixerModelLine* line = nullptr;
  for (const PulseBinding& binding : map.bindings)
    EXPECT_NE(map.model.FindControl(binding.controlId, &line), nullptr);
  EXPECT_EQ(map.bindings[2].kind, PulseBinding::Kind::kSinkVolume);
  EXPECT_EQ(map.bindings[2].object, "hdmi");
  // The last binding belongs to the default sink's monitor, matching the last recording line.
  EXPECT_EQ(map.bindings.back().object, "hdmi.monitor");

  // With the second argument true, the Stereo Mix label takes another wording but keeps the sink
  // description in parentheses.
  EXPECT_EQ(RecordingLineNames(MapPulseMixer(snapshot, true).model).back(), "混音 (HDMI Output)");
  PulseSnapshot bare;
  // An empty snapshot has no recording lines, so the recording destination gets no selector.
  EXPECT_TRUE(MapPulseMixer(bare, false).model.destinations[1].line.controls.empty());
}

// Collects the ids of changed controls in arrival order; Saw searches them linearly.
class ChangeRecorder final : public MixerNotifySink {
 public:
  void OnMixerControlChange(uint32_t controlId) override { changed.push_back(controlId); }
  bool Saw(uint32_t id) const { return std::find(changed.begin(), changed.end(), id) != changed.end(); }
  std::vector<uint32_t> changed;
};

class PulseMixerTest : public ::testing::Test {
 protected:
  // Without a running daemon the fixture opens nothing and leaves mixer_ null, and each test
  // begins with MERVO_REQUIRE_PULSE(daemon_) before using it.
  void SetUp() override {
    test::EnsureApplication();
    if (!daemon_.Running()) return;
    server_ = PulseServer::Shared();
    ASSERT_NE(server_, nullptr);
    mixers_ = std::make_unique<PulseMixerSystem>(server_);
    // The server backend exposes exactly one mixer.
    ASSERT_EQ(mixers_->Count(), 1u);
    ASSERT_EQ(mixers_->Open(0, &changes_, &mixer_), kMixerOk);
  }
  // Releases in reverse order of creation: the mixer device, then the system, then this fixture's
  // share of the server. Calling it a second time is harmless, since resetting an empty pointer
  // does nothing.
  void TearDown() override {
    mixer_.reset();
    mixers_.reset();
    server_.reset();
  }

  // The control of `type` on the line of `componentType` under `destinationType`.
  MixerControl Control(uint32_t destinationType, uint32_t componentType, uint32_t type,
                       const std::string& namePart = {}) {
    // Takes the first source whose component type matches and whose name holds namePart, and an
    // empty namePart matches any name. With no match it records a failure and returns a default
    // control.
    MixerLine dest;
    EXPECT_EQ(mixer_->GetLineByComponentType(destinationType, &dest), kMixerOk);
    for (uint32_t s = 0; s < dest.connections; ++s) {
      MixerLine line;
      mixer_->GetSource(dest.destination, s, &line);
      if (line.componentType != componentType || line.name.find(namePart) == std::string::npos)
        continue;
      MixerControl control;
      EXPECT_EQ(mixer_->GetLineControlByType(line.lineId, type, &control), kMixerOk);
      return control;
    }
    ADD_FAILURE() << "no such line";
    return {};
  }
  void Set(const MixerControl& control, uint32_t value) {
    // Sets a single channel.
    ASSERT_EQ(mixer_->SetControlDetails(control.id, 1, {value}), kMixerOk) << control.name;
  }
  uint32_t Get(const MixerControl& control) {
    std::vector<uint32_t> values;
    EXPECT_EQ(mixer_->GetControlDetails(control.id, 1, &values), kMixerOk);
    // Returns 0 when no value came back.
    return values.empty() ? 0 : values[0];
  }
  bool LoopbackLoaded() {
    // The microphone line under the speakers is played through a loopback module, so its presence
    // in the daemon's module list shows whether that line is live.
    return daemon_.Pactl("list short modules").find("module-loopback") != std::string::npos;
  }

  test::PulseDaemon daemon_;
  std::shared_ptr<PulseServer> server_;
  std::unique_ptr<PulseMixerSystem> mixers_;
  ChangeRecorder changes_;
  std::unique_ptr<MixerDevice> mixer_;
};

TEST_F(PulseMixerTest, LineAndWaveVolumesAreTheServers) {
  MERVO_REQUIRE_PULSE(daemon_);
  const MixerControl mic = Control(kMixerDstWaveIn, kMixerSrcMicrophone, kMixerControlVolume);
  // Half of kPulseVolumeMax shows as 50% on the server's mic source.
  Set(mic, kPulseVolumeMax / 2);
  EXPECT_NE(daemon_.Pactl("get-source-volume mic").find(" 50%"), std::string::npos)
      << daemon_.Pactl("get-source-volume mic");
  // Stereo Mix is also an analog line, so the name part picks it out, and its volume is that of
  // the speakers monitor.
  const MixerControl mix = Control(kMixerDstWaveIn, kMixerSrcAnalog, kMixerControlVolume, "Stereo Mix");
  Set(mix, kPulseVolumeMax / 4);
  EXPECT_NE(daemon_.Pactl("get-source-volume speakers.monitor").find(" 25%"), std::string::npos);

  const MixerControl wave = Control(kMixerDstSpeakers, kMixerSrcWaveOut, kMixerControlVolume);
  // Sets two channels at once, left to a quarter and right to a half, so both percentages must
  // appear.
  ASSERT_EQ(mixer_->SetControlDetails(wave.id, 2, {kPulseVolumeMax / 4, kPulseVolumeMax / 2}), kMixerOk);
  const std::string volume = daemon_.Pactl("get-sink-volume speakers");
  EXPECT_NE(volume.find(" 25%"), std::string::npos) << volume;
  EXPECT_NE(volume.find(" 50%"), std::string::npos) << volume;
  const MixerControl mute = Control(kMixerDstSpeakers, kMixerSrcWaveOut, kMixerControlMute);
  Set(mute, 1);
  EXPECT_NE(daemon_.Pactl("get-sink-mute speakers").find("yes"), std::string::npos);
  EXPECT_EQ(Get(mute), 1u);
  Set(mute, 0);
  EXPECT_NE(daemon_.Pactl("get-sink-mute speakers").find("no"), std::string::npos);
  // A value above kPulseVolumeMax is refused.
  EXPECT_EQ(mixer_->SetControlDetails(wave.id, 1, {kPulseVolumeMax + 1}), kMixerInvalidValue);
}

TEST_F(PulseMixerTest, TheSelectorChoosesTheSourceCaptureRecords) {
  MERVO_REQUIRE_PULSE(daemon_);
  MixerLine recording;
  ASSERT_EQ(mixer_->GetLineByComponentType(kMixerDstWaveIn, &recording), kMixerOk);
  // The daemon offers two sources: the microphone and the speakers monitor.
  ASSERT_EQ(recording.connections, 2u);
  MixerControl selector;
  ASSERT_EQ(mixer_->GetLineControlByType(recording.lineId, kMixerControlMux, &selector), kMixerOk);
  std::vector<uint32_t> items;
  ASSERT_EQ(mixer_->GetControlDetails(selector.id, 1, &items), kMixerOk);
  // The items run opposite to the source order, so the last item stands for source 0, the
  // microphone.
  EXPECT_EQ(items, (std::vector<uint32_t>{0, 1})) << "the default source, the microphone, at first";
  // Setting item 0 selects source 1, the speakers monitor.
  ASSERT_EQ(mixer_->SetControlDetails(selector.id, 1, {1, 0}), kMixerOk);
  EXPECT_EQ(server_->SelectedSource(), "speakers.monitor");
  // A selector accepts exactly one set item, so two set items are refused.
  EXPECT_EQ(mixer_->SetControlDetails(selector.id, 1, {1, 1}), kMixerInvalidValue);
  // The choice is kept by the program's server connection as SelectedSource and is not written to
  // the server's default source.
  EXPECT_NE(daemon_.Pactl("get-default-source").find("mic"), std::string::npos)
      << "the desktop's default source stays as it was";
}

TEST_F(PulseMixerTest, TheMicrophoneLineIsALoopbackThatGoesWhenMutedAndAtExit) {
  MERVO_REQUIRE_PULSE(daemon_);
  const MixerControl mute = Control(kMixerDstSpeakers, kMixerSrcMicrophone, kMixerControlMute);
  const MixerControl volume = Control(kMixerDstSpeakers, kMixerSrcMicrophone, kMixerControlVolume);
  // The microphone line starts muted, with no loopback loaded.
  EXPECT_EQ(Get(mute), 1u);
  EXPECT_FALSE(LoopbackLoaded());
  Set(volume, kPulseVolumeMax / 2);  // kept until the loopback exists
  // Unmuting loads the loopback, which takes the volume that was set while muted.
  Set(mute, 0);
  EXPECT_TRUE(LoopbackLoaded());
  EXPECT_EQ(Get(mute), 0u);
  const std::string inputs = daemon_.Pactl("list sink-inputs");
  EXPECT_NE(inputs.find("50%"), std::string::npos) << inputs;
  // While the loopback exists, the volume goes straight to its sink input and reads back
  // unchanged.
  Set(volume, kPulseVolumeMax / 4);
  EXPECT_NE(daemon_.Pactl("list sink-inputs").find("25%"), std::string::npos);
  EXPECT_EQ(Get(volume), kPulseVolumeMax / 4);
  // Muting unloads the loopback, and unmuting again loads a new one.
  Set(mute, 1);
  EXPECT_FALSE(LoopbackLoaded());
  Set(mute, 0);
  EXPECT_TRUE(LoopbackLoaded());
  TearDown();  // the program lets go of the server
  EXPECT_FALSE(LoopbackLoaded());
}

TEST_F(PulseMixerTest, AChangeMadeElsewhereArrivesAsAChangeNotice) {
  MERVO_REQUIRE_PULSE(daemon_);
  const MixerControl wave = Control(kMixerDstSpeakers, kMixerSrcWaveOut, kMixerControlVolume);
  const MixerControl mic = Control(kMixerDstWaveIn, kMixerSrcMicrophone, kMixerControlVolume);
  // The volume is changed by pactl, outside the program, so only the server's change events can
  // bring the notice.
  daemon_.Pactl("set-sink-volume speakers 40%");
  ASSERT_TRUE(PumpUntil([&] { return changes_.Saw(wave.id); }));
  // Expects 40% of kPulseVolumeMax, truncated to an integer.
  EXPECT_EQ(Get(wave), static_cast<uint32_t>(kPulseVolumeMax * 0.4));
  // A sink change must not mark the microphone control, which is backed by a source.
  EXPECT_FALSE(changes_.Saw(mic.id));
  daemon_.Pactl("set-source-volume mic 30%");
  ASSERT_TRUE(PumpUntil([&] { return changes_.Saw(mic.id); }));
}

}  // namespace
}  // namespace mervo

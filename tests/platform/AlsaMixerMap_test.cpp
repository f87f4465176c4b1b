/*
 * Checks how the ALSA mixer mapping turns a card's element list into a model of destinations,
 * lines and controls, with bindings that lead back to element indices. It also checks how volumes
 * scale between an element's range and the mixer's range. On a machine with a sound card, it
 * checks that every control of the first card reads. The mapping tests build element lists by
 * hand, so the element indices in the expectations are positions in those lists. BindingOf ties a
 * model control back to its binding through the control id.
 */
#include "platform/alsa/AlsaCards.h"
#include "platform/mixer/alsa/AlsaMixerMap.h"
#include "platform/mixer/alsa/AlsaMixerSystem.h"

#include <gtest/gtest.h>

namespace mervo {
namespace {

// Builds a playback element with both a volume and a switch. `mono` marks a single-channel
// element, like the Mic below, whose line reports one channel.
AlsaElementInfo Playback(const std::string& name, long max, bool mono = false) {
  AlsaElementInfo e;
  e.name = name;
  e.playbackVolume = e.playbackSwitch = true;
  e.playbackMono = mono;
  e.playbackMax = max;
  return e;
}

// Builds a capture-volume element with an optional switch. A card that has a selector enumeration
// needs no switches, while a card without one selects through them.
AlsaElementInfo Capture(const std::string& name, long max, bool captureSwitch) {
  AlsaElementInfo e;
  e.name = name;
  e.captureVolume = true;
  e.captureSwitch = captureSwitch;
  e.captureMax = max;
  return e;
}

// Searches the bindings in order for the control's id and returns nullptr when no binding carries
// it.
const AlsaBinding* BindingOf(const AlsaMixerMap& map, const MixerControl& control) {
  for (const AlsaBinding& b : map.bindings)
    if (b.controlId == control.id) return &b;
  return nullptr;
}

// A typical HD-audio card: Master, PCM, Mic, one "Capture" volume and an "Input Source"
// enumeration.
TEST(AlsaMixerMapTest, ACaptureSourceEnumerationBecomesTheRecordingLinesAndSelector) {
  AlsaElementInfo source;
  source.name = "Input Source";
  source.captureItems = {"Mic", "Line", "Stereo Mix"};
  // Element indices follow this order: 0 Master, 1 PCM, 2 Mic (playback, mono), 3 Capture, 4 Input
  // Source, 5 Mic (capture, max 3).
  const std::vector<AlsaElementInfo> elements = {
      Playback("Master", 87), Playback("PCM", 255), Playback("Mic", 31, true),
      Capture("Capture", 63, true), source, Capture("Mic", 3, false)};
  const AlsaMixerMap map = MapAlsaMixer("HDA Intel", elements);

  ASSERT_EQ(map.model.destinations.size(), 2u);
  const MixerModelDestination& speakers = map.model.destinations[0];
  EXPECT_EQ(speakers.line.line.componentType, kMixerDstSpeakers);
  ASSERT_EQ(speakers.sources.size(), 2u);
  EXPECT_EQ(speakers.sources[0].line.componentType, kMixerSrcWaveOut);
  EXPECT_EQ(BindingOf(map, speakers.sources[0].controls[0])->element, 1u);  // PCM
  const MixerModelLine& mic = speakers.sources[1];
  EXPECT_EQ(mic.line.componentType, kMixerSrcMicrophone);
  EXPECT_EQ(mic.line.channels, 1u);
  ASSERT_EQ(mic.controls.size(), 2u);
  EXPECT_EQ(mic.controls[1].type, kMixerControlMute);
  EXPECT_EQ(BindingOf(map, mic.controls[1])->kind, AlsaBinding::Kind::kPlaybackMute);

  const MixerModelDestination& recording = map.model.destinations[1];
  EXPECT_EQ(recording.line.line.componentType, kMixerDstWaveIn);
  ASSERT_EQ(recording.line.controls.size(), 1u);
  const MixerControl& selector = recording.line.controls[0];
  EXPECT_EQ(selector.type, kMixerControlMux);
  EXPECT_EQ(selector.multipleItems, 3u);
  EXPECT_EQ(BindingOf(map, selector)->element, 4u);
  ASSERT_EQ(recording.sources.size(), 3u);
  // The enumeration items Mic, Line and Stereo Mix become microphone, line and analog lines, in
  // that order.
  const uint32_t types[] = {kMixerSrcMicrophone, kMixerSrcLine, kMixerSrcAnalog};
  const size_t volumeElements[] = {5, 3, 3};  // Mic's own capture volume, else "Capture"
  for (size_t s = 0; s < 3; ++s) {
    EXPECT_EQ(recording.sources[s].line.name, source.captureItems[s]);
    EXPECT_EQ(recording.sources[s].line.componentType, types[s]);
    const AlsaBinding* b = BindingOf(map, recording.sources[s].controls.at(0));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->kind, AlsaBinding::Kind::kCaptureVolume);
    EXPECT_EQ(b->element, volumeElements[s]);
  }
  // Ten bindings in all; the trailing 1 + 3 are the selector and the three recording-line volumes
  // checked above.
  EXPECT_EQ(map.bindings.size(), 2u + 2u + 2u + 1u + 3u);
}

TEST(AlsaMixerMapTest, CaptureSwitchesSelectWhenThereIsNoEnumeration) {
  const std::vector<AlsaElementInfo> elements = {Capture("Mic", 31, true),
                                                 Capture("Line", 31, true),
                                                 Capture("Capture", 15, true)};
  const AlsaMixerMap map = MapAlsaMixer("AC97", elements);
  // There is no enumeration here, so Mic and Line become the recording lines, while the element
  // named Capture does not.
  const MixerModelDestination& recording = map.model.destinations[1];
  ASSERT_EQ(recording.sources.size(), 2u);
  const AlsaBinding* selector = BindingOf(map, recording.line.controls.at(0));
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(selector->kind, AlsaBinding::Kind::kSourceSwitches);
  // The switch selector keeps the element indices of Mic and Line, 0 and 1.
  EXPECT_EQ(selector->switches, (std::vector<size_t>{0, 1}));
  // With no playback elements, the speakers destination gets no sources.
  EXPECT_TRUE(map.model.destinations[0].sources.empty());
}

TEST(AlsaMixerMapTest, VolumesScaleBetweenTheElementRangeAndTheMixerRange) {
  struct Case {
    long raw, min, max;
    uint32_t value;
  };
  // Worked cases: the ends of 0..31 map to 0 and kAlsaVolumeMax, the midpoint -20 of -40..0 maps
  // to 32768, and the empty range 5..5 maps to 0.
  const Case cases[] = {{0, 0, 31, 0}, {31, 0, 31, kAlsaVolumeMax}, {-20, -40, 0, 32768},
                        {5, 5, 5, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(AlsaToMixerVolume(c.raw, c.min, c.max), c.value) << c.raw;
    // The round trip back to the raw value is checked only where max exceeds min, so the empty
    // range 5..5 is checked one way only.
    if (c.max > c.min) {
      EXPECT_EQ(MixerToAlsaVolume(c.value, c.min, c.max), c.raw) << c.raw;
    }
  }
}

// On a machine with a sound card: every control the card's mixer shows reads back.
TEST(AlsaMixerSystemTest, EveryControlOfTheFirstCardReads) {
  // Skips rather than fails when no card is listed.
  if (AlsaCards().empty()) GTEST_SKIP() << "no sound card";
  AlsaMixerSystem mixers;
  std::unique_ptr<MixerDevice> mixer;
  ASSERT_EQ(mixers.Open(0, nullptr, &mixer), kMixerOk);
  for (uint32_t type : {kMixerDstSpeakers, kMixerDstWaveIn}) {
    MixerLine destination;
    ASSERT_EQ(mixer->GetLineByComponentType(type, &destination), kMixerOk);
    std::vector<MixerLine> lines{destination};
    // A destination's sources are indexed 0..connections-1. Each one is added to the list after
    // the destination line itself, so the controls of both kinds of line get read.
    for (uint32_t s = 0; s < destination.connections; ++s) {
      lines.emplace_back();
      ASSERT_EQ(mixer->GetSource(destination.destination, s, &lines.back()), kMixerOk);
    }
    for (const MixerLine& line : lines) {
      std::vector<MixerControl> controls;
      ASSERT_EQ(mixer->GetLineControls(line.lineId, &controls), kMixerOk);
      for (const MixerControl& control : controls) {
        std::vector<uint32_t> values;
        // Reads one channel per control, which is enough to exercise the read path for every
        // control.
        EXPECT_EQ(mixer->GetControlDetails(control.id, 1, &values), kMixerOk) << control.name;
      }
    }
  }
}

}  // namespace
}  // namespace mervo

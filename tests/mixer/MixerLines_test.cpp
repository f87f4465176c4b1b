/*
 * Tests the record-line, volume and mute classes against the virtual mixer and wave systems, and
 * against small MixerSystem and WaveSystem subclasses that refuse the probe format, have no mixer,
 * or fail to read one source index. Record-line selection is checked by reading the wave-in
 * destination's mux control through SelectorItems, whose items run in the reverse of line numbers.
 * Each fixture test gets fresh waves_ and mixers_, a RecordLineControl built on them, and
 * ScriptedPrompts that collects the messages the classes report. Tests can therefore assert on
 * both the mixer's state and the reported text.
 */
#include "mixer/CMixerMute.h"
#include "mixer/CMixerVolume.h"
#include "mixer/CRecordLine.h"
#include "mixer/EnumRecordLines.h"
#include "mixer/RecordLineControl.h"
#include "platform/mixer/virtual/VirtualMixerSystem.h"
#include "platform/wave/virtual/VirtualWaveSystem.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

namespace mervo {
namespace {

constexpr uint32_t kMax = VirtualMixerSystem::kVolumeMax;

// The virtual card's selector, as the items that are on.
std::vector<uint32_t> SelectorItems(MixerSystem& mixers) {
  std::unique_ptr<MixerDevice> mixer;
  // Device 0 is opened again on each call, so the read shows what the classes under test left in
  // the mixer system passed in.
  EXPECT_EQ(mixers.Open(0, nullptr, &mixer), kMixerOk);
  MixerLine recording;
  EXPECT_EQ(mixer->GetLineByComponentType(kMixerDstWaveIn, &recording), kMixerOk);
  MixerControl selector;
  EXPECT_EQ(mixer->GetLineControlByType(recording.lineId, kMixerControlMux, &selector), kMixerOk);
  std::vector<uint32_t> values;
  // One channel gives one value per mux item. On this card that is three entries, and item 0
  // belongs to the highest line.
  EXPECT_EQ(mixer->GetControlDetails(selector.id, 1, &values), kMixerOk);
  return values;
}

// A wave system whose capture devices refuse the format the recording lines probe with.
class ProbeRefusingWaves final : public WaveSystem {
 public:
  // One device of each kind exists, so the failures below come from the open itself and not from
  // an empty device list. Names are never available.
  int CaptureDeviceCount() override { return 1; }
  int OutputDeviceCount() override { return 1; }
  bool CaptureDeviceName(int, std::string*) override { return false; }
  bool OutputDeviceName(int, std::string*) override { return false; }
  WaveResult OpenCapture(int, const PcmFormat&, WaveNoticeSink*,
                         std::unique_ptr<WaveInDevice>*) override {
    // Every format is refused, the probe format included, so no record device can be found.
    return kWaveBadFormat;
  }
  WaveResult OpenOutput(int, const PcmFormat&, WaveNoticeSink*,
                        std::unique_ptr<WaveOutDevice>*) override {
    return kWaveBadFormat;
  }
};

// A system with no mixer cards: Count is 0, and opening any id fails with kMixerBadDeviceId.
class NoMixers final : public MixerSystem {
 public:
  uint32_t Count() override { return 0; }
  MixerResult Open(uint32_t, MixerNotifySink*, std::unique_ptr<MixerDevice>*) override {
    return kMixerBadDeviceId;
  }
};

// The virtual mixer, except that source line `broken` of every destination cannot be read.
class BrokenSourceMixers final : public MixerSystem {
 public:
  explicit BrokenSourceMixers(uint32_t broken) : broken_(broken) {}
  uint32_t Count() override { return 1; }
  MixerResult Open(uint32_t id, MixerNotifySink* sink,
                   std::unique_ptr<MixerDevice>* device) override {
    std::unique_ptr<MixerDevice> inner;
    // Each Open wraps a device from a temporary VirtualMixerSystem, so the forwarded calls see the
    // virtual card's layout.
    if (MixerResult r = VirtualMixerSystem().Open(id, sink, &inner); r != kMixerOk) return r;
    *device = std::make_unique<Device>(std::move(inner), broken_);
    return kMixerOk;
  }

 private:
  class Device final : public MixerDevice {
   public:
    Device(std::unique_ptr<MixerDevice> inner, uint32_t broken)
        : inner_(std::move(inner)), broken_(broken) {}
    MixerResult GetCaps(MixerCaps* c) override { return inner_->GetCaps(c); }
    MixerResult GetDestination(uint32_t d, MixerLine* l) override {
      return inner_->GetDestination(d, l);
    }
    MixerResult GetSource(uint32_t d, uint32_t s, MixerLine* l) override {
      // Only this call is altered. kMixerError applies to index broken_ under every destination d,
      // while all other calls pass straight through.
      return s == broken_ ? kMixerError : inner_->GetSource(d, s, l);
    }
    MixerResult GetLineByComponentType(uint32_t t, MixerLine* l) override {
      return inner_->GetLineByComponentType(t, l);
    }
    MixerResult GetLineControls(uint32_t id, std::vector<MixerControl>* c) override {
      return inner_->GetLineControls(id, c);
    }
    MixerResult GetLineControlByType(uint32_t id, uint32_t t, MixerControl* c) override {
      return inner_->GetLineControlByType(id, t, c);
    }
    MixerResult GetControlDetails(uint32_t id, uint32_t ch, std::vector<uint32_t>* v) override {
      return inner_->GetControlDetails(id, ch, v);
    }
    MixerResult SetControlDetails(uint32_t id, uint32_t ch,
                                  const std::vector<uint32_t>& v) override {
      return inner_->SetControlDetails(id, ch, v);
    }

   private:
    std::unique_ptr<MixerDevice> inner_;
    uint32_t broken_;
  };
  uint32_t broken_;
};

class MixerLinesTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so waves_ and mixers_ exist before lines_ is
  // constructed from them.
  VirtualWaveSystem waves_{{"silence", "", false}};
  VirtualMixerSystem mixers_;
  RecordLineControl lines_{waves_, mixers_};
  // Collects the reported messages, so tests can check their text and order.
  test::ScriptedPrompts prompts_;
};

TEST_F(MixerLinesTest, SelectingALineTurnsOnItsItemCountedFromTheEnd) {
  for (int line : {0, 1, 2}) {
    CRecordLine record(waves_, mixers_, line, 0);
    ASSERT_TRUE(record.IsValid());
    record.SelectAsSource();
    std::vector<uint32_t> expected(3, 0);
    expected[2 - line] = 1;
    EXPECT_EQ(SelectorItems(mixers_), expected) << "line " << line;
    // SelectedRecordLine maps the item that is on back to a line, so it must give the line just
    // selected.
    EXPECT_EQ(SelectedRecordLine(waves_, mixers_, 0), line);
  }
  // A line the card does not have is not valid and selects nothing.
  CRecordLine missing(waves_, mixers_, 3, 0);
  EXPECT_FALSE(missing.IsValid());
  // An invalid line reports -1 as its maximum.
  EXPECT_EQ(missing.GetMax(), -1);
  missing.SelectAsSource();
  EXPECT_EQ(SelectorItems(mixers_), (std::vector<uint32_t>{1, 0, 0}));
}

TEST_F(MixerLinesTest, SetRecordLineSetsTheVolumeWithinRangeAndAlwaysSelects) {
  lines_.SetRecordLine(1, 1000);
  lines_.SetRecordLine(1, -1);
  EXPECT_EQ(CRecordLine(waves_, mixers_, 1, 0).GetVolume(), kMax);
  lines_.SetRecordLine(0, 1000);
  lines_.SetRecordLine(0, int64_t{kMax} + 1);
  EXPECT_EQ(CRecordLine(waves_, mixers_, 0, 0).GetVolume(), 1000);
  EXPECT_EQ(SelectorItems(mixers_), (std::vector<uint32_t>{0, 0, 1}));
}

TEST_F(MixerLinesTest, GetRecordLineReportsTheRangeAndMakesTheLineTheSource) {
  lines_.SetRecordLine(2, 1234);
  lines_.SetRecordLine(0, -1);
  int64_t maximum = 0;
  // Starts at 7 so the check below proves GetRecordLine wrote the minimum of 0.
  int64_t minimum = 7;
  EXPECT_EQ(lines_.GetRecordLine(2, &maximum, &minimum), 1234);
  EXPECT_EQ(maximum, kMax);
  EXPECT_EQ(minimum, 0);
  EXPECT_EQ(SelectorItems(mixers_), (std::vector<uint32_t>{1, 0, 0}));
  // Null range pointers are accepted, and the volume is still returned.
  EXPECT_EQ(lines_.GetRecordLine(1, nullptr, nullptr), CRecordLine(waves_, mixers_, 1, 0).GetVolume());
  EXPECT_EQ(lines_.GetRecordLine(5, &maximum, nullptr), -1);
  EXPECT_EQ(maximum, -1);
}

TEST_F(MixerLinesTest, FindRecordDeviceNeedsACaptureDeviceThatOpensInTheProbeFormat) {
  // Virtual capture device 0 opens in the probe format.
  EXPECT_EQ(lines_.FindRecordDevice(), 0);
  ProbeRefusingWaves refusing;
  // With the probe refused, no device qualifies. Record lines on the same waves are then invalid,
  // and enumeration returns 0 without reaching the callback.
  EXPECT_EQ(RecordLineControl(refusing, mixers_).FindRecordDevice(), -1);
  EXPECT_FALSE(CRecordLine(refusing, mixers_, 0, 0).IsValid());
  EXPECT_EQ(EnumRecordLines(refusing, mixers_, 0, [](uint32_t, const MixerLine&) { return 1; }),
            0);
}

TEST_F(MixerLinesTest, EnumerationCallsBackInSourceOrderUntilTheCallbackSaysStop) {
  std::vector<std::string> names;
  EXPECT_EQ(EnumRecordLines(waves_, mixers_, -1,
                            [&](uint32_t source, const MixerLine& line) {
                              // Sources arrive in index order from 0, so each index equals the
                              // number of names seen so far.
                              EXPECT_EQ(source, names.size());
                              names.push_back(line.name);
                              return 1;
                            }),
            1);
  EXPECT_EQ(names, (std::vector<std::string>{"Microphone", "Line In", "Stereo Mix"}));
  // Stereo Mix is index 2 of the three names.
  EXPECT_EQ(DefaultRecordLine(names), 2);

  int calls = 0;
  // Returning 0 stops after the first source, yet the result is still 1. Only a null callback or a
  // failed source read gives 0, as below.
  EXPECT_EQ(EnumRecordLines(waves_, mixers_, 0,
                            [&](uint32_t, const MixerLine&) { return ++calls, 0; }),
            1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(EnumRecordLines(waves_, mixers_, 0, nullptr), 0);
  BrokenSourceMixers broken(1);
  calls = 0;
  // Source 0 is reported, then reading source 1 fails and the walk ends with 0.
  EXPECT_EQ(EnumRecordLines(waves_, broken, 0,
                            [&](uint32_t, const MixerLine&) { return ++calls, 1; }),
            0);
  EXPECT_EQ(calls, 1);
}

TEST(DefaultRecordLineTest, TheLastLineNamingTheMixElseTheFirst) {
  struct Case {
    std::vector<std::string> names;
    int line;
  };
  // Each case gives names in source order and the index to expect. In the first case index 4 wins
  // over the Stereo Mix at index 2, so a later match beats an earlier one. With no match, or an
  // empty list, the answer is 0.
  const Case cases[] = {
      {{"麦克风", "线路输入", "Stereo Mix", "CD", "混音 (Realtek)"}, 4},
      {{"Microphone", "Stereo Mix", "Line In"}, 1},
      {{"Microphone", "stereo mix", "Line In"}, 0},  // the match minds case
      {{"Microphone", "Line In"}, 0},
      {{}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(DefaultRecordLine(c.names), c.line);
}

TEST_F(MixerLinesTest, AMonoLineHasALeftValueOnly) {
  CMixerVolume microphone(mixers_, prompts_);
  // The microphone is a mono source on the speakers destination.
  ASSERT_TRUE(microphone.Open(nullptr, kMixerDstSpeakers, kMixerSrcMicrophone,
                              kMixerControlVolume));
  ASSERT_TRUE(microphone.SetValues(1111, 2222));
  int64_t left = 0;
  int64_t right = 0;
  // GetValues returns 1 on success. On the mono line the right value 2222 was dropped and is
  // reported as -1.
  EXPECT_EQ(microphone.GetValues(&left, &right), 1);
  EXPECT_EQ(left, 1111);
  EXPECT_EQ(right, -1);

  CMixerVolume wave(mixers_, prompts_);
  ASSERT_TRUE(wave.Open(nullptr, kMixerDstSpeakers, kMixerSrcWaveOut, kMixerControlVolume));
  // On the stereo wave line, 65535 is accepted as the right value.
  ASSERT_TRUE(wave.SetValues(300, 65535));
  EXPECT_EQ(wave.GetValues(&left, &right), 1);
  EXPECT_EQ(left, 300);
  EXPECT_EQ(right, 65535);
  EXPECT_EQ(wave.ControlName(), "Wave Volume");
  // Neither the opens nor the value calls reported a message.
  EXPECT_TRUE(prompts_.Messages().empty());
}

TEST_F(MixerLinesTest, ASliderBindsToTheRangeTicksAndLeftValue) {
  CMixerVolume wave(mixers_, prompts_);
  ASSERT_TRUE(wave.Open(nullptr, kMixerDstSpeakers, kMixerSrcWaveOut, kMixerControlVolume));
  // Left and right differ, so the position check shows which channel the slider follows.
  wave.SetValues(20000, 30000);
  const VolumeSliderSetting slider = BindVolumeSlider(wave);
  EXPECT_EQ(slider.minimum, 0);
  EXPECT_EQ(slider.maximum, 65535);
  // 4369 is 65535 / 15, so there is a tick every fifteenth of the range.
  EXPECT_EQ(slider.tickFrequency, 4369);
  EXPECT_EQ(slider.position, 20000);
}

TEST_F(MixerLinesTest, MuteIsKeptForTheProcessAndReadByEveryObject) {
  CMixerMute first(mixers_, prompts_);
  ASSERT_TRUE(first.Open(nullptr, kMixerDstSpeakers, kMixerSrcMicrophone));
  first.SetMute(1);
  // After Close the object has no line, so GetMute gives -1 even though the mute was set.
  first.Close();
  EXPECT_EQ(first.GetMute(), -1);
  CMixerMute second(mixers_, prompts_);
  ASSERT_TRUE(second.Open(nullptr, kMixerDstSpeakers, kMixerSrcMicrophone));
  // A separate object on the same line reads the 1 left by the first one.
  EXPECT_EQ(second.GetMute(), 1);
  second.SetMute(0);
  EXPECT_EQ(second.GetMute(), 0);
}

TEST_F(MixerLinesTest, MissingLinesAreReportedWithTheirMessages) {
  CMixerMute mute(mixers_, prompts_);
  // The speakers destination has no line-in source, so both opens fail.
  EXPECT_FALSE(mute.Open(nullptr, kMixerDstSpeakers, kMixerSrcLine));
  EXPECT_EQ(mute.GetMute(), -1);
  CMixerVolume volume(mixers_, prompts_);
  EXPECT_FALSE(volume.Open(nullptr, kMixerDstSpeakers, kMixerSrcLine, kMixerControlVolume));
  int64_t left = 0;
  int64_t right = 0;
  // After a failed open, GetValues gives -1 and SetValues returns false.
  EXPECT_EQ(volume.GetValues(&left, &right), -1);
  EXPECT_FALSE(volume.SetValues(1, 1));
  // The two failed opens leave exactly these two messages, in this order.
  EXPECT_EQ(prompts_.Messages(),
            (std::vector<std::string>{"GetLinInfo Resource out!", "GetLinInfo Resource faile!"}));

  // A source that cannot be read is reported and the search goes on past it.
  test::ScriptedPrompts prompts;
  BrokenSourceMixers broken(0);
  CMixerVolume microphone(broken, prompts);
  EXPECT_TRUE(microphone.Open(nullptr, kMixerDstSpeakers, kMixerSrcMicrophone,
                              kMixerControlVolume));
  // Exactly one message is reported, for source 0, and the open still succeeds.
  EXPECT_EQ(prompts.Messages(), (std::vector<std::string>{"GetLinInfo Resource faile!"}));
}

TEST_F(MixerLinesTest, WithoutAMixerNothingOpensAndSlidersGetAnEmptyRange) {
  NoMixers none;
  CMixerMute mute(none, prompts_);
  EXPECT_FALSE(mute.Open(nullptr, kMixerDstSpeakers, kMixerSrcMicrophone));
  // SetMute on an unopened object leaves nothing that GetMute can show.
  mute.SetMute(1);
  EXPECT_EQ(mute.GetMute(), -1);
  CMixerVolume volume(none, prompts_);
  EXPECT_FALSE(volume.Open(nullptr, kMixerDstSpeakers, kMixerSrcWaveOut, kMixerControlVolume));
  // An unopened volume binds the slider to an all-zero range with position 0.
  const VolumeSliderSetting slider = BindVolumeSlider(volume);
  EXPECT_EQ(slider.minimum, 0);
  EXPECT_EQ(slider.maximum, 0);
  EXPECT_EQ(slider.position, 0);
  EXPECT_FALSE(CRecordLine(waves_, none, 0, 0).IsValid());
  // Without a mixer there is no record device, even though the wave side works.
  EXPECT_EQ(RecordLineControl(waves_, none).FindRecordDevice(), -1);
  // A missing card produces no messages, unlike a missing line.
  EXPECT_TRUE(prompts_.Messages().empty());
}

}  // namespace
}  // namespace mervo

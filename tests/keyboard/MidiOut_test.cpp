/*
 * Checks the MIDI output layers: the virtual backend that records and logs messages, MidiOut
 * routing mapper notes to a built-in synthesizer and a sound sink, the environment-driven choice
 * between ALSA and virtual backends, ALSA port filtering, and ALSA sequencer and PCM use, which is
 * skipped on machines that lack them. Timed tests sleep between messages because the built-in
 * synthesizer renders on its own thread at sound-card pace.
 */
#include "keyboard/AlsaMidiOut.h"
#include "keyboard/AlsaPcmSink.h"
#include "keyboard/Backends.h"
#include "keyboard/MidiMessage.h"
#include "keyboard/MidiOut.h"
#include "keyboard/VirtualMidiOut.h"
#include "keyboard/WavFileSink.h"

#include "support/TempDir.h"
#include "WavReading.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <thread>

namespace klavo {
namespace {

using namespace std::chrono_literals;

TEST(VirtualMidiOut, KeepsAndLogsWhatAnOpenOutputSends) {
  mervo::test::TempDir tmp("klavo-midi");
  // Only device 0 exists, so 1 and -2 are bad IDs. A second Open while one is open fails, and a
  // second Close reports no handle.
  VirtualMidiOut out(tmp.File("log.txt"), {"A"});
  EXPECT_EQ(out.Devices(), std::vector<std::string>{"A"});
  EXPECT_EQ(out.ShortMsg(0x7F3C90), kMidiInvalidHandle);  // nothing open: lost
  EXPECT_EQ(out.Open(1), kMidiBadDeviceId);
  EXPECT_EQ(out.Open(-2), kMidiBadDeviceId);
  ASSERT_EQ(out.Open(0), kMidiOk);
  EXPECT_EQ(out.Open(kMidiMapper), kMidiError);  // one output at a time
  EXPECT_EQ(out.ShortMsg(0x7F3C90), kMidiOk);
  EXPECT_EQ(out.Close(), kMidiOk);
  EXPECT_EQ(out.Close(), kMidiInvalidHandle);
  ASSERT_EQ(out.Open(kMidiMapper), kMidiOk);
  EXPECT_FALSE(out.MapperHasSynth());
  EXPECT_EQ(out.ShortMsg(NoteOffMessage(15, 127)), kMidiOk);
  // Only the two messages sent while an output was open are kept. The note off is logged as three
  // bytes with a trailing zero velocity.
  EXPECT_EQ(out.Sent(), (std::vector<std::uint32_t>{0x7F3C90, 0x7F8F}));
  EXPECT_EQ(mervo::test::ReadFile(tmp.File("log.txt")), "90 3C 7F\n8F 7F 00\n");

  // A log path that cannot be written leaves the output usable with logging off, rather than
  // failing construction.
  VirtualMidiOut unwritable(tmp.File("no/such/folder/log.txt"));
  EXPECT_FALSE(unwritable.Logging());
}

// The mapper of the virtual backend has no synthesizer, so the built-in one plays its notes
// into the virtual card's WAV file, in real time.
TEST(MidiOut, MapperWithoutSynthPlaysThroughTheBuiltInSynth) {
  mervo::test::TempDir tmp("klavo-mapper");
  const std::string wav = tmp.File("out.wav");
  auto backend = std::make_unique<VirtualMidiOut>("");
  // The raw pointer is taken before the move, so the test can still read what the backend received
  // after MidiOut owns it.
  VirtualMidiOut* virtualOut = backend.get();
  int sinks = 0;
  // The factory counts its calls, to show that a sink is made only when the mapper is opened.
  MidiOut midi(std::move(backend), [&]() -> std::unique_ptr<SoundSink> {
    ++sinks;
    return WavFileSink::Create(wav, nullptr);
  });

  ASSERT_EQ(midi.Open(kMidiMapper), kMidiOk);
  EXPECT_TRUE(midi.BuiltInSynthPlaying());
  std::this_thread::sleep_for(100ms);
  midi.ShortMsg(NoteOnMessage(0, 69, 127));
  // 0.1 s of lead-in, 0.4 s held and 0.4 s after the release make the 0.9 s the length is checked
  // against.
  std::this_thread::sleep_for(400ms);
  midi.ShortMsg(NoteOffMessage(0, 69));
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(midi.Close(), kMidiOk);
  EXPECT_FALSE(midi.BuiltInSynthPlaying());
  EXPECT_EQ(virtualOut->Sent().size(), 2u);

  const test::WavSound sound = test::ReadWav(wav);
  ASSERT_TRUE(sound.valid);
  const size_t rate = static_cast<size_t>(sound.sampleRateHz);
  // Paced like a sound card: about as long as the 0.9 s of playing (unpaced, it would hold
  // many seconds), sounding, and silent again after the release. When the first blocks were
  // rendered against the key depends on how the machine schedules the sound thread, so the
  // start is not checked here (PianoSynth's own tests pin the attack).
  const double seconds = static_cast<double>(sound.samples.size()) / rate;
  EXPECT_GE(seconds, 0.85);
  EXPECT_LE(seconds, 3.0);
  EXPECT_GT(test::Peak(sound.samples, 0, sound.samples.size()), 3000);
  // The final tenth of a second, rate / 10 samples, must be fully silent after the release.
  EXPECT_EQ(test::Peak(sound.samples, sound.samples.size() - rate / 10, sound.samples.size()), 0);

  // A chosen device plays on its own; the built-in synthesizer is only the mapper's.
  ASSERT_EQ(midi.Open(0), kMidiOk);
  EXPECT_FALSE(midi.BuiltInSynthPlaying());
  // Opening device 0 made no new sink, so the factory ran only for the mapper.
  EXPECT_EQ(sinks, 1);
}

TEST(MidiOut, MapperWithoutASoundOutputStillSends) {
  auto backend = std::make_unique<VirtualMidiOut>("");
  VirtualMidiOut* virtualOut = backend.get();
  // The factory returns no sink, so the built-in synthesizer cannot start, yet the message still
  // reaches the backend.
  MidiOut midi(std::move(backend), [] { return std::unique_ptr<SoundSink>(); });
  ASSERT_EQ(midi.Open(kMidiMapper), kMidiOk);
  EXPECT_FALSE(midi.BuiltInSynthPlaying());
  EXPECT_EQ(midi.ShortMsg(0x7F3C90), kMidiOk);
  EXPECT_EQ(virtualOut->Sent().size(), 1u);
}

// A recognised name is used without probing, even when ALSA does not work. An empty or unset value
// probes ALSA and falls back to virtual. Names are case-sensitive, so ALSA is unknown and both
// reasons are reported.
TEST(Backends, ExplicitChoiceWinsAndFallbackIsReported) {
  const struct {
    const char* value;
    bool alsaWorks;
    BackendKind kind;
    bool probed;
    const char* report;
  } cases[] = {
      {"virtual", true, BackendKind::kVirtual, false, ""},
      {"alsa", false, BackendKind::kAlsa, false, ""},
      {nullptr, true, BackendKind::kAlsa, true, ""},
      {"", true, BackendKind::kAlsa, true, ""},
      {nullptr, false, BackendKind::kVirtual, true,
       "Klavo: no alsa device for MERVO_MIDI: using virtual\n"},
      {"jack", true, BackendKind::kAlsa, true,
       "Klavo: MERVO_MIDI=jack names no backend (alsa, virtual): using alsa\n"},
      {"ALSA", false, BackendKind::kVirtual, true,
       "Klavo: MERVO_MIDI=ALSA names no backend (alsa, virtual); no alsa device for MERVO_MIDI: "
       "using virtual\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    std::ostringstream report;
    bool probed = false;
    const BackendKind kind = ChooseBackend(
        "MERVO_MIDI", c.value ? c.value : "", [&] { return probed = true, c.alsaWorks; }, report);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(probed, c.probed);
    EXPECT_EQ(report.str(), c.report);
  }
}

// What the program does at start: the environment picks the virtual devices and their files.
TEST(Backends, EnvironmentPicksTheVirtualDevicesAndTheirFiles) {
  mervo::test::TempDir tmp("klavo-env");
  ::setenv("MERVO_MIDI", "virtual", 1);
  ::setenv("MERVO_MIDI_LOG", tmp.File("midi.log").c_str(), 1);
  ::setenv("MERVO_AUDIO", "virtual", 1);
  ::setenv("MERVO_AUDIO_OUT", tmp.File("sound.wav").c_str(), 1);
  std::ostringstream report;
  std::unique_ptr<MidiOut> midi = MakeMidiOut(report);
  EXPECT_EQ(midi->Devices(), std::vector<std::string>{VirtualMidiOut::kDeviceName});
  ASSERT_EQ(midi->Open(kMidiMapper), kMidiOk);
  EXPECT_TRUE(midi->BuiltInSynthPlaying());
  midi->ShortMsg(NoteOnMessage(0, 60, 127));
  std::this_thread::sleep_for(200ms);
  midi->Close();
  EXPECT_EQ(report.str(), "");
  EXPECT_EQ(mervo::test::ReadFile(tmp.File("midi.log")), "90 3C 7F\n");
  const test::WavSound sound = test::ReadWav(tmp.File("sound.wav"));
  EXPECT_TRUE(sound.valid);
  EXPECT_GT(test::Peak(sound.samples, 0, sound.samples.size()), 3000);

  // A sound file that cannot be made is reported, and the notes still go out.
  ::setenv("MERVO_AUDIO_OUT", tmp.File("no/such/folder/sound.wav").c_str(), 1);
  // The mapper reopens after Close, and MERVO_AUDIO_OUT is read again at this open, so the bad
  // path shows up now as a report while the open still succeeds.
  ASSERT_EQ(midi->Open(kMidiMapper), kMidiOk);
  EXPECT_FALSE(midi->BuiltInSynthPlaying());
  EXPECT_NE(report.str().find("cannot write the sound file"), std::string::npos);
}

TEST(AlsaMidiOut, ListsWritablePortsAndFindsTheFirstSynth) {
  const unsigned w = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
  const std::vector<SeqPort> ports = {
      {0, 1, "System", "Announce", SND_SEQ_PORT_CAP_READ | w, 0},
      {14, 0, "Midi Through", "Midi Through Port-0", w | SND_SEQ_PORT_CAP_READ,
       SND_SEQ_PORT_TYPE_MIDI_GENERIC},
      {20, 0, "USB Keys", "USB Keys MIDI 1", SND_SEQ_PORT_CAP_READ,
       SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_HARDWARE},
      {128, 0, "Klavo", "MIDI Mapper", w, SND_SEQ_PORT_TYPE_APPLICATION},
      {129, 0, "Private", "Hidden", w | SND_SEQ_PORT_CAP_NO_EXPORT, SND_SEQ_PORT_TYPE_SYNTH},
      {130, 0, "FLUID Synth (77)", "Synth input port (77:0)", w,
       SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_SYNTHESIZER},
      {131, 2, "Other", "Soft synth", w, SND_SEQ_PORT_TYPE_SYNTH},
  };
  // Three of the seven ports remain. Dropped are client 0, a port without write capability, client
  // 128 (the second argument) and a port marked no-export. The names are client:port followed by
  // the port name.
  const std::vector<SeqPort> out = WritablePorts(ports, 128);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(SeqPortDeviceName(out[0]), "14:0 Midi Through Port-0");
  EXPECT_EQ(SeqPortDeviceName(out[2]), "131:2 Soft synth");
  const auto synth = FirstSynth(out);
  ASSERT_TRUE(synth);
  // Both 130 and 131 are synth ports, and the first in list order wins.
  EXPECT_EQ(synth->client, 130);
  EXPECT_FALSE(FirstSynth({out[0]}));
}

TEST(AlsaMidiOut, WithoutASequencerEveryOpenFailsWithACode) {
  AlsaMidiOut out;
  if (out.Available()) GTEST_SKIP() << "this machine has an ALSA sequencer";
  EXPECT_FALSE(out.Error().empty());
  EXPECT_TRUE(out.Devices().empty());
  EXPECT_EQ(out.Open(kMidiMapper), kMidiNoDriver);
  EXPECT_EQ(out.ShortMsg(0x7F3C90), kMidiInvalidHandle);
}

TEST(AlsaMidiOut, MapperIsAPortOthersCanSubscribeTo) {
  AlsaMidiOut out;
  // A separate sequencer client subscribes to the mapper's port, so the note must travel through
  // the sequencer to reach it.
  if (!out.Available()) GTEST_SKIP() << "no ALSA sequencer: " << out.Error();
  // A listener of our own subscribes to the mapper and must receive the note.
  snd_seq_t* listener = nullptr;
  ASSERT_GE(snd_seq_open(&listener, "default", SND_SEQ_OPEN_DUPLEX, 0), 0);
  const int port = snd_seq_create_simple_port(listener, "listener",
                                              SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                              SND_SEQ_PORT_TYPE_APPLICATION);
  ASSERT_GE(port, 0);
  snd_seq_addr_t sender{static_cast<unsigned char>(out.ClientId()),
                        static_cast<unsigned char>(out.MapperPort())};
  snd_seq_addr_t dest{static_cast<unsigned char>(snd_seq_client_id(listener)),
                      static_cast<unsigned char>(port)};
  snd_seq_port_subscribe_t* sub;
  snd_seq_port_subscribe_alloca(&sub);
  snd_seq_port_subscribe_set_sender(sub, &sender);
  snd_seq_port_subscribe_set_dest(sub, &dest);
  ASSERT_GE(snd_seq_subscribe_port(listener, sub), 0);

  ASSERT_EQ(out.Open(kMidiMapper), kMidiOk);
  ASSERT_EQ(out.ShortMsg(NoteOnMessage(2, 61, 99)), kMidiOk);
  snd_seq_event_t* ev = nullptr;
  snd_seq_nonblock(listener, 1);
  // Non-blocking input is polled up to 100 times at 10 ms intervals, giving the event about one
  // second to arrive.
  for (int tries = 0; tries < 100 && snd_seq_event_input(listener, &ev) < 0; ++tries)
    std::this_thread::sleep_for(10ms);
  ASSERT_NE(ev, nullptr) << "the subscriber received nothing";
  EXPECT_EQ(ev->type, SND_SEQ_EVENT_NOTEON);
  // The event must carry the channel, note and velocity packed by NoteOnMessage(2, 61, 99).
  EXPECT_EQ(ev->data.note.channel, 2);
  EXPECT_EQ(ev->data.note.note, 61);
  EXPECT_EQ(ev->data.note.velocity, 99);
  EXPECT_EQ(out.Close(), kMidiOk);
  snd_seq_close(listener);
}

TEST(AlsaPcmSink, PlaysIntoAnAlsaDevice) {
  std::string error;
  // The null device needs no sound card; it proves the set-up and the write loop.
  std::unique_ptr<AlsaPcmSink> sink = AlsaPcmSink::Create("null", &error);
  if (!sink) GTEST_SKIP() << error;
  // 4410 samples of value 1000: a short, non-silent block.
  std::vector<std::int16_t> block(4410, 1000);
  EXPECT_TRUE(sink->Write(block.data(), block.size()));
  EXPECT_GT(sink->BufferUs(), 0u);
  // The buffer length the device reports must stay within twice the latency the sink requests.
  EXPECT_LE(sink->BufferUs(), 2 * AlsaPcmSink::kBufferLatencyUs);

  EXPECT_FALSE(AlsaPcmSink::Create("no-such-device", &error));
  EXPECT_NE(error.find("no-such-device"), std::string::npos);
}

}  // namespace
}  // namespace klavo

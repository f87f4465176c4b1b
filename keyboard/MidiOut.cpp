/*
 * Wraps a MIDI backend and adds the built-in synthesizer, made only when the mapper opens without
 * reaching a system synthesizer; the synthesizer then gets every message the backend accepted, and
 * is dropped on Close.
 */
#include "keyboard/MidiOut.h"

#include "keyboard/SoundSink.h"
#include "keyboard/SynthPlayer.h"

namespace klavo {

MidiOut::MidiOut(std::unique_ptr<MidiOutBackend> backend, SinkFactory makeSink)
    : backend_(std::move(backend)), makeSink_(std::move(makeSink)) {}

MidiOut::~MidiOut() = default;

int MidiOut::Open(int deviceId) {
  const int rc = backend_->Open(deviceId);
  if (rc == kMidiOk && deviceId == kMidiMapper && !backend_->MapperHasSynth() && makeSink_) {
    // A null sink leaves the output without the built-in synthesizer, so the mapper's notes go
    // only to its subscribers.
    if (std::unique_ptr<SoundSink> sink = makeSink_())
      synth_ = std::make_unique<SynthPlayer>(std::move(sink));
  }
  return rc;
}

int MidiOut::ShortMsg(std::uint32_t message) {
  const int rc = backend_->ShortMsg(message);
  if (rc == kMidiOk && synth_) synth_->Send(message);
  return rc;
}

int MidiOut::Close() {
  // Destroyed before the backend closes, even when nothing is open.
  synth_.reset();
  return backend_->Close();
}

}  // namespace klavo

#pragma once

#include "keyboard/MidiOutBackend.h"

#include <optional>
#include <string>
#include <vector>

typedef struct _snd_seq snd_seq_t;
typedef struct snd_midi_event snd_midi_event_t;

namespace klavo {

// What the sequencer tells about one port.
struct SeqPort {
  int client = 0;
  int port = 0;
  std::string clientName;
  std::string portName;
  unsigned capability = 0;  // SND_SEQ_PORT_CAP_*
  unsigned type = 0;        // SND_SEQ_PORT_TYPE_*
};

// The ports that other clients may write to and subscribe to, in the sequencer's order, leaving
// out the system client and `ownClient`.
std::vector<SeqPort> WritablePorts(const std::vector<SeqPort>& ports, int ownClient);
// The first port that makes sound of its own (a software or hardware synthesizer).
std::optional<SeqPort> FirstSynth(const std::vector<SeqPort>& ports);
// "128:0 FLUID Synth (1234)": the port's client:port address and its name.
std::string SeqPortDeviceName(const SeqPort& port);

// MIDI output through the ALSA sequencer. Each writable port of the system is a device; the
// mapper is Klavo's own port "MIDI Mapper", which other programs can subscribe to and which is
// connected to the first synthesizer found when it is opened.
class AlsaMidiOut final : public MidiOutBackend {
 public:
  static constexpr char kClientName[] = "Klavo";
  static constexpr char kMapperPortName[] = "MIDI Mapper";

  // Without a sequencer the backend lists no device and every Open answers kMidiNoDriver.
  AlsaMidiOut();
  ~AlsaMidiOut() override;
  AlsaMidiOut(const AlsaMidiOut&) = delete;
  AlsaMidiOut& operator=(const AlsaMidiOut&) = delete;

  // Whether the sequencer could be opened; `error` says why not.
  bool Available() const { return seq_ != nullptr; }
  const std::string& Error() const { return error_; }
  int ClientId() const { return clientId_; }
  int MapperPort() const { return mapperPort_; }

  std::vector<std::string> Devices() const override;
  int Open(int deviceId) override;
  int ShortMsg(std::uint32_t message) override;
  int Close() override;
  bool MapperHasSynth() const override { return mapperTarget_.has_value(); }

 private:
  std::vector<SeqPort> QueryPorts() const;

  snd_seq_t* seq_ = nullptr;
  snd_midi_event_t* encoder_ = nullptr;
  std::string error_;
  int clientId_ = -1;
  int mapperPort_ = -1;
  int outputPort_ = -1;
  std::vector<SeqPort> devices_;
  bool open_ = false;
  int sendingPort_ = -1;
  // The connection this output made and must undo on Close.
  std::optional<SeqPort> connected_;
  std::optional<SeqPort> mapperTarget_;
};

}  // namespace klavo

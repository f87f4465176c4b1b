/*
 * Sends MIDI through the ALSA sequencer. The constructor opens an output-only client with two
 * ports and lists the writable ports of other clients once, as the device list. Open picks a
 * target port, connects the chosen sending port to it and records that connection. ShortMsg
 * encodes one packed message into a sequencer event and sends it at once to every subscriber of
 * that port. Close undoes the recorded connection, and the destructor closes first and then frees
 * the encoder and the sequencer.
 */
#include "keyboard/AlsaMidiOut.h"

#include "keyboard/MidiMessage.h"

#include <alsa/asoundlib.h>

namespace klavo {
namespace {

// Room for the bytes of a message being encoded; a short message has at most three.
constexpr size_t kEncoderBufferBytes = 32;

}  // namespace

// Keeps a port only when both the write and subscribe-write bits are set, it is not marked
// no-export, and it belongs neither to the system client nor to `ownClient`.
std::vector<SeqPort> WritablePorts(const std::vector<SeqPort>& ports, int ownClient) {
  constexpr unsigned kWritable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
  std::vector<SeqPort> out;
  for (const SeqPort& p : ports) {
    if (p.client == SND_SEQ_CLIENT_SYSTEM || p.client == ownClient) continue;
    if ((p.capability & kWritable) != kWritable) continue;
    if (p.capability & SND_SEQ_PORT_CAP_NO_EXPORT) continue;
    out.push_back(p);
  }
  return out;
}

std::optional<SeqPort> FirstSynth(const std::vector<SeqPort>& ports) {
  // A port counts as sounding when its type has any one of these bits.
  constexpr unsigned kSounding = SND_SEQ_PORT_TYPE_SYNTH | SND_SEQ_PORT_TYPE_DIRECT_SAMPLE |
                                 SND_SEQ_PORT_TYPE_SAMPLE | SND_SEQ_PORT_TYPE_SYNTHESIZER;
  for (const SeqPort& p : ports)
    if (p.type & kSounding) return p;
  return std::nullopt;
}

std::string SeqPortDeviceName(const SeqPort& port) {
  return std::to_string(port.client) + ":" + std::to_string(port.port) + " " + port.portName;
}

AlsaMidiOut::AlsaMidiOut() {
  // Opened for output only; on failure every later Open returns kMidiNoDriver, because seq_ stays
  // null.
  int rc = snd_seq_open(&seq_, "default", SND_SEQ_OPEN_OUTPUT, 0);
  if (rc < 0) {
    seq_ = nullptr;
    error_ = std::string("cannot open the ALSA sequencer: ") + snd_strerror(rc);
    return;
  }
  snd_seq_set_client_name(seq_, kClientName);
  clientId_ = snd_seq_client_id(seq_);
  // The mapper port may be read and subscribed, so other programs can take its notes.
  mapperPort_ = snd_seq_create_simple_port(
      seq_, kMapperPortName, SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
      SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  // Only Klavo connects this one, to the device the user picked.
  outputPort_ = snd_seq_create_simple_port(seq_, "Output", SND_SEQ_PORT_CAP_READ,
                                           SND_SEQ_PORT_TYPE_MIDI_GENERIC |
                                               SND_SEQ_PORT_TYPE_APPLICATION);
  // The encoder and both ports are checked together; on any failure everything made so far is
  // freed, so the object is left with no sequencer.
  rc = snd_midi_event_new(kEncoderBufferBytes, &encoder_);
  if (mapperPort_ < 0 || outputPort_ < 0 || rc < 0) {
    error_ = "cannot create the sequencer ports of Klavo";
    if (encoder_) snd_midi_event_free(encoder_);
    encoder_ = nullptr;
    snd_seq_close(seq_);
    seq_ = nullptr;
    return;
  }
  // The device ids handed out by Devices are indexes into this list, fixed for the object's life.
  devices_ = WritablePorts(QueryPorts(), clientId_);
}

AlsaMidiOut::~AlsaMidiOut() {
  // Close runs first, so the connection is undone while the sequencer is still open.
  if (open_) Close();
  if (encoder_) snd_midi_event_free(encoder_);
  if (seq_) snd_seq_close(seq_);
}

std::vector<SeqPort> AlsaMidiOut::QueryPorts() const {
  std::vector<SeqPort> ports;
  snd_seq_client_info_t* client;
  snd_seq_port_info_t* port;
  snd_seq_client_info_alloca(&client);
  snd_seq_port_info_alloca(&port);
  snd_seq_client_info_set_client(client, -1);
  // Starting from client -1 and port -1, each query_next call moves to the next existing client or
  // port in the sequencer's order.
  while (snd_seq_query_next_client(seq_, client) >= 0) {
    const int clientId = snd_seq_client_info_get_client(client);
    snd_seq_port_info_set_client(port, clientId);
    snd_seq_port_info_set_port(port, -1);
    while (snd_seq_query_next_port(seq_, port) >= 0) {
      ports.push_back({clientId, snd_seq_port_info_get_port(port),
                       snd_seq_client_info_get_name(client), snd_seq_port_info_get_name(port),
                       snd_seq_port_info_get_capability(port), snd_seq_port_info_get_type(port)});
    }
  }
  return ports;
}

std::vector<std::string> AlsaMidiOut::Devices() const {
  std::vector<std::string> names;
  for (const SeqPort& p : devices_) names.push_back(SeqPortDeviceName(p));
  return names;
}

int AlsaMidiOut::Open(int deviceId) {
  if (!seq_) return kMidiNoDriver;
  // Only one output at a time; a second Open without a Close fails.
  if (open_) return kMidiError;
  std::optional<SeqPort> target;
  if (deviceId == kMidiMapper) {
    // Looked up now rather than at start, so a synthesizer started after Klavo is found.
    target = FirstSynth(WritablePorts(QueryPorts(), clientId_));
    sendingPort_ = mapperPort_;
  } else {
    if (deviceId < 0 || deviceId >= static_cast<int>(devices_.size())) return kMidiBadDeviceId;
    snd_seq_port_info_t* info;
    snd_seq_port_info_alloca(&info);
    const SeqPort& device = devices_[static_cast<size_t>(deviceId)];
    // The port is looked up again, because the program that owns it may have quit since the list
    // was made.
    if (snd_seq_get_any_port_info(seq_, device.client, device.port, info) < 0)
      return kMidiBadDeviceId;
    target = device;
    sendingPort_ = outputPort_;
  }
  if (target) {
    if (snd_seq_connect_to(seq_, sendingPort_, target->client, target->port) < 0) {
      if (deviceId != kMidiMapper) return kMidiError;
      // The mapper still opens: its subscribers or the built-in synthesizer take the notes.
      target.reset();
    }
  }
  connected_ = target;
  // Only the mapper's target counts for MapperHasSynth; a device that was opened leaves it empty.
  mapperTarget_ = deviceId == kMidiMapper ? target : std::nullopt;
  // Forgets any message left half-encoded from an earlier open.
  snd_midi_event_reset_encode(encoder_);
  open_ = true;
  return kMidiOk;
}

int AlsaMidiOut::ShortMsg(std::uint32_t message) {
  if (!open_) return kMidiInvalidHandle;
  snd_seq_event_t ev;
  snd_seq_ev_clear(&ev);
  const std::vector<std::uint8_t> bytes = MessageBytes(message);
  long encoded = 0;
  // The encoder returns 1 once a byte completes an event; for a note-on, 90 3C 7F, that happens on
  // the last byte, 7F.
  for (std::uint8_t byte : bytes) encoded = snd_midi_event_encode_byte(encoder_, byte, &ev);
  if (encoded != 1) return kMidiError;
  snd_seq_ev_set_source(&ev, sendingPort_);
  // Sent to all subscribers of the sending port, which includes the connection Open made, and to
  // no one when there are none.
  snd_seq_ev_set_subs(&ev);
  // Delivered directly, without a queue or a time stamp.
  snd_seq_ev_set_direct(&ev);
  return snd_seq_event_output_direct(seq_, &ev) < 0 ? kMidiError : kMidiOk;
}

int AlsaMidiOut::Close() {
  if (!open_) return kMidiInvalidHandle;
  // State is cleared even when disconnecting fails, so the output can be opened again.
  int rc = kMidiOk;
  if (connected_ &&
      snd_seq_disconnect_to(seq_, sendingPort_, connected_->client, connected_->port) < 0)
    rc = kMidiError;  // the other side went away first; nothing is left to undo
  connected_.reset();
  mapperTarget_.reset();
  open_ = false;
  return rc;
}

}  // namespace klavo

#include "audio/engine/CAutoRecord.h"

#include "core/AsciiCase.h"

namespace mervo {
namespace {

constexpr std::string_view kStatusError = "Class status error";

const char* HeaderFailureText(WavTakeFile::HeaderResult result) {
  switch (result) {
    case WavTakeFile::HeaderResult::kOk:
      return nullptr;
    case WavTakeFile::HeaderResult::kNoRiff:
      return "Error descending into file";
    case WavTakeFile::HeaderResult::kNoFmt:
    case WavTakeFile::HeaderResult::kBadFmt:
      return "Error descending in wave file";
    case WavTakeFile::HeaderResult::kNoData:
      return "error reading data chunk";
  }
  return nullptr;
}

}  // namespace

CAutoRecord::CAutoRecord(WaveSystem& waves, MixerSystem& mixers, Prompts& prompts,
                         RecordOwner* owner, std::string encoderLibrary)
    : prompts_(prompts),
      core_(waves, mixers, prompts, *this, owner),
      encoder_(std::move(encoderLibrary)) {}

CAutoRecord::~CAutoRecord() {
  // The close timers cannot fire any more, so the take is completed here and now.
  if (core_.HasCaptureDevice()) ShutCapture();
  CompleteSlots();
  if (core_.HasOutputDevice()) core_.ShutOutputDevice(core_.OutstandingBuffers() > 0);
}

bool CAutoRecord::Init(int device, size_t bufferBytes, WaveDisplay* display) {
  if (!core_.AcceptsDevice(device)) return false;
  core_.SetDevice(device);
  core_.Attach(bufferBytes, display);
  state_ = State::kReady;
  return true;
}

bool CAutoRecord::BeginRecord(int channelMode, uint32_t sampleRate, uint16_t bitsPerSample) {
  if (state_ == State::kRecording) return true;
  // Refused before anything changes: a take still closing keeps its encoder until its device
  // has closed, and a playback keeps its output-side error texts.
  if (state_ != State::kReady) {
    core_.ShowMessage(kStatusError);
    return false;
  }
  core_.SetRecording(true);
  // Every take starts without encoder: an MP3 output opened outside a take ends here.
  for (OutputSlot& slot : slots_) slot.mp3.CloseEncoder();
  encoder_.Unload();
  core_.SetFormat(MakeEngineFormat(channelMode, sampleRate, bitsPerSample), channelMode);
  if (!core_.BuildBuffers() || !core_.OpenCaptureDevice()) {
    core_.FreeBuffers();
    core_.SetRecording(false);
    return false;
  }
  core_.QueueAllCaptureBuffers();
  if (!core_.StartCapture("waveInStart() failed")) {
    // The device holds the buffers until it is closed; only then can they go.
    core_.ShutCaptureDevice("waveInClose() failed", nullptr);
    core_.ForgetOutstandingBuffers();
    core_.FreeBuffers();
    core_.SetRecording(false);
    return false;
  }
  for (OutputSlot& slot : slots_) slot.wavBytes = 0;
  state_ = State::kRecording;
  return true;
}

PcmFormat CAutoRecord::SlotFormat() const {
  if (core_.ChannelMode() != kChannelModeSplit) return core_.Format();
  return PcmFormat{1, core_.Format().sampleRate, core_.Format().bitsPerSample};
}

bool CAutoRecord::OpenOutput(int slot, const std::string& path) {
  if (slot < 0 || slot >= kSlotCount) return false;
  OutputSlot& output = slots_[slot];
  const bool opened =
      EndsWithIgnoringAsciiCase(path, ".mp3") ? OpenMp3(output, path) : OpenWav(output, path);
  // Buffers held by a device stay: freeing them under a running capture would pull its queue
  // away.
  if (!opened && !HasAnyFile() && !core_.HasCaptureDevice() && !core_.HasOutputDevice())
    core_.FreeBuffers();
  return opened;
}

bool CAutoRecord::OpenMp3(OutputSlot& slot, const std::string& path) {
  if (!CanEncodeMp3(core_.Format(), prompts_)) return false;
  if (!encoder_.LoadEncoder(prompts_)) return false;
  return slot.mp3.OpenEncoder(path, SlotFormat(),
                              core_.Buffers().Count() * core_.Buffers().BufferBytes());
}

bool CAutoRecord::OpenWav(OutputSlot& slot, const std::string& path) {
  if (slot.wav.IsOpen()) return true;
  if (!slot.wav.Create(path, SlotFormat())) {
    core_.ShowMessage("Open wave file failed");
    return false;
  }
  slot.wavBytes = 0;
  return true;
}

bool CAutoRecord::HasAnyFile() const {
  for (const OutputSlot& slot : slots_)
    if (slot.wav.IsOpen() || slot.mp3.IsOpen()) return true;
  return false;
}

bool CAutoRecord::TakeCapturedBlock(uint8_t* block, size_t bytes, size_t bytesPerChannel) {
  const bool split = core_.ChannelMode() == kChannelModeSplit;
  const uint8_t* pieces[kSlotCount] = {split ? core_.Buffers().Left() : block,
                                       split ? core_.Buffers().Right() : block};
  const size_t pieceBytes = split ? bytesPerChannel : bytes;
  for (int i = 0; i < kSlotCount; ++i) {
    OutputSlot& slot = slots_[i];
    if (!slot.wav.IsOpen()) continue;
    const size_t written =
        slot.wav.WriteAt(WavTakeFile::kDataStart + slot.wavBytes, pieces[i], pieceBytes);
    slot.wavBytes += static_cast<uint32_t>(written);
    if (written != pieceBytes) return false;
    slot.wav.RefreshSizes(slot.wavBytes);
  }
  if (!encoder_.IsLoaded()) return true;
  // A failed encoder has told its message and takes nothing more; the WAV files go on.
  for (int i = 0; i < kSlotCount; ++i)
    if (slots_[i].mp3.IsOpen()) slots_[i].mp3.FeedPcm(pieces[i], pieceBytes);
  return true;
}

void CAutoRecord::HalvesToDraw(bool* upper, bool* lower) const {
  if (core_.ChannelMode() != kChannelModeSplit || state_ != State::kRecording) {
    *upper = *lower = true;
    return;
  }
  *upper = slots_[0].wav.IsOpen() || slots_[0].mp3.IsOpen();
  *lower = slots_[1].wav.IsOpen() || slots_[1].mp3.IsOpen();
}

void CAutoRecord::StopCurrent() {
  if (state_ == State::kPlaying) {
    core_.ResetOutput();
    core_.ArmOutputCloseTimer();
  } else if (state_ == State::kRecording) {
    core_.ArmCaptureCloseTimer();
  } else {
    return;
  }
  core_.ShowGrid();
  state_ = State::kStopping;
}

void CAutoRecord::CloseInput() {
  if (!core_.HasCaptureDevice() || (state_ != State::kRecording && state_ != State::kStopping))
    return;
  ShutCapture();
}

void CAutoRecord::ShutCapture() {
  core_.ShutCaptureDevice("waveInClose() failed", [this] { CompleteSlots(); });
  encoder_.Unload();
}

void CAutoRecord::CompleteSlots() {
  for (OutputSlot& slot : slots_) {
    if (slot.mp3.IsOpen()) slot.mp3.CloseEncoder();
    if (slot.wav.IsOpen() && slot.wav.IsWritable()) {
      slot.wav.WriteSizes(slot.wavBytes, true);
      slot.wav.Close();
    }
  }
}

// A close notice can arrive after the engine has moved on (CloseOutput already made it ready
// and a new take began): only an engine with no device left becomes ready, and the flags of a
// device still open stay set.
void CAutoRecord::CaptureClosed() {
  core_.SetPlaying(core_.HasOutputDevice());
  if (!core_.HasCaptureDevice() && !core_.HasOutputDevice() &&
      (state_ == State::kRecording || state_ == State::kStopping))
    state_ = State::kReady;
}

bool CAutoRecord::OpenForPlaying(const std::string& path) {
  WavTakeFile& file = slots_[0].wav;
  if (!file.OpenForReading(path)) {
    core_.ShowMessage("Open wave file failed");
    return false;
  }
  PcmFormat format;
  uint64_t dataStart = 0;
  if (const char* failure = HeaderFailureText(file.ReadHeader(&format, &dataStart))) {
    core_.ShowMessage(failure);
    file.Close();
    return false;
  }
  core_.SetFormat(format, format.channels == 1 ? kChannelModeMono : kChannelModeStereo);
  playOffset_ = dataStart;
  if (!core_.BuildBuffers()) {
    file.Close();
    return false;
  }
  return true;
}

bool CAutoRecord::BeginPlay(const std::string& path) {
  core_.SetRecording(false);
  if (state_ != State::kReady) {
    core_.ShowMessage(kStatusError);
    return false;
  }
  if (slots_[0].wav.IsOpen()) return false;
  if (!OpenForPlaying(path)) return false;
  if (!core_.OpenOutputDevice()) {
    slots_[0].wav.Close();
    core_.FreeBuffers();
    return false;
  }
  const auto abandon = [this](bool queued) {
    core_.ShutOutputDevice(queued);
    slots_[0].wav.Close();
    core_.FreeBuffers();
    return false;
  };
  for (size_t i = 0; i < core_.Buffers().Count(); ++i) {
    const size_t n = ReadPlayback(core_.Buffers().Data(i), core_.Buffers().BufferBytes());
    if (n == 0 && i == 0) {
      core_.ShowMessage("Read sound data from file failed");
      return abandon(false);
    }
    if (n == 0) break;
    if (!core_.QueueOutputBuffer(i, n)) return abandon(true);
  }
  core_.SetPlaying(true);
  state_ = State::kPlaying;
  return true;
}

size_t CAutoRecord::ReadPlayback(uint8_t* into, size_t bytes) {
  // Reading goes on to the end of the file, whatever size its header states.
  const size_t n = slots_[0].wav.ReadAt(playOffset_, into, bytes);
  playOffset_ += n;
  return n;
}

void CAutoRecord::PlaybackReachedEnd() {
  // A reset here would cut off the end of every take (up to the whole queue); the buffers
  // still queued play out, and the last one back closes the device. The close timer still
  // ends a device that never returns one.
  core_.ArmOutputCloseTimer();
  core_.ShowGrid();
  state_ = State::kStopping;
}

void CAutoRecord::CloseOutput() {
  if (!core_.HasOutputDevice() || (state_ != State::kPlaying && state_ != State::kStopping)) return;
  // With every buffer back there is nothing to take back, and a reset would only drop the end
  // of the file that the device still holds.
  core_.ShutOutputDevice(core_.OutstandingBuffers() > 0);
  slots_[0].wav.Close();
  core_.FreeBuffers();
  state_ = State::kReady;
}

void CAutoRecord::OutputClosed() {
  core_.SetRecording(core_.HasCaptureDevice());
  if (!core_.HasCaptureDevice() && !core_.HasOutputDevice() &&
      (state_ == State::kPlaying || state_ == State::kStopping))
    state_ = State::kReady;
}

}  // namespace mervo

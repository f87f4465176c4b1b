#include "audio/engine/CAutoRecord.h"

#include "app/AsciiCase.h"

namespace mervo {
namespace {

constexpr std::string_view kStatusError = "Class status error";

bool EndsWithMp3(const std::string& path) {
  return path.size() >= 4 &&
         EqualsIgnoringAsciiCase(std::string_view(path).substr(path.size() - 4), ".mp3");
}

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
                         std::string encoderLibrary)
    : CWaveEngine(waves, mixers, prompts, {"左", "右", 8}), encoder_(std::move(encoderLibrary)) {}

CAutoRecord::~CAutoRecord() {
  // The close timers cannot fire any more, so the take is completed here and now.
  if (capture_) ShutCapture();
  CompleteSlots();
  if (output_) ShutOutputDevice(outstanding_ > 0);
}

bool CAutoRecord::Init(int device, size_t bufferBytes, QWidget* parent, const QRect& rect,
                       RecordNotifyFn notify, void* user) {
  if (!InitCore(device, bufferBytes, parent, rect, std::move(notify), user)) return false;
  state_ = State::kReady;
  return true;
}

bool CAutoRecord::BeginRecord(int channelMode, uint32_t sampleRate, uint16_t bitsPerSample) {
  if (state_ == State::kRecording) return true;
  // Refused before anything changes: a take still closing keeps its encoder until its device
  // has closed, and a playback keeps its output-side error texts.
  if (state_ != State::kReady) {
    ShowMessage(kStatusError);
    return false;
  }
  recording_ = true;
  // Every take starts without encoder: an MP3 output opened outside a take ends here.
  for (OutputSlot& slot : slots_) slot.mp3.CloseEncoder();
  encoder_.Unload();
  channelMode_ = channelMode;
  format_ = MakeEngineFormat(channelMode, sampleRate, bitsPerSample);
  if (!BuildBuffers() || !OpenCaptureDevice()) {
    FreeBuffers();
    recording_ = false;
    return false;
  }
  QueueAllCaptureBuffers();
  if (!StartCapture("waveInStart() failed")) {
    // The device holds the buffers until it is closed; only then can they go.
    ShutCaptureDevice("waveInClose() failed", nullptr);
    outstanding_ = 0;
    FreeBuffers();
    recording_ = false;
    return false;
  }
  for (OutputSlot& slot : slots_) slot.wavBytes = 0;
  state_ = State::kRecording;
  return true;
}

PcmFormat CAutoRecord::SlotFormat() const {
  if (channelMode_ != kChannelModeSplit) return format_;
  return PcmFormat{1, format_.sampleRate, format_.bitsPerSample};
}

bool CAutoRecord::OpenOutput(int slot, const std::string& path) {
  if (slot < 0 || slot >= kSlotCount) return false;
  OutputSlot& output = slots_[slot];
  const bool opened = EndsWithMp3(path) ? OpenMp3(output, path) : OpenWav(output, path);
  // Buffers held by a device stay: freeing them under a running capture would pull its queue
  // away.
  if (!opened && !HasAnyFile() && !capture_ && !output_) FreeBuffers();
  return opened;
}

bool CAutoRecord::OpenMp3(OutputSlot& slot, const std::string& path) {
  if (!CanEncodeMp3(format_, prompts_)) return false;
  if (!encoder_.LoadEncoder(prompts_)) return false;
  return slot.mp3.OpenEncoder(path, SlotFormat(), buffers_.Count() * buffers_.BufferBytes());
}

bool CAutoRecord::OpenWav(OutputSlot& slot, const std::string& path) {
  if (slot.wav.IsOpen()) return true;
  if (!slot.wav.Create(path, SlotFormat())) {
    ShowMessage("Open wave file failed");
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
  const bool split = channelMode_ == kChannelModeSplit;
  const uint8_t* pieces[kSlotCount] = {split ? buffers_.Left() : block,
                                       split ? buffers_.Right() : block};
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
  if (channelMode_ != kChannelModeSplit || state_ != State::kRecording) {
    *upper = *lower = true;
    return;
  }
  *upper = slots_[0].wav.IsOpen() || slots_[0].mp3.IsOpen();
  *lower = slots_[1].wav.IsOpen() || slots_[1].mp3.IsOpen();
}

void CAutoRecord::StopCurrent() {
  if (state_ == State::kPlaying) {
    ResetOutput();
    ArmOutputCloseTimer();
  } else if (state_ == State::kRecording) {
    ArmCaptureCloseTimer();
  } else {
    return;
  }
  ShowGrid();
  state_ = State::kStopping;
}

void CAutoRecord::CloseInput() {
  if (!capture_ || (state_ != State::kRecording && state_ != State::kStopping)) return;
  ShutCapture();
}

void CAutoRecord::ShutCapture() {
  ShutCaptureDevice("waveInClose() failed", [this] { CompleteSlots(); });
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
  playing_ = output_ != nullptr;
  if (!capture_ && !output_ && (state_ == State::kRecording || state_ == State::kStopping))
    state_ = State::kReady;
}

bool CAutoRecord::OpenForPlaying(const std::string& path) {
  WavTakeFile& file = slots_[0].wav;
  if (!file.OpenForReading(path)) {
    ShowMessage("Open wave file failed");
    return false;
  }
  PcmFormat format;
  uint64_t dataStart = 0;
  if (const char* failure = HeaderFailureText(file.ReadHeader(&format, &dataStart))) {
    ShowMessage(failure);
    file.Close();
    return false;
  }
  format_ = format;
  channelMode_ = format.channels == 1 ? kChannelModeMono : kChannelModeStereo;
  playOffset_ = dataStart;
  if (!BuildBuffers()) {
    file.Close();
    return false;
  }
  return true;
}

bool CAutoRecord::BeginPlay(const std::string& path) {
  recording_ = false;
  if (state_ != State::kReady) {
    ShowMessage(kStatusError);
    return false;
  }
  if (slots_[0].wav.IsOpen()) return false;
  if (!OpenForPlaying(path)) return false;
  if (!OpenOutputDevice()) {
    slots_[0].wav.Close();
    FreeBuffers();
    return false;
  }
  const auto abandon = [this](bool queued) {
    ShutOutputDevice(queued);
    slots_[0].wav.Close();
    FreeBuffers();
    return false;
  };
  for (size_t i = 0; i < buffers_.Count(); ++i) {
    const size_t n = ReadPlayback(buffers_.Data(i), buffers_.BufferBytes());
    if (n == 0 && i == 0) {
      ShowMessage("Read sound data from file failed");
      return abandon(false);
    }
    if (n == 0) break;
    if (!QueueOutputBuffer(i, n)) return abandon(true);
  }
  playing_ = true;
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
  ArmOutputCloseTimer();
  ShowGrid();
  state_ = State::kStopping;
}

void CAutoRecord::CloseOutput() {
  if (!output_ || (state_ != State::kPlaying && state_ != State::kStopping)) return;
  // With every buffer back there is nothing to take back, and a reset would only drop the end
  // of the file that the device still holds.
  ShutOutputDevice(outstanding_ > 0);
  slots_[0].wav.Close();
  FreeBuffers();
  state_ = State::kReady;
}

void CAutoRecord::OutputClosed() {
  recording_ = capture_ != nullptr;
  if (!capture_ && !output_ && (state_ == State::kPlaying || state_ == State::kStopping))
    state_ = State::kReady;
}

}  // namespace mervo

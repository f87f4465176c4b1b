#include "audio/engine/CPraRecord.h"

#include "app/Paths.h"
#include "app/Settings.h"
#include "audio/mp3/ConvertToMp3.h"
#include "audio/mp3/Mp3EncoderLibrary.h"

#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <sys/stat.h>

namespace mervo {
namespace {

bool EndsWithWav(const std::string& path) {
  if (path.size() < 4) return false;
  std::string end = path.substr(path.size() - 4);
  std::transform(end.begin(), end.end(), end.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return end == ".wav";
}

}  // namespace

CPraRecord::CPraRecord(WaveSystem& waves, MixerSystem& mixers, Prompts& prompts,
                       PraRecordOwner* owner)
    : CWaveEngine(waves, mixers, prompts, {"L", "R", 4}), owner_(owner) {}

CPraRecord::~CPraRecord() {
  // The close timers cannot fire any more, so the take is closed here and now.
  closeFile_ = true;
  if (capture_) CloseInput();
  if (output_) CloseOutput();
  if (file_.IsOpen()) Finalize();
}

bool CPraRecord::Init(int device, size_t bufferBytes, QWidget* parent, const QRect& rect,
                      RecordNotifyFn notify, void* user) {
  if (!InitCore(device, bufferBytes, parent, rect, std::move(notify), user)) return false;
  effects_.Configure(CPraEffects::kInitialSampleRateHz);
  state_ = State::kReady;
  return true;
}

void CPraRecord::SetDevice(int device) {
  closeFile_ = true;
  CWaveEngine::SetDevice(device);
  closeFile_ = false;
}

uint32_t CPraRecord::PositionUnit() const {
  return std::max<uint32_t>(1, format_.channels * format_.BytesPerSecond());
}

bool CPraRecord::BeginRecord(int channelMode, uint32_t sampleRate, uint16_t bitsPerSample) {
  if (state_ == State::kRecording) return true;
  if (state_ != State::kReady) {
    ShowMessage("状态出错 NO READY");
    return false;
  }
  FinishClosing();
  if (!formatFixed_) {
    channelMode_ = channelMode;
    format_ = MakeEngineFormat(channelMode, sampleRate, bitsPerSample);
    formatFixed_ = true;
  }
  // The chain follows the take's format, which may differ from what this call asked for.
  effects_.Configure(static_cast<int32_t>(format_.sampleRate));
  return StartCaptureRun();
}

bool CPraRecord::StartCaptureRun() {
  if (!BuildBuffers()) return false;
  if (!OpenCaptureDevice()) {
    FreeBuffers();
    return false;
  }
  QueueAllCaptureBuffers();
  if (!StartCapture("waveInStart() failed")) {
    // The device holds the buffers until it is closed; only then can they go.
    ShutCaptureDevice("waveInClose() 失败", nullptr);
    outstanding_ = 0;
    FreeBuffers();
    return false;
  }
  recording_ = true;
  recordPaused_ = false;
  state_ = State::kRecording;
  return true;
}

bool CPraRecord::OpenRecordFile(const std::string& path) {
  fileName_ = path;
  if (!EndsWithWav(path)) return true;
  if (file_.IsOpen()) return true;
  const std::string full = QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
  if (!file_.Create(full, format_)) {
    ShowMessage("Open wave file failed");
    // A capture already running keeps its buffers; it goes on without a file.
    if (!capture_ && !output_) FreeBuffers();
    return false;
  }
  dataStart_ = WavTakeFile::kDataStart;
  endOfData_ = dataStart_;
  writePosition_ = 0;
  playPosition_ = 0;
  return true;
}

bool CPraRecord::TakeCapturedBlock(uint8_t* block, size_t bytes, size_t) {
  if (!file_.IsOpen()) return true;
  if (format_.bitsPerSample == 16)
    effects_.Process(reinterpret_cast<int16_t*>(block), bytes / 2);
  if (writePosition_ == 0) writePosition_ = dataStart_;
  const size_t written = file_.WriteAt(writePosition_, block, bytes);
  writePosition_ += static_cast<uint32_t>(written);
  endOfData_ = std::max(endOfData_, writePosition_);
  Progress((writePosition_ - dataStart_) / PositionUnit());
  file_.RefreshSizes(DataSize());
  return written == bytes;
}

void CPraRecord::HalvesToDraw(bool* upper, bool* lower) const {
  *upper = *lower = channelMode_ != kChannelModeSplit || state_ != State::kRecording ||
                    file_.IsOpen();
}

void CPraRecord::Progress(uint32_t position) {
  if (owner_) owner_->Progress(position, Range());
}

bool CPraRecord::PauseRecord() {
  if (!capture_) return false;
  if (state_ != State::kRecording && recordPaused_) return true;
  if (state_ != State::kRecording) return false;
  if (!ResetAndStopCapture()) return false;
  recordPaused_ = true;
  state_ = State::kRecordPaused;
  Wait(kCaptureResetWait);
  return true;
}

bool CPraRecord::ResumeRecord() {
  if (!capture_ || !recordPaused_ || !file_.IsOpen() || state_ != State::kRecordPaused)
    return false;
  QueueAllCaptureBuffers();
  if (writePosition_ == 0) writePosition_ = dataStart_;
  if (!StartCapture("waveInStart() 失败")) return false;
  recording_ = true;
  recordPaused_ = false;
  state_ = State::kRecording;
  return true;
}

bool CPraRecord::AppendRecord() {
  FinishClosing();
  if (state_ != State::kStopped || recording_ || playing_ || recordPaused_) return false;
  if (file_.IsOpen() && !file_.IsWritable()) return false;
  return StartCaptureRun();
}

void CPraRecord::StopCurrent() {
  if (!recording_ && !playing_) return;
  recordPaused_ = playPaused_ = false;
  if (playing_) {
    ResetOutput();
    ArmOutputCloseTimer();
  } else {
    ArmCaptureCloseTimer();
  }
  ShowGrid();
  state_ = closeFile_ ? State::kReady : State::kStopped;
}

void CPraRecord::FinishClosing() {
  if (capture_ && state_ != State::kRecording && state_ != State::kRecordPaused) CloseInput();
  if (output_ && state_ != State::kPlaying && state_ != State::kPlayPaused) CloseOutput();
}

void CPraRecord::CloseInput() {
  // The device is closed whenever it is open: playback clears the recording flag early, and a
  // device left open then would never be closed.
  if (!capture_) return;
  ShutCaptureDevice("waveInClose() 失败", [this] { Finalize(); });
  recordPaused_ = false;
  recording_ = false;
}

void CPraRecord::Finalize() {
  if (!file_.IsOpen()) return;
  file_.WriteSizes(DataSize(), true);
  if (!closeFile_) return;
  if (!output_) FreeBuffers();
  file_.Close();
  closeFile_ = false;
  playPosition_ = endOfData_ = writePosition_ = 0;
}

void CPraRecord::CloseTake() {
  if (!file_.IsOpen()) return;
  closeFile_ = true;
  if (playing_) {
    ResetOutput();
    ArmOutputCloseTimer();
  } else if (recording_ || capture_) {
    ArmCaptureCloseTimer();
  } else if (state_ == State::kStopped) {
    Finalize();
    if (owner_) owner_->EnableButtons({.record = true});
  }
  ShowGrid();
  state_ = State::kReady;
  recordPaused_ = playPaused_ = false;
}

bool CPraRecord::ConvertToMp3(const std::string& destination) {
  const Mp3Conversion conversion{ReadMp3EncoderLibraryName(ConfigFilePath()), format_,
                                 BufferCountFor(format_) * bufferBytes_,
                                 ProgramPath("audio\\prarecord.wav")};
  return mervo::ConvertToMp3(conversion, destination, prompts_);
}

void CPraRecord::SetWritePosition(int32_t units) {
  if (units == 0) {
    writePosition_ = 0;
    return;
  }
  if (units < 0) {
    writePosition_ = endOfData_;
    return;
  }
  const uint64_t offset = static_cast<uint64_t>(units) * PositionUnit();
  if (offset < DataSize()) writePosition_ = dataStart_ + static_cast<uint32_t>(offset);
}

void CPraRecord::SkipToStart() {
  writePosition_ = 0;
  if (endOfData_ > 0) playPosition_ = 0;
  if (owner_) owner_->Progress(0, Range());
}

void CPraRecord::SkipToEnd() {
  writePosition_ = endOfData_;
  playPosition_ = DataSize();
  if (owner_) owner_->Progress(Range(), Range());
}

bool CPraRecord::OpenForReading() {
  if (!file_.IsOpen() && !file_.OpenForReading(fileName_)) {
    ShowMessage("Open wave file failed");
    return false;
  }
  PcmFormat format;
  uint64_t start = 0;
  const char* failure = nullptr;
  switch (file_.ReadHeader(&format, &start)) {
    case WavTakeFile::HeaderResult::kOk:
      break;
    case WavTakeFile::HeaderResult::kNoRiff:
      failure = "Error descending into file";
      break;
    case WavTakeFile::HeaderResult::kNoFmt:
    case WavTakeFile::HeaderResult::kBadFmt:
      failure = "Error descending in wave file";
      break;
    case WavTakeFile::HeaderResult::kNoData:
      failure = "error reading data chunk";
      break;
  }
  if (failure) {
    ShowMessage(failure);
    file_.Close();
    return false;
  }
  format_ = format;
  channelMode_ = format.channels == 1 ? kChannelModeMono : kChannelModeStereo;
  dataStart_ = static_cast<uint32_t>(start);
  // A file opened only for playing has never been written here: its data runs to its end.
  struct stat info {};
  if (endOfData_ < dataStart_ && ::stat(fileName_.c_str(), &info) == 0)
    endOfData_ = static_cast<uint32_t>(std::min<off_t>(info.st_size, UINT32_MAX));
  return BuildBuffers();
}

bool CPraRecord::OpenTakeForPlaying(const std::string& path) {
  if (state_ != State::kReady || file_.IsOpen()) {
    ShowMessage("状态出错 NO READY");
    return false;
  }
  FinishClosing();
  fileName_ = path;
  endOfData_ = writePosition_ = playPosition_ = 0;
  if (!OpenForReading()) return false;
  formatFixed_ = true;
  state_ = State::kStopped;
  return true;
}

bool CPraRecord::BeginPlay() {
  if (state_ != State::kStopped) {
    ShowMessage("不是停止状态");
    return false;
  }
  recording_ = false;
  FinishClosing();
  if (!OpenForReading()) return false;
  if (!OpenOutputDevice()) return false;
  playPosition_ = 0;
  for (size_t i = 0; i < buffers_.Count(); ++i) {
    const size_t n = ReadPlayback(buffers_.Data(i), buffers_.BufferBytes());
    if (n == 0 && i == 0) {
      ShowMessage("读Wav文件失败");
      ShutOutputDevice(false);
      return false;
    }
    if (n == 0) break;
    if (!QueueOutputBuffer(i, n)) {
      ShutOutputDevice(true);
      return false;
    }
    playPosition_ += static_cast<uint32_t>(n);
  }
  playPaused_ = false;
  playing_ = true;
  state_ = State::kPlaying;
  return true;
}

size_t CPraRecord::ReadPlayback(uint8_t* into, size_t bytes) {
  // Reading goes on to the end of the file, whatever size its header states.
  return file_.ReadAt(static_cast<uint64_t>(dataStart_) + playPosition_, into, bytes);
}

void CPraRecord::PlaybackRefilled(size_t bytes) {
  playPosition_ += static_cast<uint32_t>(bytes);
  Progress(playPosition_ / PositionUnit());
}

void CPraRecord::PlaybackReachedEnd() {
  // Stopping with a reset here would cut off the end of every take (up to the whole queue, a
  // third of a second); the buffers still queued play out instead, and the last one back
  // closes the device. The close timer still ends a device that never returns one.
  playPaused_ = false;
  ArmOutputCloseTimer();
  ShowGrid();
  state_ = closeFile_ ? State::kReady : State::kStopped;
}

bool CPraRecord::PausePlay() {
  if (!output_) return false;
  if (state_ != State::kPlaying && playPaused_) return true;
  if (state_ != State::kPlaying) return false;
  if (const WaveResult r = output_->Pause(); r != kWaveOk) {
    ShowWaveError(r, "waveOutClose() failed");
    return false;
  }
  playPaused_ = true;
  state_ = State::kPlayPaused;
  return true;
}

bool CPraRecord::ResumePlay() {
  recording_ = false;
  recordPaused_ = false;
  if (state_ != State::kPlayPaused || !playPaused_ || !playing_) return false;
  if (const WaveResult r = output_->Restart(); r != kWaveOk) {
    ShowWaveError(r, "waveOutRestart() 失败");
    return false;
  }
  state_ = State::kPlaying;
  playPaused_ = false;
  playing_ = true;
  return true;
}

void CPraRecord::SetPlayPosition(uint32_t units) {
  if (state_ != State::kPlayPaused) return;
  const uint64_t offset = static_cast<uint64_t>(units) * PositionUnit();
  if (offset < DataSize()) playPosition_ = static_cast<uint32_t>(offset);
}

void CPraRecord::CloseOutput() {
  if (!output_) return;
  // With every buffer back there is nothing to take back: a reset and a pause then would only
  // drop the sound the device still holds, the very end of the take.
  ShutOutputDevice(outstanding_ > 0);
  playPaused_ = false;
  if (closeFile_) {
    FreeBuffers();
    file_.Close();
    closeFile_ = false;
    endOfData_ = writePosition_ = 0;
  }
  playPosition_ = 0;
}

}  // namespace mervo

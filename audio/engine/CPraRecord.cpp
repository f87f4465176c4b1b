/*
 * Records one take into a WAV file through the effect chain and plays it back, driving the capture
 * core through the hooks it calls back. A recording run goes through BeginRecord, then
 * OpenRecordFile, then TakeCapturedBlock for each block, which writes at writePosition_ and grows
 * endOfData_. Stopping arms a close timer, and CloseInput or CloseOutput then finalise the take.
 * The flag closeFile_ decides whether a device close only writes the sizes or also closes the file
 * and frees the buffers. Positions are byte offsets from dataStart_, turned into units by
 * PositionUnit. FinishClosing runs before each new run.
 */
#include "audio/engine/CPraRecord.h"

#include "audio/mp3/ConvertToMp3.h"
#include "audio/mp3/Mp3EncoderLibrary.h"
#include "core/AsciiCase.h"
#include "core/Paths.h"

#include <QFileInfo>

#include <algorithm>
#include <sys/stat.h>

namespace mervo {

CPraRecord::CPraRecord(WaveSystem& waves, MixerSystem& mixers, Prompts& prompts,
                       PraRecordOwner* owner, std::string encoderLibrary)
    : owner_(owner),
      prompts_(prompts),
      encoderLibrary_(std::move(encoderLibrary)),
      core_(waves, mixers, prompts, *this, owner) {}

CPraRecord::~CPraRecord() {
  // The close timers cannot fire any more, so the take is closed here and now.
  closeFile_ = true;
  if (core_.HasCaptureDevice()) CloseInput();
  if (core_.HasOutputDevice()) CloseOutput();
  // Reached when no device was open, so no close path has closed the file yet.
  if (file_.IsOpen()) Finalize();
}

bool CPraRecord::Init(int device, size_t bufferBytes, WaveDisplay* display) {
  if (!core_.AcceptsDevice(device)) return false;
  SetDevice(device);
  core_.Attach(bufferBytes, display);
  effects_.Configure(CPraEffects::kInitialSampleRateHz);
  state_ = State::kReady;
  return true;
}

void CPraRecord::SetDevice(int device) {
  // SetDevice closes any open device, and with the flag set that close also closes the take.
  // Clearing it afterwards lets later stops keep the take open.
  closeFile_ = true;
  core_.SetDevice(device);
  closeFile_ = false;
}

uint32_t CPraRecord::PositionUnit() const {
  // The floor of 1 guards the divisions by an unset format. With 2 channels and BytesPerSecond
  // 176400, a unit is 352800 bytes.
  return std::max<uint32_t>(1, core_.Format().channels * core_.Format().BytesPerSecond());
}

bool CPraRecord::BeginRecord(int channelMode, uint32_t sampleRate, uint16_t bitsPerSample) {
  // Asking to record while recording is a no-op that succeeds.
  if (state_ == State::kRecording) return true;
  if (state_ != State::kReady) {
    core_.ShowMessage("状态出错 NO READY");
    return false;
  }
  FinishClosing();
  // Only the first call sets the format. Later takes, and a file opened for playing, keep theirs
  // and ignore these arguments.
  if (!formatFixed_) {
    core_.SetFormat(MakeEngineFormat(channelMode, sampleRate, bitsPerSample), channelMode);
    formatFixed_ = true;
  }
  // The chain follows the take's format, which may differ from what this call asked for.
  effects_.Configure(static_cast<int32_t>(core_.Format().sampleRate));
  return StartCaptureRun();
}

bool CPraRecord::StartCaptureRun() {
  if (!core_.BuildBuffers()) return false;
  // The device never held the buffers, so they can be freed at once.
  if (!core_.OpenCaptureDevice()) {
    core_.FreeBuffers();
    return false;
  }
  core_.QueueAllCaptureBuffers();
  if (!core_.StartCapture("waveInStart() failed")) {
    // The device holds the buffers until it is closed; only then can they go.
    core_.ShutCaptureDevice("waveInClose() 失败", nullptr);
    core_.ForgetOutstandingBuffers();
    core_.FreeBuffers();
    return false;
  }
  // Sets the direction flag, so errors use the capture side's texts.
  core_.SetRecording(true);
  recordPaused_ = false;
  state_ = State::kRecording;
  return true;
}

bool CPraRecord::OpenRecordFile(const std::string& path) {
  fileName_ = path;
  // The name is kept, but blocks are dropped while no file is open.
  if (!EndsWithIgnoringAsciiCase(path, ".wav")) return true;
  // An open take is continued with its positions as they are.
  if (file_.IsOpen()) return true;
  const std::string full = QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
  if (!file_.Create(full, core_.Format())) {
    core_.ShowMessage("Open wave file failed");
    // A capture already running keeps its buffers; it goes on without a file.
    if (!core_.HasCaptureDevice() && !core_.HasOutputDevice()) core_.FreeBuffers();
    return false;
  }
  // A fresh file: the data starts at the fixed header size, and a write position of 0 means that
  // start.
  dataStart_ = WavTakeFile::kDataStart;
  endOfData_ = dataStart_;
  writePosition_ = 0;
  playPosition_ = 0;
  return true;
}

bool CPraRecord::TakeCapturedBlock(uint8_t* block, size_t bytes, size_t) {
  if (!file_.IsOpen()) return true;
  // Only 16-bit sound goes through the effects; bytes / 2 is the sample count.
  if (core_.Format().bitsPerSample == 16)
    effects_.Process(reinterpret_cast<int16_t*>(block), bytes / 2);
  if (writePosition_ == 0) writePosition_ = dataStart_;
  const size_t written = file_.WriteAt(writePosition_, block, bytes);
  writePosition_ += static_cast<uint32_t>(written);
  // The end only grows, so punch-in inside the data never shortens the take. With endOfData_ at
  // 1000, writing 200 bytes at 500 leaves it at 1000.
  endOfData_ = std::max(endOfData_, writePosition_);
  Progress((writePosition_ - dataStart_) / PositionUnit());
  // The header sizes are refreshed after each block, so the file stays readable before Finalize.
  file_.RefreshSizes(DataSize());
  // A short write returns false, so the core stops.
  return written == bytes;
}

void CPraRecord::HalvesToDraw(bool* upper, bool* lower) const {
  *upper = *lower =
      core_.ChannelMode() != kChannelModeSplit || state_ != State::kRecording || file_.IsOpen();
}

void CPraRecord::Progress(uint32_t position) {
  if (owner_) owner_->Progress(position, Range());
}

bool CPraRecord::PauseRecord() {
  if (!core_.HasCaptureDevice()) return false;
  // Pausing twice succeeds.
  if (state_ != State::kRecording && recordPaused_) return true;
  if (state_ != State::kRecording) return false;
  // The reset returns every queued buffer; the wait lets the device settle.
  if (!core_.ResetAndStopCapture()) return false;
  recordPaused_ = true;
  state_ = State::kRecordPaused;
  core_.Wait(WaveEngineCore::kCaptureResetWait);
  return true;
}

bool CPraRecord::ResumeRecord() {
  // Resuming needs the file still open; otherwise the blocks would be dropped.
  if (!core_.HasCaptureDevice() || !recordPaused_ || !file_.IsOpen() ||
      state_ != State::kRecordPaused)
    return false;
  core_.QueueAllCaptureBuffers();
  if (writePosition_ == 0) writePosition_ = dataStart_;
  if (!core_.StartCapture("waveInStart() 失败")) return false;
  core_.SetRecording(true);
  recordPaused_ = false;
  state_ = State::kRecording;
  return true;
}

bool CPraRecord::AppendRecord() {
  FinishClosing();
  // Only from the stopped state with nothing running or paused.
  if (state_ != State::kStopped || core_.IsRecording() || core_.IsPlaying() || recordPaused_)
    return false;
  // A take opened only for playing is read only and cannot be appended to.
  if (file_.IsOpen() && !file_.IsWritable()) return false;
  return StartCaptureRun();
}

void CPraRecord::StopCurrent() {
  if (!core_.IsRecording() && !core_.IsPlaying()) return;
  recordPaused_ = playPaused_ = false;
  if (core_.IsPlaying()) {
    core_.ResetOutput();
    // Playback is reset at once. Capture only leaves the recording state, so its buffers drain
    // until the timer closes the device.
    core_.ArmOutputCloseTimer();
  } else {
    core_.ArmCaptureCloseTimer();
  }
  core_.ShowGrid();
  // A pending CloseTake returns to ready; otherwise the take stays open to append to or play.
  state_ = closeFile_ ? State::kReady : State::kStopped;
}

void CPraRecord::FinishClosing() {
  // Only devices left over from an earlier run are closed; running or paused ones stay open.
  if (core_.HasCaptureDevice() && state_ != State::kRecording && state_ != State::kRecordPaused)
    CloseInput();
  if (core_.HasOutputDevice() && state_ != State::kPlaying && state_ != State::kPlayPaused)
    CloseOutput();
}

void CPraRecord::CloseInput() {
  // The device is closed whenever it is open: playback clears the recording flag early, and a
  // device left open then would never be closed.
  if (!core_.HasCaptureDevice()) return;
  // Finalize runs between the reset and the close, so the sizes include the last returned blocks.
  core_.ShutCaptureDevice("waveInClose() 失败", [this] { Finalize(); });
  recordPaused_ = false;
  core_.SetRecording(false);
}

void CPraRecord::Finalize() {
  if (!file_.IsOpen()) return;
  file_.WriteSizes(DataSize(), true);
  if (!closeFile_) return;
  // The buffers stay while the output device still uses them.
  if (!core_.HasOutputDevice()) core_.FreeBuffers();
  file_.Close();
  closeFile_ = false;
  // The positions are cleared because the next take starts a new file.
  playPosition_ = endOfData_ = writePosition_ = 0;
}

void CPraRecord::CloseTake() {
  if (!file_.IsOpen()) return;
  // The device close paths see this flag and close the file. With no device, only a stopped take
  // is finalised here.
  closeFile_ = true;
  if (core_.IsPlaying()) {
    core_.ResetOutput();
    core_.ArmOutputCloseTimer();
  } else if (core_.IsRecording() || core_.HasCaptureDevice()) {
    core_.ArmCaptureCloseTimer();
  } else if (state_ == State::kStopped) {
    Finalize();
    if (owner_) owner_->EnableButtons({.record = true});
  }
  core_.ShowGrid();
  state_ = State::kReady;
  recordPaused_ = playPaused_ = false;
}

Mp3Conversion CPraRecord::TakeConversion() const {
  // The conversion uses the fixed take path rather than fileName_. Its read size is the buffer
  // count for the format times the buffer size.
  return Mp3Conversion{encoderLibrary_, core_.Format(),
                       BufferCountFor(core_.Format()) * core_.BufferBytes(),
                       ProgramPath("audio\\prarecord.wav"), nullptr};
}

bool CPraRecord::ConvertToMp3(const std::string& destination) {
  return mervo::ConvertToMp3(TakeConversion(), destination, prompts_);
}

void CPraRecord::SetWritePosition(int32_t units) {
  // 0 means the data start at the next write, a negative value means the end, and a unit count
  // past the data is ignored. With units of 352800 bytes and 1000000 bytes of data, 2 gives offset
  // 705600, while 3 gives 1058400 and changes nothing.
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
  // The play position is reset only when the take has data.
  if (endOfData_ > 0) playPosition_ = 0;
  if (owner_) owner_->Progress(0, Range());
}

void CPraRecord::SkipToEnd() {
  writePosition_ = endOfData_;
  // The play position counts from the data start, while the write position is absolute.
  playPosition_ = DataSize();
  if (owner_) owner_->Progress(Range(), Range());
}

bool CPraRecord::OpenForReading() {
  // A take still open is read in place; otherwise fileName_ is opened.
  if (!file_.IsOpen() && !file_.OpenForReading(fileName_)) {
    core_.ShowMessage("Open wave file failed");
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
    core_.ShowMessage(failure);
    file_.Close();
    return false;
  }
  // The header's format replaces the engine's, as mono or stereo, never split.
  core_.SetFormat(format, format.channels == 1 ? kChannelModeMono : kChannelModeStereo);
  dataStart_ = static_cast<uint32_t>(start);
  // A file opened only for playing has never been written here: its data runs to its end.
  struct stat info {};
  // An end below the data start means nothing was written here. The data then runs to the file
  // size, capped at 32 bits.
  if (endOfData_ < dataStart_ && ::stat(fileName_.c_str(), &info) == 0)
    endOfData_ = static_cast<uint32_t>(std::min<off_t>(info.st_size, UINT32_MAX));
  return core_.BuildBuffers();
}

bool CPraRecord::OpenTakeForPlaying(const std::string& path) {
  if (state_ != State::kReady || file_.IsOpen()) {
    core_.ShowMessage("状态出错 NO READY");
    return false;
  }
  FinishClosing();
  fileName_ = path;
  // Clearing endOfData_ makes OpenForReading take the end from the file size.
  endOfData_ = writePosition_ = playPosition_ = 0;
  if (!OpenForReading()) return false;
  // A later recording keeps this file's format.
  formatFixed_ = true;
  state_ = State::kStopped;
  return true;
}

bool CPraRecord::BeginPlay() {
  if (state_ != State::kStopped) {
    core_.ShowMessage("不是停止状态");
    return false;
  }
  core_.SetRecording(false);
  FinishClosing();
  if (!OpenForReading()) return false;
  if (!core_.OpenOutputDevice()) return false;
  playPosition_ = 0;
  // Fills every buffer before playing. An empty first read means the take has no sound; an empty
  // later read just stops the queueing.
  for (size_t i = 0; i < core_.Buffers().Count(); ++i) {
    const size_t n = ReadPlayback(core_.Buffers().Data(i), core_.Buffers().BufferBytes());
    if (n == 0 && i == 0) {
      core_.ShowMessage("读Wav文件失败");
      core_.ShutOutputDevice(false);
      return false;
    }
    if (n == 0) break;
    if (!core_.QueueOutputBuffer(i, n)) {
      // Buffers already queued must be taken back before the close.
      core_.ShutOutputDevice(true);
      return false;
    }
    // Moves past the queued bytes, so each refill reads on from there.
    playPosition_ += static_cast<uint32_t>(n);
  }
  playPaused_ = false;
  core_.SetPlaying(true);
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
  core_.ArmOutputCloseTimer();
  core_.ShowGrid();
  state_ = closeFile_ ? State::kReady : State::kStopped;
}

bool CPraRecord::PausePlay() {
  if (!core_.HasOutputDevice()) return false;
  if (state_ != State::kPlaying && playPaused_) return true;
  if (state_ != State::kPlaying) return false;
  if (!core_.PauseOutput("waveOutClose() failed")) return false;
  playPaused_ = true;
  state_ = State::kPlayPaused;
  return true;
}

bool CPraRecord::ResumePlay() {
  core_.SetRecording(false);
  recordPaused_ = false;
  if (state_ != State::kPlayPaused || !playPaused_ || !core_.IsPlaying()) return false;
  if (!core_.RestartOutput("waveOutRestart() 失败")) return false;
  state_ = State::kPlaying;
  playPaused_ = false;
  core_.SetPlaying(true);
  return true;
}

void CPraRecord::SetPlayPosition(uint32_t units) {
  if (state_ != State::kPlayPaused) return;
  const uint64_t offset = static_cast<uint64_t>(units) * PositionUnit();
  // Seeking works only while paused; an offset past the data is ignored.
  if (offset < DataSize()) playPosition_ = static_cast<uint32_t>(offset);
}

void CPraRecord::CloseOutput() {
  if (!core_.HasOutputDevice()) return;
  // With every buffer back there is nothing to take back: a reset and a pause then would only
  // drop the sound the device still holds, the very end of the take.
  core_.ShutOutputDevice(core_.OutstandingBuffers() > 0);
  playPaused_ = false;
  // The take is closed only when a CloseTake or device change asked for it.
  if (closeFile_) {
    core_.FreeBuffers();
    file_.Close();
    closeFile_ = false;
    endOfData_ = writePosition_ = 0;
  }
  playPosition_ = 0;
}

}  // namespace mervo

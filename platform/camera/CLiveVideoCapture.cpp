/*
 * Drives the preview and recording streams of one camera for its owning page. Init keeps the view
 * and enumerates the devices, StartPreview opens a picture-only stream from the last listed
 * source, and StartRecording opens one stream that writes the file and feeds the same view. Each
 * recording gets a number that its stream's events carry, so HandleEvent can drop events of a
 * recording already stopped. Releasing a recording keeps whether it ended whole, its length and
 * its frame count for the Last* getters.
 */
#include "platform/camera/CLiveVideoCapture.h"

#include "core/Paths.h"
#include "core/Prompts.h"

#include <cstdio>

namespace mervo {
namespace {

constexpr char kDefaultOutput[] = "\\video\\Record.wmv";
constexpr char kRenderFailed[] =
    "Couldn't render capture stream.  The device may already be in use.\r\n\r\nhr=0x%x";

}  // namespace

CLiveVideoCapture::CLiveVideoCapture(CameraSystem& cameras, Prompts& prompts,
                                     LiveCaptureOwner* owner)
    : cameras_(cameras), prompts_(prompts), eventOwner_(owner) {}

CLiveVideoCapture::~CLiveVideoCapture() {
  // The recording is finished, not dropped: its file stays readable.
  StopRecording();
  preview_.reset();
}

void CLiveVideoCapture::Fail(const char* format) {
  char text[1024];
  // Each format passed here has one conversion, filled with kFailedCode.
  std::snprintf(text, sizeof text, format, kFailedCode);
  prompts_.ShowMessage(text, PromptIcon::kError);
}

int CLiveVideoCapture::Init(VideoFrameSink* owner) {
  owner_ = owner;
  previewUsed_ = 0;
  EnumerateDevices();
  return 0;
}

void CLiveVideoCapture::EnumerateDevices() {
  // Clearing first means that with no camera both kinds stay flagged absent and both selections
  // stay at -1, so StartRecording later refuses. The output path also goes back to the default.
  hasVideo_ = hasAudio_ = 0;
  selectedVideo_ = selectedAudio_ = -1;
  videoDevices_.clear();
  videoNames_.clear();
  audioNames_.clear();
  SetOutputPath("");
  videoDevices_ = cameras_.VideoSources();
  if (videoDevices_.empty()) {
    prompts_.ShowMessage("Sorry, 您没有视频设备可以采集.\r\n\r\n", PromptIcon::kError);
    return;
  }
  for (const CameraSource& source : videoDevices_) videoNames_.push_back(source.name);
  hasVideo_ = 1;
  selectedVideo_ = 0;
  audioNames_ = cameras_.AudioSources();
  // Without a microphone hasAudio_ stays 0, and recordings are then of the picture alone.
  if (audioNames_.empty()) return;
  hasAudio_ = 1;
  selectedAudio_ = 0;
}

// Without devices of that kind the selection is forced to -1; otherwise the index is stored as
// given, unchecked against the list.
void CLiveVideoCapture::SelectVideoDevice(int index) { selectedVideo_ = hasVideo_ ? index : -1; }

void CLiveVideoCapture::SelectAudioDevice(int index) { selectedAudio_ = hasAudio_ ? index : -1; }

void CLiveVideoCapture::SetOutputPath(const std::string& path) {
  outputPath_ = path.empty() ? ProgramPath(kDefaultOutput) : path;
}

void CLiveVideoCapture::StartPreview() {
  if (previewing_) return;
  if (recording_) StopRecording();
  // StopPreview and StopRecording drop the preview stream only once this is set; Init clears it
  // again.
  previewUsed_ = 1;
  if (preview_) {
    Fail("Failed to get video interfaces!  hr=0x%x");
    return;
  }
  if (videoDevices_.empty()) {
    prompts_.ShowMessage("No video capture device was detected.", PromptIcon::kInformation);
    return;
  }
  // The picture comes from the last source listed; when none of them is a camera there is
  // nothing to show, though the page is told it previews (its stop clears that).
  bool anyCamera = false;
  for (const CameraSource& source : videoDevices_) anyCamera |= source.camera;
  if (!anyCamera) {
    prompts_.ShowMessage("Webcam(USB) is not detected.!", PromptIcon::kError);
    previewing_ = 1;
    return;
  }
  CameraRequest request;
  // With three sources listed, this asks for index 2.
  request.video = int(videoDevices_.size()) - 1;
  std::string error;
  preview_ = cameras_.Open(request, &error);
  if (!preview_) {
    Fail(kRenderFailed);
    return;
  }
  preview_->SetView(owner_, std::chrono::milliseconds(0));
  previewing_ = 1;
}

void CLiveVideoCapture::StopPreview() {
  if (previewUsed_) preview_.reset();
  previewing_ = 0;
}

int CLiveVideoCapture::StartRecording() {
  // Already recording returns 1 without opening anything.
  if (recording_) return 1;
  // Ending the preview first keeps the two streams from running together.
  StopPreview();
  if (!hasVideo_) {
    prompts_.ShowMessage("视频设备未连接，不能进行此项功能！");
    return 0;
  }
  if (selectedVideo_ == -1) {
    prompts_.ShowMessage("视频设备未选择，请选择！");
    return 0;
  }
  if (hasAudio_ && selectedAudio_ == -1) {
    prompts_.ShowMessage("音频设备未选择，请选择！");
    return 0;
  }
  // Releasing what a recording held puts both selections back to the first device: the first
  // of each kind is the one recorded from.
  ReleaseRecording();
  if (selectedVideo_ >= int(videoDevices_.size())) {
    prompts_.ShowMessage("No Webcam Found.!", PromptIcon::kError);
    return 0;
  }
  // The writer makes the file; its folder must exist.
  if (FILE* file = std::fopen(outputPath_.c_str(), "wb")) {
    std::fclose(file);
  } else {
    prompts_.ShowMessage("Cannot set output file", PromptIcon::kError);
    return 0;
  }
  CameraRequest request;
  request.video = selectedVideo_;
  // An audio selection beyond the list falls back to no sound instead of refusing.
  request.audio = hasAudio_ && selectedAudio_ < int(audioNames_.size()) ? selectedAudio_ : -1;
  request.file = outputPath_;
  std::string error;
  record_ = cameras_.Open(request, &error);
  if (!record_ && request.audio >= 0) {
    // A microphone that cannot be opened leaves a recording of the picture alone.
    prompts_.ShowMessage("Couldn't render Audio stream.", PromptIcon::kError);
    request.audio = -1;
    record_ = cameras_.Open(request, &error);
  }
  if (!record_) {
    Fail(kRenderFailed);
    return 0;
  }
  record_->SetView(owner_, std::chrono::milliseconds(0));
  // Numbering starts at 1, so an event left at its default of 0 never matches a running recording.
  const uint64_t number = ++recordingNumber_;
  if (eventOwner_)
    record_->SetEventHandler([owner = eventOwner_, number](const CameraEvent& event) {
      owner->CaptureNotify({event, number});
    });
  recording_ = 1;
  return 1;
}

void CLiveVideoCapture::ReleaseRecording() {
  if (record_) {
    // Finish waits up to kFinishTimeout and reports whether the end was written; length and frames
    // are read before the stream is destroyed.
    lastWhole_ = record_->Finish(kFinishTimeout);
    lastLength_ = record_->Length();
    lastFrames_ = record_->FramesRecorded();
    record_.reset();
  }
  selectedVideo_ = selectedAudio_ = 0;
}

void CLiveVideoCapture::StopRecording() {
  if (!recording_) return;
  if (previewUsed_) preview_.reset();
  ReleaseRecording();
  recording_ = 0;
}

void CLiveVideoCapture::HandleEvent(const LiveCaptureEvent& event) {
  // An event of an earlier recording carries an old number, and one arriving after Stop finds
  // recording_ at 0; both are dropped.
  if (!recording_ || event.recording != recordingNumber_) return;
  StopRecording();
  // A lost device has its own message; any other failure is told with kFailedCode.
  if (event.event.kind == CameraEventKind::kDeviceLost) {
    prompts_.ShowMessage(kDeviceLostMessage, PromptIcon::kError);
    return;
  }
  char text[64];
  std::snprintf(text, sizeof text, kErrorAbortMessage, kFailedCode);
  prompts_.ShowMessage(text, PromptIcon::kError);
}

void CLiveVideoCapture::ShowDeviceSettings() {
  // The recording stream wins when both exist; with neither, or with no dialog supplied, nothing
  // opens.
  CameraStream* stream = record_ ? record_.get() : preview_.get();
  if (stream && settingsDialog_) settingsDialog_(*stream);
}

}  // namespace mervo

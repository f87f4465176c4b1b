#pragma once

#include "platform/camera/CameraSystem.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mervo {

class Prompts;
class VideoFrameSink;

// A recording stream's failure, with the recording it belongs to.
struct LiveCaptureEvent {
  CameraEvent event;
  uint64_t recording = 0;
};

// What the capture calls on the page that owns it when its recording stream fails, on that
// stream's own thread: the owner brings the event to its window thread and hands it back to
// `HandleEvent` there.
class LiveCaptureOwner {
 public:
  virtual void CaptureNotify(const LiveCaptureEvent& event) = 0;

 protected:
  ~LiveCaptureOwner() = default;
};

// Turns a camera and a sound input into a WMV file, and shows the live picture in the owner's
// view. A preview stream (picture only) and a recording stream (file plus its own picture)
// never run at the same time: starting a recording ends the preview, starting a preview ends
// the recording. Failures are told through the prompts, once each; results stay plain. A
// recording whose stream fails is stopped, keeping what was written, and the failure told.
class CLiveVideoCapture {
 public:
  // Messages the graph notifications are named by (kept for the owner's message numbers).
  static constexpr int kCaptureNotify = 1225;
  static constexpr int kRecordNotify = 1226;
  // How long finishing a recording may take before the stream is torn down anyway.
  static constexpr std::chrono::seconds kFinishTimeout{10};
  // The code a failed recording is told with; the streams give no finer codes.
  static constexpr unsigned kFailedCode = 0x80004005;
  static constexpr char kErrorAbortMessage[] = "ERROR during capture, error code=%08x";
  static constexpr char kDeviceLostMessage[] =
      "Stopping Capture (Device Lost). Select New Capture Device";

  // Opens the settings of a running stream's source as a dialog; the page supplies it.
  using SettingsDialog = std::function<void(CameraStream& stream)>;

  // `owner` hears of recording failures; without one they end the recording only at its stop.
  CLiveVideoCapture(CameraSystem& cameras, Prompts& prompts, LiveCaptureOwner* owner = nullptr);
  ~CLiveVideoCapture();
  CLiveVideoCapture(const CLiveVideoCapture&) = delete;
  CLiveVideoCapture& operator=(const CLiveVideoCapture&) = delete;

  // Keeps the view the pictures go to and enumerates the devices. Always 0.
  int Init(VideoFrameSink* owner);
  void EnumerateDevices();
  void SelectVideoDevice(int index);
  void SelectAudioDevice(int index);
  // An empty path means the default, "\video\Record.wmv" under the program directory.
  void SetOutputPath(const std::string& path);
  void StartPreview();
  void StopPreview();
  // 1 when recording, 0 when refused or failed.
  int StartRecording();
  void StopRecording();
  void ShowDeviceSettings();
  // On the window thread: stops the recording the event belongs to and tells why. An event of
  // a recording already stopped is dropped.
  void HandleEvent(const LiveCaptureEvent& event);
  void SetSettingsDialog(SettingsDialog dialog) { settingsDialog_ = std::move(dialog); }

  int previewing() const { return previewing_; }
  int recording() const { return recording_; }
  const std::vector<std::string>& VideoNames() const { return videoNames_; }
  const std::vector<std::string>& AudioNames() const { return audioNames_; }
  const std::string& OutputPath() const { return outputPath_; }
  int SelectedVideo() const { return selectedVideo_; }
  int SelectedAudio() const { return selectedAudio_; }
  // Whether the last recording stopped got its end written in time, how long it ran and how
  // many pictures it handed to the encoder.
  bool LastRecordingWhole() const { return lastWhole_; }
  std::chrono::nanoseconds LastRecordingLength() const { return lastLength_; }
  uint64_t LastRecordingFrames() const { return lastFrames_; }

 private:
  void ReleaseRecording();
  void Fail(const char* format);

  CameraSystem& cameras_;
  Prompts& prompts_;
  LiveCaptureOwner* eventOwner_;
  VideoFrameSink* owner_ = nullptr;
  uint64_t recordingNumber_ = 0;
  std::string outputPath_;
  int previewUsed_ = 0;
  int previewing_ = 0;
  int recording_ = 0;
  int hasVideo_ = 0;
  int hasAudio_ = 0;
  int selectedVideo_ = 0;
  int selectedAudio_ = 0;
  std::vector<CameraSource> videoDevices_;
  std::vector<std::string> videoNames_;
  std::vector<std::string> audioNames_;
  std::unique_ptr<CameraStream> preview_;
  std::unique_ptr<CameraStream> record_;
  SettingsDialog settingsDialog_;
  bool lastWhole_ = false;
  std::chrono::nanoseconds lastLength_{0};
  uint64_t lastFrames_ = 0;
};

}  // namespace mervo

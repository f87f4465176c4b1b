#pragma once

#include "platform/camera/CameraSystem.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mervo {

class Prompts;
class VideoFrameSink;

// Where a capture's window lives: the page makes, places and removes the view the picture is
// shown in.
class CaptureWindowHost {
 public:
  virtual ~CaptureWindowHost() = default;
  // A new view at the rectangle, in the page's coordinates; null when none can be made.
  virtual VideoFrameSink* CreateCaptureWindow(int x, int y, int width, int height) = 0;
  virtual void MoveCaptureWindow(int x, int y, int width, int height) = 0;
  virtual void ShowCaptureWindow(bool shown) = 0;
  virtual void DestroyCaptureWindow() = 0;
};

// One capture window over a camera: lists the cameras as drivers, connects one, shows its
// picture, grabs single pictures into bitmap files and opens the camera's picture settings.
// Every operation acts only while the capture window exists and otherwise does nothing and
// answers 0. One capture window exists in the process at a time (CaptureWindowOpen).
class CVideoRecordCapture {
 public:
  static constexpr int kPreviewRate = 15;  // pictures a second
  static constexpr int kMaxDrivers = 10;

  using SettingsDialog = std::function<void(CameraStream& stream)>;

  CVideoRecordCapture(CameraSystem& cameras, Prompts& prompts, CaptureWindowHost& host, int x,
                      int y, int width, int height, std::string windowText);
  ~CVideoRecordCapture();
  CVideoRecordCapture(const CVideoRecordCapture&) = delete;
  CVideoRecordCapture& operator=(const CVideoRecordCapture&) = delete;

  int GetDriverCount() const { return int(names_.size()); }
  // The driver's name (the camera layer gives sources no version text to follow it); throws
  // std::out_of_range for an index outside the list.
  std::string GetDriverDescription(int index) const;
  int Connect(int index);
  // A bit count of 0 and a compression of 0 keep what the driver has.
  int SetCaptureFormat(int width, int height, int bitCount, int compression);
  int PreviewOn();
  int PreviewOff();
  // False without a capture window.
  bool GetImageSize(int* width, int* height) const;
  int GrabToFile(const std::string& path);
  // 0 when the camera has no picture settings.
  int ShowSourceDialog();
  void Disconnect();
  void MoveCaptureWindow(int x, int y, int width, int height);
  void SetSettingsDialog(SettingsDialog dialog) { settingsDialog_ = std::move(dialog); }

  const std::string& WindowText() const { return windowText_; }
  // The time between two preview pictures.
  static std::chrono::milliseconds PreviewInterval() {
    return std::chrono::milliseconds(1000 / kPreviewRate);
  }
  // Whether a capture window exists anywhere in the process; the main window reads it.
  static bool CaptureWindowOpen();
  // The capture that owns the open window; null when none is open.
  static CVideoRecordCapture* OpenCapture();

 private:
  bool HasWindow() const { return window_ != nullptr; }
  std::unique_ptr<CameraStream> OpenStream(int driver, std::string* error);

  CameraSystem& cameras_;
  Prompts& prompts_;
  CaptureWindowHost& host_;
  const std::string windowText_;
  std::vector<std::string> names_;
  int nesting_ = 0;
  const int x_, y_, width_, height_;
  VideoFrameSink* window_ = nullptr;
  int driver_ = -1;
  int imageWidth_ = 640;
  int imageHeight_ = 480;
  int bitCount_ = 24;
  int compression_ = 0;  // kept for the format, which the camera layer does not compress
  bool previewOn_ = false;
  std::unique_ptr<CameraStream> stream_;
  SettingsDialog settingsDialog_;
};

}  // namespace mervo

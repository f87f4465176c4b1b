/*
 * Shows one camera in a capture window that a host provides. The constructor lists up to
 * kMaxDrivers source names, Connect creates the window and opens a stream on a chosen source, and
 * the preview, format, grab and settings calls then work on that stream. A file-wide pointer names
 * the capture holding the open window, so a second Connect first asks to disconnect that one. Most
 * calls return 0 or false while no window is open.
 */
#include "platform/camera/CVideoRecordCapture.h"

#include "core/Prompts.h"
#include "platform/camera/DibFile.h"

#include <stdexcept>

namespace mervo {
namespace {

// How long a grab waits for the camera's first picture.
constexpr std::chrono::seconds kGrabWait{3};

// The capture whose window is open; the window thread is the only one that changes it.
CVideoRecordCapture* openCapture = nullptr;

}  // namespace

CVideoRecordCapture::CVideoRecordCapture(CameraSystem& cameras, Prompts& prompts,
                                         CaptureWindowHost& host, int x, int y, int width,
                                         int height, std::string windowText)
    : cameras_(cameras),
      prompts_(prompts),
      host_(host),
      windowText_(std::move(windowText)),
      x_(x),
      y_(y),
      width_(width),
      height_(height) {
  for (const CameraSource& source : cameras_.VideoSources()) {
    // Sources past kMaxDrivers are not listed, so they cannot be chosen by index.
    if (int(names_.size()) == kMaxDrivers) break;
    names_.push_back(source.name);
  }
}

CVideoRecordCapture::~CVideoRecordCapture() { Disconnect(); }

bool CVideoRecordCapture::CaptureWindowOpen() { return openCapture != nullptr; }

CVideoRecordCapture* CVideoRecordCapture::OpenCapture() { return openCapture; }

std::string CVideoRecordCapture::GetDriverDescription(int index) const {
  // With no drivers an empty description is returned; otherwise an index outside the list throws.
  if (names_.empty()) return {};
  if (index < 0 || index >= int(names_.size()))
    throw std::out_of_range("no capture driver at that position");
  return names_[index];
}

std::unique_ptr<CameraStream> CVideoRecordCapture::OpenStream(int driver, std::string* error) {
  CameraRequest request;
  request.video = driver;
  request.width = imageWidth_;
  request.height = imageHeight_;
  request.framesPerSecond = kPreviewRate;
  // Only 8 bits per pixel asks for grey pictures.
  request.grey = bitCount_ == 8;
  return cameras_.Open(request, error);
}

int CVideoRecordCapture::Connect(int index) {
  if (CaptureWindowOpen()) {
    // Declining returns 1 and leaves the other capture's window and stream as they were.
    if (!prompts_.AskYesNo("设备正在使用，是否将其断开？\nDevice is using,disconnect it or not?\n"))
      return 1;
    openCapture->Disconnect();
  }
  window_ = host_.CreateCaptureWindow(x_, y_, width_, height_);
  std::string error;
  // A negative index opens no stream, so it fails like an unopenable camera and the new window is
  // destroyed again.
  if (window_ && index >= 0) stream_ = OpenStream(index, &error);
  if (!stream_) {
    if (window_) host_.DestroyCaptureWindow();
    window_ = nullptr;
    prompts_.ShowMessage("不能创建视频窗口\nCan't create capture window");
    return 0;
  }
  // Only a success records the driver and claims the file-wide pointer; the window is then sized
  // to the image, not to the size given at construction.
  driver_ = index;
  openCapture = this;
  host_.MoveCaptureWindow(0, 0, imageWidth_, imageHeight_);
  host_.ShowCaptureWindow(true);
  return 1;
}

int CVideoRecordCapture::SetCaptureFormat(int width, int height, int bitCount, int compression) {
  if (!HasWindow() || width <= 0 || height <= 0) return 0;
  imageWidth_ = width;
  imageHeight_ = height;
  // A depth of zero or below, or a compression of 0, keeps the current value.
  if (bitCount > 0) bitCount_ = bitCount;
  if (compression != 0) compression_ = compression;
  // The stream's size and kind are fixed when it starts; a new format restarts it.
  stream_.reset();
  std::string error;
  stream_ = OpenStream(driver_, &error);
  if (!stream_) return 0;
  // The new stream shows pictures only when preview was on, so the preview state survives the
  // restart; if reopening failed, stream_ stays empty and stream calls return 0.
  if (previewOn_) stream_->SetView(window_, PreviewInterval());
  return 1;
}

int CVideoRecordCapture::PreviewOn() {
  if (!HasWindow() || !stream_) return 0;
  stream_->SetView(window_, PreviewInterval());
  previewOn_ = true;
  return 1;
}

int CVideoRecordCapture::PreviewOff() {
  if (!HasWindow() || !stream_) return 0;
  // Turning preview off detaches the view but keeps the stream open.
  stream_->SetView(nullptr, PreviewInterval());
  previewOn_ = false;
  return 1;
}

bool CVideoRecordCapture::GetImageSize(int* width, int* height) const {
  if (!HasWindow()) return false;
  *width = imageWidth_;
  *height = imageHeight_;
  return true;
}

int CVideoRecordCapture::GrabToFile(const std::string& path) {
  // A grab waits up to kGrabWait for a picture; a timeout, no picture or a failed write returns 0.
  if (!HasWindow() || !stream_ || !stream_->WaitForPicture(kGrabWait)) return 0;
  const auto picture = stream_->Grab();
  return picture && WriteDibFile(path, *picture) ? 1 : 0;
}

int CVideoRecordCapture::ShowSourceDialog() {
  if (!HasWindow() || !stream_ || stream_->Controls().empty() || !settingsDialog_) return 0;
  // nesting_ counts dialogs opened inside one another: only the outermost hides the window, and it
  // is shown again when the count drops back to 0 or below, which is then reset to 0.
  if (nesting_ == 0) host_.ShowCaptureWindow(false);
  ++nesting_;
  settingsDialog_(*stream_);
  if (--nesting_ <= 0) {
    host_.ShowCaptureWindow(true);
    nesting_ = 0;
  }
  return 1;
}

void CVideoRecordCapture::Disconnect() {
  if (!HasWindow()) return;
  stream_.reset();
  previewOn_ = false;
  host_.DestroyCaptureWindow();
  window_ = nullptr;
  // The file-wide pointer is cleared only while it still names this capture.
  if (openCapture == this) openCapture = nullptr;
}

void CVideoRecordCapture::MoveCaptureWindow(int x, int y, int width, int height) {
  if (!HasWindow()) return;
  host_.MoveCaptureWindow(x, y, width, height);
  host_.ShowCaptureWindow(true);
}

}  // namespace mervo

#pragma once

#include "pages/WorkingPage.h"
#include "platform/camera/CVideoRecordCapture.h"
#include "skin/CSkinnedWindow.h"

#include <QRect>

#include <ctime>
#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;

namespace mervo {

class CSkinPicture;
class CVideoView;
class DeviceSystems;
class Prompts;
class SkinTable;
struct PageContext;

// Where the capture window goes in the picture area: centred at its own size when the area is
// larger both ways, otherwise filling the area.
QRect PreviewPlacement(const QRect& area, int width, int height);

// The avatar page: the live picture of a camera in the picture area, and photos of it, each a
// bitmap named after the local time and its JPEG copy, in a folder of the user's choice. Its
// work is a capture window that is open. The cameras are looked for when the page is first
// shown, not when the program starts.
class CToolHeadCap final : public CSkinnedWindow, public WorkingPage, private CaptureWindowHost {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 197;
  enum ControlId {
    kPhotoId = 1036,
    kSettingsId = 1110,
    kPreviewId = 1111,
    kFolderButtonId = 1112,
    kPictureId = 1113,
    kDriversId = 1114,
    kFolderId = 1115,
  };

  CToolHeadCap(QWidget* parent, const PageContext& context);
  ~CToolHeadCap() override;

  void OnPreview();
  void OnTakePhoto();
  void OnSettings();
  void OnChooseFolder();
  // Releases the capture: preview off, window closed, camera free.
  void ReleaseCapture();

  bool IsWorking() const override;
  void StopWork() override;

  // The local time photos are named after; tests fix it.
  void SetClock(std::function<std::tm()> clock) { clock_ = std::move(clock); }
  // Null until the page was first shown.
  CVideoRecordCapture* Capture() const { return capture_.get(); }
  CVideoView* CaptureView() const { return view_; }
  bool PreviewStarted() const { return previewStarted_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void OpenCapture();
  VideoFrameSink* CreateCaptureWindow(int x, int y, int width, int height) override;
  void MoveCaptureWindow(int x, int y, int width, int height) override;
  void ShowCaptureWindow(bool shown) override;
  void DestroyCaptureWindow() override;

  void LayOut();
  // Enter and Escape, wherever the focus is; true when the key was taken.
  bool TakeKey(int key);
  QRect PictureArea() const;

  const SkinTable& skin_;
  Prompts& prompts_;
  DeviceSystems& devices_;
  std::unique_ptr<CVideoRecordCapture> capture_;
  bool previewStarted_ = false;
  std::function<std::tm()> clock_;

  CSkinPicture* picture_ = nullptr;
  CVideoView* view_ = nullptr;
  QComboBox* drivers_ = nullptr;
  QLineEdit* folder_ = nullptr;
};

}  // namespace mervo

/*
 * Runs the avatar page, a skinned window with a picture area, buttons, a driver list and a
 * read-only folder box. On its first show it opens a video capture that uses this window as its
 * capture-window host. Preview connects the chosen driver and centres the capture view in the
 * picture area, and a photo grabs from the same capture into the folder, named by the clock. Every
 * child passes its key presses through the event filter. Releasing the capture turns the preview
 * off and disconnects, both on close and on destruction.
 */
#include "pages/avatar/CToolHeadCap.h"

#include "core/Paths.h"
#include "core/Prompts.h"
#include "pages/CameraSettingsDialog.h"
#include "pages/PageContext.h"
#include "platform/DeviceSystems.h"
#include "platform/camera/AvatarPhoto.h"
#include "skin/CSkinPicture.h"
#include "skin/SkinControls.h"
#include "skin/SkinTable.h"
#include "ui/ControlId.h"
#include "views/CVideoView.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace mervo {
namespace {

// The settings and folder buttons take each other's rectangles; skins are drawn for that.
constexpr SkinControlSpec kButtons[] = {
    {CToolHeadCap::kPreviewId, SkinControlKind::kButton, "预览", "OpenHeadBtn", "srOpenHeadBtn"},
    {CToolHeadCap::kPhotoId, SkinControlKind::kButton, "拍照", "HeadCapBtn", "srHeadCapBtn"},
    {CToolHeadCap::kSettingsId, SkinControlKind::kButton, "设置", "HeadSetBtn", "srHeadSaveBtn"},
    {CToolHeadCap::kFolderButtonId, SkinControlKind::kButton, "路径设置", "HeadSaveBtn",
     "srHeadSetBtn"},
};

// The capture's name is this text followed by the suffix added in OpenCapture.
constexpr char kProductName[] = "MervoTape";

// This is the default clock, giving the current local time through localtime_r; SetClock can
// replace it.
std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace

// Only a frame strictly smaller in both directions is centred. For an area of (0,0,800,600) and a
// 640x480 frame the result is (80,60,640,480). A 640-wide area with a 640-wide frame is not
// larger, so the whole area comes back.
QRect PreviewPlacement(const QRect& area, int width, int height) {
  if (area.width() > width && area.height() > height)
    return {area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2,
            width, height};
  return area;
}

CToolHeadCap::CToolHeadCap(QWidget* parent, const PageContext& context)
    : CSkinnedWindow(parent, kDialogId, context.skin.Image("Head")),
      skin_(context.skin),
      prompts_(context.prompts),
      devices_(context.devices),
      clock_(&LocalNow) {
  picture_ = new CSkinPicture(this, kPictureId, skin_.Image("HeadView"));
  MakeSkinControls(this, skin_, kButtons);
  drivers_ = new QComboBox(this);
  SetControlId(drivers_, kDriversId);
  folder_ = new QLineEdit(this);
  SetControlId(folder_, kFolderId);
  folder_->setReadOnly(true);
  LayOut();
  // The folder starts as the program's Pic subfolder, and the box is read-only, so only
  // OnChooseFolder changes it.
  folder_->setText(QString::fromStdString(ProgramPath("\\Pic")));

  const std::pair<int, void (CToolHeadCap::*)()> commands[] = {
      {kPreviewId, &CToolHeadCap::OnPreview},
      {kPhotoId, &CToolHeadCap::OnTakePhoto},
      {kSettingsId, &CToolHeadCap::OnSettings},
      {kFolderButtonId, &CToolHeadCap::OnChooseFolder},
  };
  // FindControl looks up the buttons MakeSkinControls made above, so these connections must come
  // after that call.
  for (const auto& [id, handler] : commands)
    connect(qobject_cast<QAbstractButton*>(FindControl(this, id)), &QAbstractButton::clicked, this,
            handler);
  // Only children that exist at this point get the filter, so this runs after every control above
  // has been made.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

CToolHeadCap::~CToolHeadCap() { ReleaseCapture(); }

// The capture is made once, at the first show, and later shows keep it.
void CToolHeadCap::showEvent(QShowEvent* event) {
  CSkinnedWindow::showEvent(event);
  if (!capture_) OpenCapture();
}

void CToolHeadCap::OpenCapture() {
  const QRect area = PictureArea();
  // The capture gets this window as its host, so it calls back CreateCaptureWindow and the other
  // host methods below to place its view.
  capture_ = std::make_unique<CVideoRecordCapture>(
      devices_.Cameras(), prompts_, static_cast<CaptureWindowHost&>(*this), area.x(), area.y(),
      area.width(), area.height(), std::string(kProductName) + "视频");
  // The capture's source dialog is the program's camera settings dialog, opened over this page.
  capture_->SetSettingsDialog([this](CameraStream& stream) { ShowCameraSettings(this, stream); });
  for (int i = 0; i < capture_->GetDriverCount(); ++i) {
    const std::string description = capture_->GetDriverDescription(i);
    // Drivers with an empty description are left out of the list.
    if (!description.empty()) drivers_->addItem(QString::fromStdString(description));
  }
  // The first listed driver is preselected, so Preview works without the user making a choice.
  if (drivers_->count() > 0) drivers_->setCurrentIndex(0);
}

QRect CToolHeadCap::PictureArea() const { return ToQRect(skin_.Rect("srHeadView")); }

void CToolHeadCap::LayOut() {
  picture_->setGeometry(PictureArea());
  PlaceSkinControls(this, skin_, kButtons);
  drivers_->setGeometry(ToQRect(skin_.Rect("srHeadDevCmd")));
  folder_->setGeometry(ToQRect(skin_.Rect("srHeadPathSt")));
}

void CToolHeadCap::paintEvent(QPaintEvent* event) {
  CSkinnedWindow::paintEvent(event);
  // The layout is reapplied from the skin table on every paint.
  LayOut();
}

void CToolHeadCap::OnPreview() {
  // Nothing happens before the first show, or while any capture window is open, because
  // CaptureWindowOpen is a static check across all captures.
  if (!capture_ || CVideoRecordCapture::CaptureWindowOpen()) return;
  const QRect area = PictureArea();
  const int driver = drivers_->currentIndex();
  if (driver < 0) return;
  // A driver that cannot be connected has told the user; the rest then finds no window.
  capture_->Connect(driver);
  // This asks for 640x480, but the size actually granted is read back below and that size decides
  // the placement.
  capture_->SetCaptureFormat(640, 480, 0, 0);
  capture_->PreviewOn();
  int width = 0;
  int height = 0;
  capture_->GetImageSize(&width, &height);
  const QRect placed = PreviewPlacement(area, width, height);
  capture_->MoveCaptureWindow(placed.x(), placed.y(), placed.width(), placed.height());
  // From here on, Enter takes a photo instead of starting the preview.
  previewStarted_ = true;
}

void CToolHeadCap::OnTakePhoto() {
  if (!capture_) return;
  const std::string folder = folder_->text().toStdString();
  // An empty folder box gets a message and no grab.
  if (folder.empty()) {
    prompts_.ShowMessage("文件路径未设置，请设置才能保存头像！");
    return;
  }
  // A failed grab or a missing folder leaves no files and, as designed, no message.
  TakeAvatarPhoto(*capture_, folder, clock_());
}

void CToolHeadCap::OnSettings() {
  if (capture_) capture_->ShowSourceDialog();
}

void CToolHeadCap::OnChooseFolder() {
  const auto chosen = prompts_.BrowseFolder("Select folder", folder_->text().toStdString());
  if (!chosen) return;
  folder_->setText(QString::fromStdString(*chosen));
  // Repainting also reruns LayOut through paintEvent.
  repaint();
}

void CToolHeadCap::ReleaseCapture() {
  // This does nothing before the capture exists. The capture object itself is kept, so the page
  // can preview again later.
  if (!capture_) return;
  capture_->PreviewOff();
  capture_->Disconnect();
}

bool CToolHeadCap::IsWorking() const {
  // The page is working only while the globally open capture is this page's own.
  return capture_ && CVideoRecordCapture::OpenCapture() == capture_.get();
}

void CToolHeadCap::StopWork() { ReleaseCapture(); }

bool CToolHeadCap::TakeKey(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (previewStarted_)
      OnTakePhoto();
    else
      OnPreview();
    return true;
  }
  // Escape is taken so it never reaches the base window, while other keys fall through to it.
  return key == Qt::Key_Escape;
}

void CToolHeadCap::keyPressEvent(QKeyEvent* event) {
  if (!TakeKey(event->key())) CSkinnedWindow::keyPressEvent(event);
}

bool CToolHeadCap::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && TakeKey(static_cast<QKeyEvent*>(event)->key()))
    return true;
  return CSkinnedWindow::eventFilter(watched, event);
}

void CToolHeadCap::closeEvent(QCloseEvent* event) {
  ReleaseCapture();
  CSkinnedWindow::closeEvent(event);
}

// The capture calls this when it needs a view. The view is a child placed at the given rectangle,
// it sends its messages to this page, and it is returned as the sink the stream draws frames into.
VideoFrameSink* CToolHeadCap::CreateCaptureWindow(int x, int y, int width, int height) {
  view_ = new CVideoView(this);
  view_->setGeometry(x, y, width, height);
  view_->SetMessageDrain(this);
  view_->show();
  return view_;
}

void CToolHeadCap::MoveCaptureWindow(int x, int y, int width, int height) {
  // Moves that arrive before a view exists are ignored.
  if (view_) view_->setGeometry(x, y, width, height);
}

void CToolHeadCap::ShowCaptureWindow(bool shown) {
  if (!view_) return;
  view_->setVisible(shown);
  if (shown) view_->raise();
}

void CToolHeadCap::DestroyCaptureWindow() {
  // The stream that drew into the view has been ended before this call.
  delete view_;
  // Clearing the pointer makes later Move and Show calls do nothing.
  view_ = nullptr;
}

}  // namespace mervo

/*
 * Builds a skinned playlist page from a PlaylistDesign: a list of media files, a video picture, a
 * seek slider and seven skin buttons, placed at skin rectangles. Play makes a fresh CGraphPlayer
 * for the current row. A 100 ms timer then polls its position to move the slider, and at the end
 * stops the player and, if the design says so, plays the next row. The members playing_, timer_
 * and player_ together hold the playback state, and each handler reads and changes them. An event
 * filter on every child catches the full-screen keys, and a filter on the list's viewport takes
 * dropped files.
 */
#include "pages/playlist/CPlaylistPage.h"

#include "core/ProgramDir.h"
#include "core/Prompts.h"
#include "media/CGraphPlayer.h"
#include "pages/PageContext.h"
#include "platform/DeviceSystems.h"
#include "skin/CProSliderCtrl.h"
#include "skin/CSkinPicture.h"
#include "skin/SkinTable.h"
#include "ui/ControlId.h"

#include <QAbstractButton>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>

namespace mervo {
namespace {

// Each item's display text is only the file name, so the full path is kept under this role and
// read back by Items, OnPlay and InsertSorted.
constexpr int kPathRole = Qt::UserRole;

// Return, the keypad Enter and Escape count only on a key press, not on a release.
bool IsLeaveFullScreenKey(const QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<const QKeyEvent*>(event)->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

// The local files among dropped data, in the order they came.
std::vector<std::string> DroppedFiles(const QMimeData* data) {
  // Null data or data without URLs gives an empty list. Remote URLs, directories and missing paths
  // are skipped.
  std::vector<std::string> files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    if (QFileInfo(path).isFile()) files.push_back(path.toStdString());
  }
  return files;
}

}  // namespace

CPlaylistPage::CPlaylistPage(QWidget* parent, const PageContext& context,
                             const PlaylistDesign& design)
    : CSkinnedWindow(parent, design.dialogId, context.skin.Image(design.backgroundKey)),
      design_(design),
      skin_(context.skin),
      prompts_(context.prompts),
      devices_(context.devices) {
  list_ = new QListWidget(this);
  SetControlId(list_, kListId);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Drag and drop events on a list widget reach its viewport, not the list itself, so the viewport
  // takes the drops and is the widget the filter watches.
  list_->viewport()->setAcceptDrops(true);
  list_->viewport()->installEventFilter(this);
  // The buttons must exist before the connect loops below look them up by id.
  MakeSkinControls(this, skin_, design_.buttons);
  picture_ = new CSkinPicture(this, kPictureId, skin_.Image(design_.pictureKey));
  slider_ = new CProSliderCtrl(skin_.Colours(), design_.sliderId, this);
  // The slider runs 0 to 1000 so that OnTick and OnSeek can treat a position as thousandths of the
  // duration.
  slider_->setRange(0, kSliderMaximum);
  slider_->setValue(0);
  slider_->SetProgressRange(0, kSliderMaximum);
  slider_->SetProgress(0);
  slider_->setTickInterval(10);

  // All three add buttons open the same file dialog.
  for (const int id : {kAddListId, kAddAccompanimentId, kAddOpenId})
    connect(qobject_cast<QAbstractButton*>(FindControl(this, id)), &QAbstractButton::clicked, this,
            &CPlaylistPage::OnAddFiles);
  const std::pair<int, void (CPlaylistPage::*)()> commands[] = {
      {kDeleteId, &CPlaylistPage::OnDeleteSelected},
      {kPlayId, &CPlaylistPage::OnPlay},
      {kPauseId, &CPlaylistPage::OnPause},
      {kStopId, &CPlaylistPage::OnStop},
  };
  for (const auto& [id, handler] : commands)
    connect(qobject_cast<QAbstractButton*>(FindControl(this, id)), &QAbstractButton::clicked, this,
            handler);
  // OnStop clears playing_ while the timer runs, so OnPlay then takes its new-player branch and
  // starts the row just double-clicked, even during playback.
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
    OnStop();
    OnPlay();
  });
  connect(picture_, &CSkinPicture::DoubleClicked, this, &CPlaylistPage::OnPictureDoubleClicked);
  // Every scroll notification seeks, those sent while the thumb is dragged included; the
  // timer's own moves of the slider are no notifications.
  connect(slider_, &QAbstractSlider::actionTriggered, this, &CPlaylistPage::OnSeek);
  connect(slider_, &QAbstractSlider::sliderReleased, this, &CPlaylistPage::OnSeek);
  // The timer is only set up here; OnPlay and OnPause start it.
  timer_.setInterval(kTimerPeriodMs);
  connect(&timer_, &QTimer::timeout, this, &CPlaylistPage::OnTick);

  // Enter and Escape leave full screen wherever the focus is, before any control sees them.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
  // The controls are placed here and again at every paint.
  LayOut();
  // With an empty list this disables delete, play, pause and stop.
  UpdateButtons();
}

CPlaylistPage::~CPlaylistPage() {
  // The timer stops first so that OnTick cannot reach a player that is being torn down, and the
  // player's event window is cleared before the player is released.
  timer_.stop();
  if (player_) {
    player_->Stop();
    player_->SetEventWindow(nullptr);
    player_.reset();
  }
}

void CPlaylistPage::LayOut() {
  PlaceSkinControls(this, skin_, design_.buttons);
  list_->setGeometry(ToQRect(skin_.Rect(design_.listRectKey)));
  picture_->setGeometry(ToQRect(skin_.Rect(design_.pictureRectKey)));
  slider_->setGeometry(ToQRect(skin_.Rect(design_.sliderRectKey)));
}

// Each paint places the controls at their skin rectangles again.
void CPlaylistPage::paintEvent(QPaintEvent* event) {
  CSkinnedWindow::paintEvent(event);
  LayOut();
}

std::vector<std::string> CPlaylistPage::Items() const {
  std::vector<std::string> items;
  for (int row = 0; row < list_->count(); ++row)
    items.push_back(list_->item(row)->data(kPathRole).toString().toStdString());
  return items;
}

void CPlaylistPage::Enable(int id, bool on) {
  if (QWidget* control = FindControl(this, id)) control->setEnabled(on);
}

// An empty list disables all four buttons. Without a current row the buttons are left as they are.
// Otherwise play is enabled only when stopped, and pause and stop only while playing.
void CPlaylistPage::UpdateButtons() {
  if (list_->count() == 0) {
    for (const int id : {kStopId, kPauseId, kPlayId, kDeleteId}) Enable(id, false);
    return;
  }
  if (list_->currentRow() < 0) return;
  Enable(kStopId, playing_);
  Enable(kPauseId, playing_);
  Enable(kPlayId, !playing_);
  Enable(kDeleteId, true);
}

// Finds the first row whose full path sorts after the new one, ignoring case, by a linear scan.
// For example, with rows C:/a.mp3 and C:/c.mp3, the path C:/B.mp3 goes to row 1. Duplicates are
// kept.
int CPlaylistPage::InsertSorted(const std::string& path) {
  const QString full = QString::fromStdString(path);
  int row = 0;
  // After the items that sort equal, as a sorted list box adds.
  while (row < list_->count() &&
         list_->item(row)->data(kPathRole).toString().compare(full, Qt::CaseInsensitive) <= 0)
    ++row;
  auto* item = new QListWidgetItem(QFileInfo(full).fileName());
  item->setData(kPathRole, full);
  item->setToolTip(full);
  list_->insertItem(row, item);
  return row;
}

void CPlaylistPage::AddListItem(const std::string& path) { InsertSorted(path); }

// A new item becomes current when no row is current or row 0 is, so the first file added to an
// empty list is selected.
void CPlaylistPage::AddFiles(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    const int row = InsertSorted(path);
    if (list_->currentRow() <= 0) list_->setCurrentRow(row);
    UpdateButtons();
  }
  // Repainting also runs LayOut through paintEvent.
  repaint();
}

void CPlaylistPage::OnAddFiles() {
  // A cancelled dialog adds nothing, because AddFiles gets an empty list.
  AddFiles(prompts_.OpenFiles(design_.filter, ProgramDirectory(), true));
}

void CPlaylistPage::OnDeleteSelected() {
  const int row = list_->currentRow();
  // takeItem only detaches the row, so the item is deleted here. Afterwards the current row goes
  // back to 0 while any items remain.
  if (row >= 0) delete list_->takeItem(row);
  if (list_->count() > 0) list_->setCurrentRow(0);
}

void CPlaylistPage::OnPlay() {
  const int row = list_->currentRow();
  if (row < 0) return;
  // When not playing, the current row's file is opened in a new player, and any old player is
  // stopped and detached first. When already playing, Play only resumes after a pause.
  if (!playing_) {
    currentFile_ = list_->item(row)->data(kPathRole).toString().toStdString();
    if (player_) {
      player_->Stop();
      player_->SetEventWindow(nullptr);
      player_.reset();
    }
    player_ = std::make_unique<CGraphPlayer>(devices_.MediaGraphs());
    if (player_->Create()) {
      player_->OpenFile(currentFile_);
      player_->AttachVideo(picture_);
      player_->SetEventWindow(design_.graphEventsToMainWindow ? window() : this);
      // The player is paused after opening and then started by Play below.
      player_->Pause();
    }
    player_->Play();
    // playing_ becomes true only if the timer was stopped here. Buttons change only then.
    if (!timer_.isActive()) {
      timer_.start();
      playing_ = true;
    }
  } else {
    player_->Play();
  }
  if (playing_) {
    Enable(kPlayId, false);
    Enable(kStopId, true);
    Enable(kPauseId, true);
  }
}

void CPlaylistPage::OnPause() {
  if (!player_) return;
  player_->Pause();
  // The timer keeps running during a pause, so the slider stays at the player's position.
  if (!timer_.isActive()) timer_.start();
  if (playing_) {
    Enable(kPlayId, true);
    Enable(kStopId, true);
    Enable(kPauseId, false);
  }
}

void CPlaylistPage::OnStop() {
  if (!player_) return;
  // The player is rewound to the start before it stops. If the timer is already stopped, playing_,
  // the slider and the buttons are left unchanged.
  player_->SetPosition(0);
  player_->Stop();
  if (!timer_.isActive()) return;
  timer_.stop();
  playing_ = false;
  slider_->setValue(0);
  slider_->SetProgress(0);
  UpdateButtons();
}

void CPlaylistPage::OnSeek() {
  if (!player_) return;
  double duration = 1.0;
  player_->GetDuration(duration);
  // The slider counts thousandths of the duration. For example, a thumb at 250 on a 200 s file
  // seeks to 50 s. sliderPosition follows the thumb even while it is being dragged.
  player_->SetPosition(slider_->sliderPosition() * duration * 0.001);
}

void CPlaylistPage::OnTick() {
  if (!player_) return;
  double position = 0.0;
  double duration = 1.0;
  player_->GetPosition(position);
  player_->GetDuration(duration);
  // At the end, the page stops, then moves to the next row unless the current row is the last one.
  if (position >= duration) {
    OnStop();
    const int row = list_->currentRow();
    if (design_.advancesAtEnd && row >= 0 && row < list_->count() - 1) {
      list_->setCurrentRow(row + 1);
      OnPlay();
    }
  }
  // For example, 30 s into a 120 s file gives 250. After the end, a design whose slider moves
  // while stopped is set back to 1000 right after OnStop set it to 0, so the slider stays at the
  // end.
  const int value = static_cast<int>(position / duration * kSliderMaximum);
  if (value != slider_->value() && (playing_ || !design_.sliderOnlyWhilePlaying)) {
    slider_->setValue(value);
    slider_->SetProgress(value);
    picture_->repaint();
  }
}

void CPlaylistPage::OnPictureDoubleClicked() {
  // Works only while playing and only when the design allows it.
  if (design_.fullScreenOnDoubleClick && playing_ && player_) player_->SetFullScreen(true);
}

void CPlaylistPage::LeaveFullScreen() {
  if (player_ && player_->IsFullScreen()) player_->SetFullScreen(false);
}

void CPlaylistPage::keyPressEvent(QKeyEvent* event) {
  if (IsLeaveFullScreenKey(event)) {
    LeaveFullScreen();
    return;
  }
  CSkinnedWindow::keyPressEvent(event);
}

bool CPlaylistPage::eventFilter(QObject* watched, QEvent* event) {
  // The key is eaten for any watched child even when not full screen, so no control ever gets
  // Return, Enter or Escape.
  if (IsLeaveFullScreenKey(event)) {
    LeaveFullScreen();
    return true;
  }
  if (watched == list_->viewport()) {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (!DroppedFiles(drag->mimeData()).empty()) drag->acceptProposedAction();
        // Drags are always consumed, and accepted only when they carry a local file, so the list's
        // own drag handling never runs.
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const std::vector<std::string> files = DroppedFiles(drop->mimeData());
        // A drop without local files is consumed but not accepted.
        if (files.empty()) return true;
        drop->acceptProposedAction();
        AddFiles(files);
        return true;
      }
      default:
        break;
    }
  }
  return CSkinnedWindow::eventFilter(watched, event);
}

}  // namespace mervo

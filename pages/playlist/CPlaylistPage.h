#pragma once

#include "pages/PlaylistPage.h"
#include "skin/CSkinnedWindow.h"
#include "skin/SkinControls.h"

#include <QTimer>

#include <memory>
#include <span>
#include <string>
#include <string_view>

class QListWidget;

namespace mervo {

class CGraphPlayer;
class CProSliderCtrl;
class CSkinPicture;
class DeviceSystems;
class Prompts;
struct PageContext;

// The one design both playlist pages share; PlaylistDesign holds where they differ.
struct PlaylistDesign {
  int dialogId;
  int sliderId;
  int timerId;
  std::string_view filter;
  // The skin: the page background's key, the buttons (add ×3, delete, play, pause, stop), and
  // the rectangle keys of the list and the slider, the picture's image and rectangle keys.
  const char* backgroundKey;
  std::span<const SkinControlSpec> buttons;
  const char* listRectKey;
  const char* pictureKey;
  const char* pictureRectKey;
  const char* sliderRectKey;
  bool advancesAtEnd;              // the end of an item plays the next one
  bool sliderOnlyWhilePlaying;     // the tick moves the slider only while playing = 1
  bool fullScreenOnDoubleClick;    // a double click on the picture shows the video full screen
  bool graphEventsToMainWindow;    // else to the page itself
};

// A skinned page that holds a sorted list of media files (full paths, shown by file name with
// the path as tooltip) and plays one at a time through a CGraphPlayer made afresh for each
// item, polling every 100 ms for the position and the end. Files come from the add buttons'
// dialog or are dropped onto the list.
class CPlaylistPage : public CSkinnedWindow, public PlaylistPage {
  Q_OBJECT

 public:
  enum ControlId {
    kListId = 1072,
    kAddListId = 1073,
    kAddOpenId = 1075,
    kDeleteId = 1076,
    kAddAccompanimentId = 1077,
    kPictureId = 1078,
    kPlayId = 1054,
    kPauseId = 1044,
    kStopId = 1055,
  };
  static constexpr int kTimerPeriodMs = 100;
  static constexpr int kSliderMaximum = 1000;

  ~CPlaylistPage() override;

  void OnPlay() override;
  void OnStop() override;
  void AddListItem(const std::string& path) override;
  void OnPause();
  void OnAddFiles();
  void OnDeleteSelected();

  // The page's state, as its members hold it.
  bool Playing() const { return playing_; }
  bool TimerOn() const { return timer_.isActive(); }
  int TimerId() const { return design_.timerId; }
  const std::string& CurrentFile() const { return currentFile_; }
  // The full paths in list order.
  std::vector<std::string> Items() const;
  CGraphPlayer* Player() const { return player_.get(); }

 protected:
  CPlaylistPage(QWidget* parent, const PageContext& context, const PlaylistDesign& design);

  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LayOut();
  void UpdateButtons();
  void AddFiles(const std::vector<std::string>& paths);
  int InsertSorted(const std::string& path);
  void OnSeek();
  void OnTick();
  void OnPictureDoubleClicked();
  void LeaveFullScreen();
  void Enable(int id, bool on);

  const PlaylistDesign design_;
  const SkinTable& skin_;
  Prompts& prompts_;
  DeviceSystems& devices_;  // the media layer starts with the first item played
  QListWidget* list_ = nullptr;
  CSkinPicture* picture_ = nullptr;
  CProSliderCtrl* slider_ = nullptr;
  std::unique_ptr<CGraphPlayer> player_;
  std::string currentFile_;
  QTimer timer_;
  bool playing_ = false;
};

}  // namespace mervo

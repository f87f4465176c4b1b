#pragma once

#include "shell/MainPages.h"
#include "shell/web/WebBrowser.h"
#include "skin/DragArea.h"

#include <QDialog>
#include <QImage>
#include <QSystemTrayIcon>

#include <array>
#include <functional>
#include <vector>

namespace mervo {

class CTransparentLabel;
class Prompts;
class SkinTable;
class WorkingPage;
struct PageContext;
struct SiteAddresses;

// The program's one top-level window: a borderless skinned strip with caption buttons, a row
// of page buttons, the settings menu and the help line, above exactly one page at a time. The
// pages come from the page table (MainPages.h), each made from the context the shell built.
class CMainWindow final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 102;
  enum ControlId {
    kExitId = 1002,
    kMaximiseId = 1003,
    kMinimiseId = 1004,
    kAutoId = 1005,
    kForumId = 1006,
    kProfessionalId = 1007,
    kReleaseId = 1008,
    kHelpId = 1009,
    kHeadId = 1010,
    kVideoId = 1011,
    kSettingsId = 1012,
    kHomeId = 1013,
    kHelpLineId = 1086,
  };
  // The settings menu's commands.
  static constexpr int kLoginCommand = 32775;
  static constexpr int kHelpCommand = 32774;
  enum PageIndex {
    kNoPage = -1,
    kSimplePage = 0,
    kProfessionalPage = 1,
    kVideoPage = 2,
    kHelpPage = 4,
    kForumPage = 5,
    kHomePage = 6,
    kPublishPage = 7,
    kAvatarPage = 8,
  };
  using Work = PageWork;

  static constexpr char kCaption[] = "Mervo2007 Bate 1.0";
  static constexpr char kAboutItem[] = "关于 Mervo Version 1.1.0.1 Beta(&A)...";
  static constexpr char kTrayTip[] = "Mervo娱乐 MervoTape Debug";
  // How long the desktop has to take a minimised window off the screen.
  static constexpr int kMinimiseCheckMs = 250;
  static constexpr char kLoginUnavailableTip[] = "此版本尚未提供登录功能。";

  CMainWindow(const PageContext& context, const WebBrowserFactory& browsers);
  ~CMainWindow() override;

  int PageIndex() const { return pageIndex_; }
  QWidget* Page(int index) const;
  // Shows page `index` as its button does: asks before leaving running work, then shows the
  // page and its help text. The page already shown is left alone.
  void SwitchToPage(int index);

  // The pages the table makes register their work here; a page not registered holds none.
  void SetWorkingPage(Work work, WorkingPage* page);
  // What the settings menu's login item runs; the item is disabled until one is given.
  void SetLoginCommand(std::function<void()> login) { login_ = std::move(login); }

  // The publish command (button 1008): shows the publish page, asks for a login when nobody is
  // logged in, and signs the page's web view in to the site.
  void Publish();

  void MinimiseToTray();
  void RestoreFromTray();
  bool InTray() const { return tray_.isVisible(); }
  void ShowAbout();
  const DragArea& Drag() const { return drag_; }

 signals:
  // The window has been shown for the first time, laid out and painted.
  void Initialised();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // The page's position in the page table; -1 for an index that names no page.
  static int SlotOf(int index);
  void MakePages(const WebBrowserFactory& browsers);
  void LayOut();
  void CentreOnScreen();
  void OnCommand(int id);
  void ShowSettingsMenu();
  void Minimise();
  void RunLeaveWorkChecksFor(int index);
  // The button of the page on show keeps its pressed look; the others their own.
  void MarkPageButtons();
  void ClearButtonHover();

  const PageContext& context_;
  const SkinTable& skin_;
  const SiteAddresses& site_;
  Prompts& prompts_;
  QImage background_;
  CTransparentLabel* helpLine_ = nullptr;
  std::vector<MainPage> pages_;  // in page-table order
  std::array<WorkingPage*, 4> working_{};
  int pageIndex_ = kNoPage;
  DragArea drag_;
  QSystemTrayIcon tray_;
  std::function<void()> login_;
  bool initialised_ = false;
};

}  // namespace mervo

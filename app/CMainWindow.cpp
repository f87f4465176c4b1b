/*
 * Builds the frameless main window from the skin table: a row of caption and page buttons, eight
 * page widgets sharing the page area, and a help line. Button clicks go to OnCommand, which
 * handles the caption commands itself and maps every other id through kPages to SwitchToPage. A
 * switch first runs the leave-work checks for the other work pages, then hides the old page and
 * shows the new one. It also opens a web page's first address once and sets the help line. pages_
 * and navigated_ are indexed by page index, buttons_ by kButtons position.
 */
#include "app/CMainWindow.h"

#include "app/CAboutDlg.h"
#include "app/ControlId.h"
#include "app/CToolAuto.h"
#include "app/CToolMainPra.h"
#include "app/CToolMainVedio.h"
#include "app/CToolPopu.h"
#include "app/CToolRelease.h"
#include "app/LeaveWork.h"
#include "app/ProgramIcon.h"
#include "app/WorkingPage.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinnedWindow.h"
#include "skin/CTransparentLabel.h"
#include "skin/SkinTable.h"
#include "skin/WindowRegion.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>

namespace mervo {
namespace {

struct ButtonEntry {
  int id;
  const char* caption;  // shown while the skin has no images for the button
  const char* imagePrefix;
  bool hasPressedImage;  // the caption buttons show their normal image while pressed
  const char* rectKey;
};

// buttons_[i] is made from entry i and later laid out from entry i, so MakeButtons and LayOut must
// walk this table in the same order.
constexpr ButtonEntry kButtons[] = {
    {CMainWindow::kExitId, "口", "ExitBtn", false, "srExitBtn"},
    {CMainWindow::kMaximiseId, "X", "MaxBtn", false, "srMaxBtn"},
    {CMainWindow::kMinimiseId, "_", "MinBtn", false, "srMinBtn"},
    {CMainWindow::kHomeId, "首页", "HomeBtn", true, "srHomeBtn"},
    {CMainWindow::kAutoId, "简单音乐", "AutoBtn", true, "srAutoBtn"},
    {CMainWindow::kProfessionalId, "专业录音", "SpecBtn", true, "srSpecBtn"},
    {CMainWindow::kVideoId, "视频", "VideoBtn", true, "srVideoBtn"},
    {CMainWindow::kHeadId, "头像拍摄", "HeadBtn", true, "srHeadBtn"},
    {CMainWindow::kReleaseId, "发布", "ReleaseBtn", true, "srReleaseBtn"},
    {CMainWindow::kHelpId, "帮助", "HelpBtn", true, "srHelpBtn"},
    {CMainWindow::kForumId, "交流", "ACBtn", true, "srACBtn"},
    {CMainWindow::kSettingsId, "设置", "SetBtn", false, "srSetBtn"},
};

constexpr char kHelpLineCaption[] = "帮助:";
// The avatar page shows its skin until its own controls come.
constexpr int kAvatarDialogId = 197;

}  // namespace

// One page of the main window: its index, the command that shows it and where it sits.
struct MainPageEntry {
  // Slot in pages_ and navigated_; SwitchToPage compares it with pageIndex_.
  int index;
  // Button id that OnCommand maps to this page.
  int command;
  const char* rectKey;
  size_t helpText;                         // 1-based entry of the skin's help texts
  std::string SiteAddresses::*webAddress;  // web views only: the page they open first
};

namespace {

// EntryOf searches only this table, so a page left out of it can never be shown. Help texts are
// 1-based: the home page shows the skin's first text, the publish page its seventh.
constexpr MainPageEntry kPages[] = {
    {CMainWindow::kSimplePage, CMainWindow::kAutoId, "srAuto", 2, nullptr},
    {CMainWindow::kProfessionalPage, CMainWindow::kProfessionalId, "srPraMain", 3, nullptr},
    {CMainWindow::kVideoPage, CMainWindow::kVideoId, "srVideo", 4, nullptr},
    {CMainWindow::kAvatarPage, CMainWindow::kHeadId, "srHead", 5, nullptr},
    {CMainWindow::kPublishPage, CMainWindow::kReleaseId, "srToSvrMain", 7, nullptr},
    {CMainWindow::kHelpPage, CMainWindow::kHelpId, "srHelpMain", 8, &SiteAddresses::helpPage},
    {CMainWindow::kForumPage, CMainWindow::kForumId, "srJiaoLiuMain", 9,
     &SiteAddresses::forumPage},
    {CMainWindow::kHomePage, CMainWindow::kHomeId, "srHomeMain", 1, &SiteAddresses::homePage},
};

}  // namespace

CMainWindow::CMainWindow(const SkinTable& skin, const SiteAddresses& site, Prompts& prompts,
                         WebBrowserFactory browsers)
    : QDialog(nullptr, Qt::Window | Qt::FramelessWindowHint),
      skin_(skin),
      site_(site),
      prompts_(prompts),
      background_(LoadSkinBitmap(skin.Image("Main"))),
      tray_(this) {
  SetControlId(this, kDialogId);
  setWindowIcon(ProgramIcon());
  tray_.setIcon(ProgramIcon());
  tray_.setToolTip(QString::fromUtf8(kTrayTip));
  // Both a click and a right click on the tray icon restore the window.
  connect(&tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
    if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::Context) RestoreFromTray();
  });

  // Buttons must exist before LayOut, which sets their geometry and finds the maximise and
  // professional buttons by id.
  MakeButtons();
  MakePages(std::move(browsers));
  helpLine_ = new CTransparentLabel(this);
  SetControlId(helpLine_, kHelpLineId);
  helpLine_->setText(QString::fromUtf8(kHelpLineCaption));

  // The size comes from srMain before centring, because CentreOnScreen centres rect() on the
  // screen.
  setGeometry(ToQRect(skin_.Rect("srMain")));
  CentreOnScreen();
  ApplySkinnedOutline(*this, background_);
  LayOut();
  drag_.SetArea(DragAreaFromSkin(skin_.Rect("srMoveMain")));
  // MakePages left every page hidden, so this call is what shows the first page, runs its
  // leave-work checks and sets the help line.
  SwitchToPage(kSimplePage);
  setWindowTitle(QString::fromUtf8(kCaption));
}

CMainWindow::~CMainWindow() = default;

void CMainWindow::MakeButtons() {
  for (size_t i = 0; i < std::size(kButtons); ++i) {
    const ButtonEntry& entry = kButtons[i];
    auto* button = new CSkinButton(this, entry.id, QString::fromUtf8(entry.caption));
    const ButtonSkin images = skin_.Button(entry.imagePrefix, entry.rectKey);
    // SetImages tells whether the skin had images for this button. Only then does the button take
    // the image's size and drop its fallback caption.
    if (button->SetImages(images.normal, images.hover,
                          entry.hasPressedImage ? images.pressed : images.normal)) {
      button->FitToImage();
      button->setText(QString());
    }
    // Each click passes the table's id to OnCommand.
    connect(button, &CSkinButton::clicked, this, [this, id = entry.id] { OnCommand(id); });
    buttons_[i] = button;
  }
}

void CMainWindow::MakePages(WebBrowserFactory browsers) {
  pages_[kSimplePage] = new CToolAuto(this, skin_);
  pages_[kProfessionalPage] = new CToolMainPra(this, skin_);
  pages_[kVideoPage] = new CToolMainVedio(this, skin_);
  pages_[kAvatarPage] = new CSkinnedWindow(this, kAvatarDialogId, skin_.Image("Head"));
  pages_[kPublishPage] = new CToolPopu(this, skin_, browsers);
  // Help, forum and home are three separate web views made from the same browser factory as the
  // publish page.
  pages_[kHelpPage] = new CToolRelease(this, browsers);
  pages_[kForumPage] = new CToolRelease(this, browsers);
  pages_[kHomePage] = new CToolRelease(this, browsers);
  // Every page starts hidden at its skin rect; SwitchToPage shows them one at a time.
  for (const MainPageEntry& entry : kPages) {
    QWidget* page = pages_[static_cast<size_t>(entry.index)];
    page->setGeometry(ToQRect(skin_.Rect(entry.rectKey)));
    page->hide();
  }
}

void CMainWindow::LayOut() {
  for (size_t i = 0; i < std::size(kButtons); ++i)
    buttons_[i]->setGeometry(ToQRect(skin_.Rect(kButtons[i].rectKey)));
  helpLine_->setGeometry(ToQRect(skin_.Rect("srHelpView")));
  // The maximise button stays hidden; its command only resets the window to the srMain size.
  FindControl(this, kMaximiseId)->hide();
  FindControl(this, kProfessionalId)->show();
}

void CMainWindow::CentreOnScreen() {
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

// Linear search of kPages. Returns null for an index not in the table, which Page and SwitchToPage
// use to reject it.
const MainPageEntry* CMainWindow::EntryOf(int index) {
  for (const MainPageEntry& entry : kPages)
    if (entry.index == index) return &entry;
  return nullptr;
}

QWidget* CMainWindow::Page(int index) const {
  // Checking EntryOf first keeps an index outside kPages from reaching pages_.
  return EntryOf(index) ? pages_[static_cast<size_t>(index)] : nullptr;
}

void CMainWindow::SetWorkingPage(Work work, WorkingPage* page) {
  working_[static_cast<size_t>(work)] = page;
}

// Entering one of the four work pages asks about unfinished work on the other three. Each check
// pairs the page registered through SetWorkingPage for that work, which may be null, with its
// question. The publish, help, forum and home pages ask nothing.
void CMainWindow::RunLeaveWorkChecksFor(int index) {
  const auto check = [this](Work work, std::string_view question) {
    return LeaveWorkCheck{working_[static_cast<size_t>(work)], question};
  };
  const LeaveWorkCheck simple = check(Work::kSimple, kSimpleWorkingQuestion);
  const LeaveWorkCheck avatar = check(Work::kAvatar, kAvatarWorkingQuestion);
  const LeaveWorkCheck professional = check(Work::kProfessional, kProfessionalWorkingQuestion);
  const LeaveWorkCheck video = check(Work::kVideo, kVideoWorkingQuestion);
  switch (index) {
    case kSimplePage:
      RunLeaveWorkChecks(std::array{avatar, professional, video}, prompts_);
      break;
    case kProfessionalPage:
      RunLeaveWorkChecks(std::array{simple, avatar, video}, prompts_);
      break;
    case kVideoPage:
      RunLeaveWorkChecks(std::array{simple, avatar, professional}, prompts_);
      // The video mode needs the webcam, whatever the answers were.
      if (avatar.page) avatar.page->StopWork();
      break;
    case kAvatarPage:
      RunLeaveWorkChecks(std::array{simple, professional, video}, prompts_);
      break;
    default:
      break;
  }
}

void CMainWindow::SwitchToPage(int index) {
  const MainPageEntry* entry = EntryOf(index);
  // Unknown indexes and the page already shown are ignored, so clicking the current page's button
  // again runs no checks.
  if (!entry || pageIndex_ == index) return;
  // The checks run while the page being left is still shown, before it is hidden.
  RunLeaveWorkChecksFor(index);
  if (QWidget* current = Page(pageIndex_)) current->hide();
  pageIndex_ = index;
  QWidget* page = pages_[static_cast<size_t>(index)];
  // The rect is applied again on every switch. raise puts the page above the others that share the
  // area.
  page->setGeometry(ToQRect(skin_.Rect(entry->rectKey)));
  page->raise();
  page->show();
  // A web page navigates only the first time it is shown; later visits keep whatever the user
  // browsed to. webAddress picks a SiteAddresses member, for example helpPage for the help page,
  // which is passed through site_.Url.
  if (entry->webAddress && !navigated_[static_cast<size_t>(index)]) {
    navigated_[static_cast<size_t>(index)] = true;
    // Only the help, forum and home entries have a webAddress, and MakePages made all three as
    // CToolRelease.
    static_cast<CToolRelease*>(page)->Navigate(
        QUrl(QString::fromStdString(site_.Url(site_.*entry->webAddress))));
  }
  const auto& help = skin_.HelpTexts();
  // Entry 8 reads help[7]. A skin with fewer help texts leaves the help line unchanged.
  if (entry->helpText <= help.size())
    helpLine_->SetText(QString::fromStdString(help[entry->helpText - 1]));
}

void CMainWindow::OnCommand(int id) {
  switch (id) {
    case kExitId:
      close();
      return;
    case kMaximiseId:
      // Maximise only restores the skin size and re-centres the window.
      setGeometry(ToQRect(skin_.Rect("srMain")));
      CentreOnScreen();
      update();
      return;
    case kMinimiseId:
      Minimise();
      return;
    case kSettingsId:
      ShowSettingsMenu();
      return;
    default:
      break;
  }
  // Any other id is looked up in kPages; an id with no page does nothing.
  for (const MainPageEntry& entry : kPages)
    if (entry.command == id) SwitchToPage(entry.index);
}

void CMainWindow::ShowSettingsMenu() {
  QMenu menu(this);
  QAction* login = menu.addAction("登录");
  login->setData(kLoginCommand);
  // Login is disabled while login_ is empty.
  login->setEnabled(static_cast<bool>(login_));
  menu.addAction("帮助")->setData(kHelpCommand);
  // exec blocks until the menu closes and returns null if it was dismissed. With only two actions,
  // anything that is not login means help.
  const QAction* chosen = menu.exec(QCursor::pos());
  if (!chosen) return;
  if (chosen->data().toInt() == kLoginCommand)
    login_();
  else
    SwitchToPage(kHelpPage);
}

void CMainWindow::Minimise() {
  // Desktops without a notification area keep the window on the task bar instead.
  if (QSystemTrayIcon::isSystemTrayAvailable())
    MinimiseToTray();
  else
    showMinimized();
}

void CMainWindow::MinimiseToTray() {
  showMinimized();
  // The tray icon is shown before the window hides, so there is always something to restore the
  // window from.
  tray_.show();
  hide();
}

void CMainWindow::RestoreFromTray() {
  show();
  tray_.hide();
  // show alone would bring the window back still minimised; showNormal undoes that and
  // activateWindow brings it to the front.
  showNormal();
  activateWindow();
}

void CMainWindow::ShowAbout() {
  CAboutDlg about(this, QString::fromStdString(site_.Url(site_.homePage)), prompts_);
  about.exec();
}

void CMainWindow::paintEvent(QPaintEvent*) {
  // A skin without a Main image leaves the window unpainted.
  if (background_.isNull()) return;
  QPainter painter(this);
  // The background is stretched over the whole window.
  painter.drawImage(rect(), background_);
}

void CMainWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Initialised is emitted on the first show only; later shows, such as restoring from the tray,
  // do not emit it again.
  if (initialised_) return;
  initialised_ = true;
  emit Initialised();
}

void CMainWindow::keyPressEvent(QKeyEvent* event) {
  // Enter and Escape would end a dialog's modal run; here they do nothing.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
      event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CMainWindow::mousePressEvent(QMouseEvent* event) {
  // Focus moves to the window only when drag_.Press accepts the press.
  if (event->button() == Qt::LeftButton && drag_.Press(event->position().toPoint())) setFocus();
  QDialog::mousePressEvent(event);
}

void CMainWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click also goes to Press, so a quick second press on the caption strip can still
  // start a drag.
  if (event->button() == Qt::LeftButton) drag_.Press(event->position().toPoint());
  QDialog::mouseDoubleClickEvent(event);
}

void CMainWindow::mouseMoveEvent(QMouseEvent* event) {
  // Whenever Move yields an offset, the window moves by that amount.
  if (const auto offset =
          drag_.Move(event->position().toPoint(), event->buttons(), event->modifiers()))
    move(pos() + *offset);
  QDialog::mouseMoveEvent(event);
}

void CMainWindow::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing the left button ends the drag.
  if (event->button() == Qt::LeftButton) drag_.Release();
  QDialog::mouseReleaseEvent(event);
}

void CMainWindow::contextMenuEvent(QContextMenuEvent* event) {
  // The caption strip's menu stands in for the window menu a framed window would have.
  if (!drag_.Area().contains(event->pos())) return;
  QMenu menu(this);
  menu.addAction(QString::fromUtf8(kAboutItem), this, &CMainWindow::ShowAbout);
  menu.exec(event->globalPos());
}

}  // namespace mervo

/*
 * Runs the borderless main window, which shows one page at a time from the page table. One skin
 * table makes and places the buttons, and a button click goes through OnCommand, which either
 * handles the command itself or switches to the page whose entry names it. SwitchToPage asks about
 * work running on the other pages, swaps the visible page, runs a page's first-shown hook once,
 * and updates the button marks and the help line. The window also minimises to the tray, moves by
 * dragging the caption area, and signs the publish page's web view in to the site.
 */
#include "shell/CMainWindow.h"

#include "core/ClientSettings.h"
#include "net/session/ClientSession.h"
#include "pages/PageContext.h"
#include "pages/publish/SiteQuery.h"
#include "pages/WorkingPage.h"
#include "shell/CAboutDlg.h"
#include "shell/CToolPopu.h"
#include "shell/web/CToolRelease.h"
#include "shell/LeaveWork.h"
#include "shell/ProgramIcon.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinnedWindow.h"
#include "skin/CTransparentLabel.h"
#include "skin/SkinControls.h"
#include "skin/SkinTable.h"
#include "skin/WindowRegion.h"
#include "ui/ControlId.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace mervo {
namespace {

// The constructor makes these controls from this table and LayOut places them from it, so both
// stay in step.
constexpr SkinControlSpec kButtons[] = {
    {CMainWindow::kExitId, SkinControlKind::kCaptionButton, "口", "ExitBtn", "srExitBtn"},
    {CMainWindow::kMaximiseId, SkinControlKind::kCaptionButton, "X", "MaxBtn", "srMaxBtn"},
    {CMainWindow::kMinimiseId, SkinControlKind::kCaptionButton, "_", "MinBtn", "srMinBtn"},
    {CMainWindow::kHomeId, SkinControlKind::kButton, "首页", "HomeBtn", "srHomeBtn"},
    {CMainWindow::kAutoId, SkinControlKind::kButton, "简单音乐", "AutoBtn", "srAutoBtn"},
    {CMainWindow::kProfessionalId, SkinControlKind::kButton, "专业录音", "SpecBtn", "srSpecBtn"},
    {CMainWindow::kVideoId, SkinControlKind::kButton, "视频", "VideoBtn", "srVideoBtn"},
    {CMainWindow::kHeadId, SkinControlKind::kButton, "头像拍摄", "HeadBtn", "srHeadBtn"},
    {CMainWindow::kReleaseId, SkinControlKind::kButton, "发布", "ReleaseBtn", "srReleaseBtn"},
    {CMainWindow::kHelpId, SkinControlKind::kButton, "帮助", "HelpBtn", "srHelpBtn"},
    {CMainWindow::kForumId, SkinControlKind::kButton, "交流", "ACBtn", "srACBtn"},
    {CMainWindow::kSettingsId, SkinControlKind::kCaptionButton, "设置", "SetBtn", "srSetBtn"},
};
// Made after the pages, so that it lies above them.
constexpr SkinControlSpec kHelpLine[] = {
    {CMainWindow::kHelpLineId, SkinControlKind::kLabel, "帮助:", nullptr, "srHelpView"},
};

}  // namespace

// Buttons are made before the pages and the help line after them. Geometry is set before the
// outline and layout, which depend on the window's size.
CMainWindow::CMainWindow(const PageContext& context, const WebBrowserFactory& browsers)
    : QDialog(nullptr, Qt::Window | Qt::FramelessWindowHint),
      context_(context),
      skin_(context.skin),
      site_(context.settings.site),
      prompts_(context.prompts),
      background_(LoadSkinBitmap(skin_.Image("Main"))),
      tray_(this) {
  SetControlId(this, kDialogId);
  setWindowIcon(ProgramIcon());
  tray_.setIcon(ProgramIcon());
  tray_.setToolTip(QString::fromUtf8(kTrayTip));
  // Both a click and a context click on the tray icon bring the window back.
  connect(&tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
    if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::Context) RestoreFromTray();
  });

  for (QWidget* button : MakeSkinControls(this, skin_, kButtons)) {
    // The id is captured by value when connecting, so each button reports its own id.
    connect(static_cast<CSkinButton*>(button), &CSkinButton::clicked, this,
            [this, id = ControlIdOf(button)] { OnCommand(id); });
  }
  MakePages(browsers);
  // The help-line table has a single entry, so the first control made is the label.
  helpLine_ = static_cast<CTransparentLabel*>(MakeSkinControls(this, skin_, kHelpLine).front());

  setGeometry(ToQRect(skin_.Rect("srMain")));
  CentreOnScreen();
  ApplySkinnedOutline(*this, background_);
  LayOut();
  drag_.SetArea(DragAreaFromSkin(skin_.Rect("srMoveMain")));
  // pageIndex_ starts at kNoPage, so the same-page guard lets this first switch through.
  SwitchToPage(kSimplePage);
  setWindowTitle(QString::fromUtf8(kCaption));
}

CMainWindow::~CMainWindow() = default;

// Every page starts hidden until it is switched to. pages_ keeps table order, so a slot from
// SlotOf indexes both pages_ and MainPages(). Work is registered only when the table entry names a
// work and the made page supplies one.
void CMainWindow::MakePages(const WebBrowserFactory& browsers) {
  for (const MainPageEntry& entry : MainPages()) {
    MainPage page = entry.make(this, context_, browsers);
    page.window->setGeometry(ToQRect(skin_.Rect(entry.rectKey)));
    page.window->hide();
    if (entry.work && page.work) SetWorkingPage(*entry.work, page.work);
    pages_.push_back(std::move(page));
  }
}

// Whatever the skin says, the maximise button stays hidden and the professional button is shown.
void CMainWindow::LayOut() {
  PlaceSkinControls(this, skin_, kButtons);
  PlaceSkinControls(this, skin_, kHelpLine);
  FindControl(this, kMaximiseId)->hide();
  FindControl(this, kProfessionalId)->show();
}

void CMainWindow::CentreOnScreen() {
  // With no primary screen the window keeps its position. Otherwise its centre is put on the
  // centre of the screen's available area.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

// This is a linear search of the table by page index. For example, if kHelpPage (4) is the third
// entry, the slot is 2.
int CMainWindow::SlotOf(int index) {
  const auto pages = MainPages();
  for (size_t i = 0; i < pages.size(); ++i)
    if (pages[i].index == index) return static_cast<int>(i);
  return -1;
}

QWidget* CMainWindow::Page(int index) const {
  const int slot = SlotOf(index);
  return slot < 0 ? nullptr : pages_[static_cast<size_t>(slot)].window;
}

void CMainWindow::SetWorkingPage(Work work, WorkingPage* page) {
  // The work value is used directly as the position in the four-entry array; unregistered entries
  // stay null.
  working_[static_cast<size_t>(work)] = page;
}

// Each page asks only about the other three works, never its own. Help, forum, home and publish
// pages fall to the default case and ask nothing.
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

// An unknown index or the page already on show returns before any question is asked. The questions
// come before the current page is hidden.
void CMainWindow::SwitchToPage(int index) {
  const int slot = SlotOf(index);
  if (slot < 0 || pageIndex_ == index) return;
  const MainPageEntry& entry = MainPages()[static_cast<size_t>(slot)];
  RunLeaveWorkChecksFor(index);
  if (QWidget* current = Page(pageIndex_)) current->hide();
  pageIndex_ = index;
  MainPage& page = pages_[static_cast<size_t>(slot)];
  // The page's rectangle is reapplied from the skin on every switch.
  page.window->setGeometry(ToQRect(skin_.Rect(entry.rectKey)));
  page.window->raise();
  page.window->show();
  // std::exchange clears the hook before calling it, so it runs at most once for each page.
  if (page.firstShown) std::exchange(page.firstShown, nullptr)();
  MarkPageButtons();
  const auto& help = skin_.HelpTexts();
  // helpText counts from 1, so a value of 3 shows help[2]. A number beyond the table leaves the
  // line as it was.
  if (entry.helpText <= help.size())
    helpLine_->SetText(QString::fromStdString(help[entry.helpText - 1]));
}

// Entries whose command finds no skin button are skipped.
void CMainWindow::MarkPageButtons() {
  for (const MainPageEntry& entry : MainPages())
    if (auto* button = qobject_cast<CSkinButton*>(FindControl(this, entry.command)))
      button->SetSelected(entry.index == pageIndex_);
}

void CMainWindow::ClearButtonHover() {
  for (CSkinButton* button : findChildren<CSkinButton*>(Qt::FindDirectChildrenOnly))
    button->ClearHover();
}

// The caption, settings and publish commands are handled here. Any other id is matched against the
// page table, and an id that matches no entry does nothing.
void CMainWindow::OnCommand(int id) {
  switch (id) {
    case kExitId:
      close();
      return;
    case kMaximiseId:
      // The maximise button does not enlarge the window; it puts back the skin's size and centres
      // it.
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
    case kReleaseId:
      Publish();
      return;
    default:
      break;
  }
  for (const MainPageEntry& entry : MainPages())
    if (entry.command == id) SwitchToPage(entry.index);
}

void CMainWindow::Publish() {
  if (pageIndex_ == kPublishPage) return;
  SwitchToPage(kPublishPage);
  // The switch can fail, for example when no table entry has this index; without the page there is
  // nothing to sign in.
  if (pageIndex_ != kPublishPage) return;
  auto* popu = qobject_cast<CToolPopu*>(Page(kPublishPage));
  // The home page is loaded first, so the view shows something even when the sign-in below is
  // skipped.
  if (popu) popu->WebView()->Navigate(QUrl(QString::fromStdString(site_.Url(site_.homePage))));
  if (!context_.session.Login().Get().LoggedIn() && login_) login_();
  // Login state is read again after the login command, which may have changed it.
  const auto login = context_.session.Login().Get();
  if (!popu || login.userName.empty() || login.digest.empty()) return;
  // The local time, with a four-digit year and a 24-hour clock, goes as the sign-in's time field
  // next to the user name and digest.
  const QString now = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
  popu->WebView()->Navigate(QUrl(QString::fromStdString(
      WithQuery(site_.Url(site_.webLoginPage), {{"username", login.userName},
                                                {"password", login.digest},
                                                {"time", now.toStdString()}}))));
}

void CMainWindow::ShowSettingsMenu() {
  QMenu menu(this);
  QAction* login = menu.addAction("登录");
  login->setData(kLoginCommand);
  login->setEnabled(static_cast<bool>(login_));
  if (!login_) {
    // A grey item with no word of why looks broken.
    login->setToolTip(QString::fromUtf8(kLoginUnavailableTip));
    menu.setToolTipsVisible(true);
  }
  menu.addAction("帮助")->setData(kHelpCommand);
  // The menu takes the mouse: no button learns that the cursor left it, nor, once the menu
  // closes, that the cursor went over it while the menu was open.
  ClearButtonHover();
  // exec blocks until the menu closes. It returns null when the menu is dismissed without a
  // choice.
  const QAction* chosen = menu.exec(QCursor::pos());
  ClearButtonHover();
  if (!chosen) return;
  // The login item is disabled when login_ is empty, so choosing it means login_ is set.
  if (chosen->data().toInt() == kLoginCommand)
    login_();
  else
    SwitchToPage(kHelpPage);
}

void CMainWindow::Minimise() {
  // Desktops without a notification area keep the window on the task bar instead.
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    MinimiseToTray();
    return;
  }
  showMinimized();
  // Without a window manager nothing minimises the window: it stays on screen while Qt takes
  // it as minimised and the web views stop drawing. Such a window is put back to normal.
  QTimer::singleShot(kMinimiseCheckMs, this, [this] {
    // The check runs after kMinimiseCheckMs: a window still minimised but still exposed was not
    // taken off the screen.
    if ((windowState() & Qt::WindowMinimized) && windowHandle() && windowHandle()->isExposed())
      showNormal();
  });
}

void CMainWindow::MinimiseToTray() {
  // The window is minimised before it is hidden, so it sits in the minimised state while in the
  // tray.
  showMinimized();
  tray_.show();
  hide();
}

void CMainWindow::RestoreFromTray() {
  show();
  tray_.hide();
  // show alone would keep the minimised state; showNormal clears it before the window is
  // activated.
  showNormal();
  activateWindow();
}

void CMainWindow::ShowAbout() {
  CAboutDlg about(this, QString::fromStdString(site_.Url(site_.homePage)), prompts_);
  about.exec();
}

void CMainWindow::paintEvent(QPaintEvent*) {
  // With no background image loaded, nothing is painted; otherwise the image is stretched to the
  // whole window.
  if (background_.isNull()) return;
  QPainter painter(this);
  painter.drawImage(rect(), background_);
}

void CMainWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Later shows, such as coming back from the tray, do not emit again.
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
  // Press reports whether the point lies in the drag area, and only then does the window take
  // focus. The base handler runs in every case.
  if (event->button() == Qt::LeftButton && drag_.Press(event->position().toPoint())) setFocus();
  QDialog::mousePressEvent(event);
}

void CMainWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double-click arrives here rather than in mousePressEvent, so it starts
  // the drag as well.
  if (event->button() == Qt::LeftButton) drag_.Press(event->position().toPoint());
  QDialog::mouseDoubleClickEvent(event);
}

void CMainWindow::mouseMoveEvent(QMouseEvent* event) {
  // Move yields an offset only while a drag is under way, and the window moves by that much.
  if (const auto offset =
          drag_.Move(event->position().toPoint(), event->buttons(), event->modifiers()))
    move(pos() + *offset);
  QDialog::mouseMoveEvent(event);
}

void CMainWindow::mouseReleaseEvent(QMouseEvent* event) {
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

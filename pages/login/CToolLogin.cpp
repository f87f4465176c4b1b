/*
 * Runs the login dialog, a frameless skinned dialog whose name and server boxes are filled from
 * the config file's remembered lists and whose buttons come from the skin table. All of its
 * children pass key presses to the dialog's filter. OnLogin checks the three fields and then runs
 * one request on loginThread_. The worker queues FinishLogin back to the window thread, which
 * stores the login in the session, writes the remembered values and ends the dialog with 1. A
 * failed login shows a message and leaves the dialog open for another try.
 */
#include "pages/login/CToolLogin.h"

#include "core/ClientSettings.h"
#include "core/Profile.h"
#include "core/Prompts.h"
#include "core/RememberedList.h"
#include "core/Settings.h"
#include "net/session/ClientSession.h"
#include "pages/PageContext.h"
#include "skin/CSkinnedWindow.h"
#include "skin/SkinControls.h"
#include "skin/SkinTable.h"
#include "skin/WindowRegion.h"
#include "ui/CLinkLabel.h"
#include "ui/ControlId.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <array>

namespace mervo {
namespace {

// This config key, under the product section, holds 1 or 0 for the remember box. It is read when
// the lists are filled and written after a successful login.
constexpr char kRecordPasswordKey[] = "RecordPwd";

constexpr SkinControlSpec kButtons[] = {
    {CToolLogin::kLoginId, SkinControlKind::kButton, "登陆", "LoginBtn", "srLoginBtn"},
    {CToolLogin::kRegisterId, SkinControlKind::kButton, "申请", "RegUserBtn", "srRegUserBtn"},
    {CToolLogin::kCloseId, SkinControlKind::kButton, "关闭", "CloseBtn", "srCloseBtn"},
};

// The order Tab walks, from the last back to the first.
constexpr std::array<int, 6> kFocusOrder = {
    CToolLogin::kUserNameId, CToolLogin::kPasswordId, CToolLogin::kServerId,
    CToolLogin::kLoginId,    CToolLogin::kCloseId,    CToolLogin::kRegisterId};

// The box is editable so a new value can be typed, and NoInsert keeps typed text out of the list,
// which only the remembered list fills.
QComboBox* MakeNameBox(QWidget* parent, int id) {
  auto* box = new QComboBox(parent);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  SetControlId(box, id);
  return box;
}

QString Trimmed(const QString& text) {
  // Only trailing white space is cut, as the Enter rule asks.
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).isSpace()) --end;
  // For example, "abc  " gives "abc", and "  " gives an empty string, which makes Enter skip the
  // login.
  return text.left(end);
}

}  // namespace

CToolLogin::CToolLogin(QWidget* owner, const PageContext& context)
    : QDialog(owner, Qt::FramelessWindowHint | Qt::Dialog),
      context_(context),
      background_(LoadSkinBitmap(context.skin.Image("Login"))),
      userName_(MakeNameBox(this, kUserNameId)),
      password_(new QLineEdit(this)),
      server_(MakeNameBox(this, kServerId)),
      remember_(new QCheckBox(this)) {
  SetControlId(this, kDialogId);
  setWindowTitle(QString::fromUtf8(kTitle));
  setModal(true);
  const QRect frame = ToQRect(context.skin.Rect("srLoginMain"));
  // The size comes from the skin's main rectangle, else from the background image, else it is
  // 320x200.
  resize(frame.isEmpty() ? (background_.isNull() ? QSize(320, 200) : background_.size())
                         : frame.size());
  ApplySkinnedOutline(*this, background_);

  password_->setEchoMode(QLineEdit::Password);
  SetControlId(password_, kPasswordId);
  userName_->setGeometry(ToQRect(context.skin.Rect("srUserNameCmd")));
  password_->setGeometry(ToQRect(context.skin.Rect("srUserPWDEt")));
  server_->setGeometry(ToQRect(context.skin.Rect("srSvrIPCmd")));
  MakeSkinControls(this, context.skin, kButtons);
  PlaceSkinControls(this, context.skin, kButtons);
  // The settings button and the remember box exist for their control numbers but stay hidden; the
  // box's state is still read and written.
  auto* settings = new QPushButton(QString::fromUtf8("设置"), this);
  SetControlId(settings, kSettingsId);
  settings->setAutoDefault(false);
  settings->hide();
  SetControlId(remember_, kRememberId);
  remember_->hide();

  for (const SkinControlSpec& spec : kButtons) {
    auto* button = static_cast<QAbstractButton*>(FindControl(this, spec.id));
    // StrongFocus lets the buttons take focus when HandleKey moves Tab onto them.
    button->setFocusPolicy(Qt::StrongFocus);
  }
  connect(static_cast<QAbstractButton*>(FindControl(this, kLoginId)), &QAbstractButton::clicked,
          this, &CToolLogin::OnLogin);
  connect(static_cast<QAbstractButton*>(FindControl(this, kRegisterId)),
          &QAbstractButton::clicked, this, &CToolLogin::OnRegister);
  connect(static_cast<QAbstractButton*>(FindControl(this, kCloseId)), &QAbstractButton::clicked,
          this, &QDialog::close);
  // The flag follows user clicks only. setChecked in FillRememberedLists does not emit clicked, so
  // the flag is set there directly.
  connect(remember_, &QCheckBox::clicked, this, [this](bool checked) { rememberFlag_ = checked; });

  // Tab and Enter are the dialog's before any control sees them.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
  FillRememberedLists();
}

CToolLogin::~CToolLogin() {
  // A login still under way is woken, joined and forgotten.
  loginThread_.Stop();
}

void CToolLogin::FillRememberedLists() {
  const std::string& config = context_.settings.configFile;
  rememberFlag_ = ProfileReadInt(config, kProductSection, kRecordPasswordKey, 0) != 0;
  remember_->setChecked(rememberFlag_);

  const RememberedList users = ReadRememberedList(config, kUserNameList);
  for (const std::string& name : users.entries) userName_->addItem(QString::fromStdString(name));
  // The stored selection counts from the end: with count 5 and selected 2, index 3 is chosen. An
  // index outside the box leaves no selection and an empty edit text.
  const int selected = users.count - users.selected;
  userName_->setCurrentIndex(selected >= 0 && selected < userName_->count() ? selected : -1);
  if (userName_->currentIndex() < 0) userName_->setEditText({});

  const RememberedList servers = ReadRememberedList(config, kServerList);
  for (const std::string& server : servers.entries)
    server_->addItem(QString::fromStdString(server));
  // The first remembered server is preselected.
  server_->setCurrentIndex(server_->count() > 0 ? 0 : -1);
}

void CToolLogin::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (QWidget* owner = parentWidget()) {
    const QRect area = owner->window()->geometry();
    // The dialog is centred on the owner's top-level window each time it is shown.
    move(area.center() - rect().center());
  }
  userName_->setFocus();
}

void CToolLogin::paintEvent(QPaintEvent*) {
  if (background_.isNull()) return;
  QPainter painter(this);
  painter.drawImage(rect(), background_);
}

void CToolLogin::OnLogin() {
  const QString server = server_->currentText();
  // The server address goes to the session before the checks, even when a field is empty.
  context_.session.Login().SetServerAddress(server.toStdString());
  bool ok = true;
  // Each empty field gets its own message, so up to three can appear in a row, the user name
  // first.
  for (const auto& [empty, message] :
       {std::pair{userName_->currentText().isEmpty(), kNoUserName},
        std::pair{password_->text().isEmpty(), kNoPassword},
        std::pair{server.isEmpty(), kNoServer}}) {
    if (!empty) continue;
    context_.prompts.ShowMessage(message);
    ok = false;
  }
  // A click while a request is still running starts nothing.
  if (!ok || loginThread_.Exists()) return;

  // The texts are taken here, on the window thread; the worker only talks to the server.
  std::string user = userName_->currentText().toStdString();
  std::string password = password_->text().toStdString();
  std::string address = server.toStdString();
  // The worker gets copies of the texts. If it was stopped during the request it queues nothing,
  // so a closed dialog never gets FinishLogin.
  loginThread_.Start([this, user, password, address](const StopToken& stop) {
    auto digest = context_.session.RequestLogin(user, password, address, stop);
    if (stop.StopRequested()) return;
    QMetaObject::invokeMethod(
        this, [this, user, address, digest] { FinishLogin(user, address, digest); },
        Qt::QueuedConnection);
  });
}

void CToolLogin::FinishLogin(std::string userName, std::string serverAddress,
                             std::optional<std::string> digest) {
  // The worker that queued this call is stopped before its outcome is used.
  loginThread_.Stop();
  if (!digest) {
    // On failure the dialog stays open, so the user can correct the fields and try again.
    loggedIn_ = 0;
    context_.prompts.ShowMessage(kLoginFailed);
    return;
  }
  context_.session.Login().SetLogin(userName, *digest);
  loggedIn_ = 1;
  const std::string& config = context_.settings.configFile;
  RememberValue(config, userName, kUserNameList);
  RememberValue(config, serverAddress, kServerList);
  // The remember flag is written only after a successful login.
  ProfileWriteString(config, kProductSection, kRecordPasswordKey, rememberFlag_ ? "1" : "0");
  // done(1) makes exec return 1 and closes the dialog.
  done(1);
}

void CToolLogin::OnRegister() {
  const SiteAddresses& site = context_.settings.site;
  const int result = CLinkLabel::OpenLink(QString::fromStdString(site.Url(site.registerPage)));
  // Results below kLaunchSucceeded are failures, and the warning joins the prefix with the text
  // for that result.
  if (result < CLinkLabel::kLaunchSucceeded)
    context_.prompts.ShowMessage(
        (QString(kHyperlinkErrorPrefix) + HyperlinkErrorText(result)).toStdString(),
        PromptIcon::kWarning);
}

int CToolLogin::FocusedControlId() const {
  // This walks up from the focused widget to the dialog, so focus inside a combo box's line edit
  // counts as the combo box. It returns 0 when no control in the Tab order holds focus.
  for (QWidget* focus = QApplication::focusWidget(); focus && focus != this;
       focus = focus->parentWidget())
    if (const int id = ControlIdOf(focus);
        std::find(kFocusOrder.begin(), kFocusOrder.end(), id) != kFocusOrder.end())
      return id;
  return 0;
}

bool CToolLogin::HandleKey(int key) {
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
    const auto at = std::find(kFocusOrder.begin(), kFocusOrder.end(), FocusedControlId());
    // Tab and Backtab both move forward through the order, and from the last entry or an unknown
    // focus they wrap to the first. For example, focus on kCloseId moves to kRegisterId, and from
    // kRegisterId it moves to kUserNameId.
    const int next = at == kFocusOrder.end() || at + 1 == kFocusOrder.end() ? kFocusOrder.front()
                                                                            : *(at + 1);
    FindControl(this, next)->setFocus(Qt::TabFocusReason);
    return true;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // Enter on the Close button closes the dialog instead of logging in.
    if (FocusedControlId() == kCloseId) {
      close();
      return true;
    }
    // Fields holding only trailing white space count as empty here, so Enter on them does nothing
    // and shows no message. Enter is taken either way.
    if (!Trimmed(userName_->currentText()).isEmpty() && !Trimmed(password_->text()).isEmpty() &&
        !Trimmed(server_->currentText()).isEmpty())
      OnLogin();
    return true;
  }
  return false;
}

bool CToolLogin::eventFilter(QObject* watched, QEvent* event) {
  // The filter sees a key before the child does, so a Tab or Enter taken here never reaches the
  // focused control.
  if (event->type() == QEvent::KeyPress &&
      HandleKey(static_cast<QKeyEvent*>(event)->key()))
    return true;
  return QDialog::eventFilter(watched, event);
}

void CToolLogin::keyPressEvent(QKeyEvent* event) {
  if (HandleKey(event->key())) return;
  QDialog::keyPressEvent(event);
}

}  // namespace mervo

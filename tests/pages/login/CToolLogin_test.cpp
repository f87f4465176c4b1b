/*
 * Tests the login dialog against the loopback reference server: remembered lists, field checks,
 * tab order, successful and failed logins, the registration link and the modal login command. Each
 * test builds a new page fixture with its own temporary config file, so remembered lists and
 * selections start empty. Helpers find controls by control number and drive them as a user would,
 * by setting edit text, clicking buttons and sending key presses to the focused widget.
 */
#include "PageOnServer.h"
#include "core/Profile.h"
#include "core/RememberedList.h"
#include "net/SocketIo.h"
#include "pages/login/CToolLogin.h"
#include "pages/login/LoginCommand.h"
#include "support/EventLoop.h"
#include "ui/ControlId.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace mervo {
namespace {

using test::PumpUntil;

class LoginDialogTest : public ::testing::Test {
 protected:
  // processEvents lets the shown dialog settle, so focus and visibility are current when the test
  // reads them.
  std::unique_ptr<CToolLogin> Open() {
    auto dialog = std::make_unique<CToolLogin>(nullptr, *page_.context);
    dialog->show();
    QApplication::processEvents();
    return dialog;
  }
  static QComboBox* Box(CToolLogin& dialog, int id) {
    return qobject_cast<QComboBox*>(FindControl(&dialog, id));
  }
  static QLineEdit* Password(CToolLogin& dialog) {
    return qobject_cast<QLineEdit*>(FindControl(&dialog, CToolLogin::kPasswordId));
  }
  // Fills the combo boxes through their edit text, which is what a user typing would change, not
  // through their item lists.
  static void Fill(CToolLogin& dialog, const QString& user, const QString& password,
                   const QString& server) {
    Box(dialog, CToolLogin::kUserNameId)->setEditText(user);
    Password(dialog)->setText(password);
    Box(dialog, CToolLogin::kServerId)->setEditText(server);
  }
  static void Click(CToolLogin& dialog, int id) {
    qobject_cast<QAbstractButton*>(FindControl(&dialog, id))->click();
  }
  // Sends the key to whatever has focus, as a keyboard would. The test fails when nothing is
  // focused.
  static void Press(int key) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(focus, &press);
  }
  static QStringList Items(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
  }
  int Profile(std::string_view key) {
    // The -1 default tells a missing key from a stored 0. The failed-login test relies on this:
    // SerialNumber stays absent there.
    return ProfileReadInt(page_.ConfigFile(), "Mervo", key, -1);
  }

  test::PageOnServer page_;
};

TEST_F(LoginDialogTest, WithoutSettingsBothBoxesStartEmpty) {
  auto dialog = Open();
  EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Mervo登陆"));
  EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
  for (int id : {CToolLogin::kUserNameId, CToolLogin::kServerId}) {
    EXPECT_EQ(Box(*dialog, id)->count(), 0);
    EXPECT_EQ(Box(*dialog, id)->currentIndex(), -1);
  }
  auto* remember = qobject_cast<QCheckBox*>(FindControl(dialog.get(), CToolLogin::kRememberId));
  EXPECT_FALSE(remember->isChecked());
  // The remember box is unchecked and hidden without settings, and so is the settings control.
  EXPECT_FALSE(remember->isVisible());
  EXPECT_FALSE(FindControl(dialog.get(), CToolLogin::kSettingsId)->isVisible());
  for (int id : {CToolLogin::kLoginId, CToolLogin::kRegisterId, CToolLogin::kCloseId})
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(FindControl(dialog.get(), id))->text().isEmpty())
        << "skin images for " << id;
  // Placed from the skin.
  EXPECT_EQ(FindControl(dialog.get(), CToolLogin::kLoginId)->geometry().topLeft(),
            QPoint(page_.skin.Rect("srLoginBtn").x, page_.skin.Rect("srLoginBtn").y));
}

TEST_F(LoginDialogTest, RememberedListsShowNewestFirstWithTheirSelection) {
  // Names are remembered in the order a, b, c, and the box shows them newest first. A SelectSerial
  // of 2 ends up on b, which is second in both orders.
  for (const char* name : {"a", "b", "c"}) RememberValue(page_.ConfigFile(), name, kUserNameList);
  ProfileWriteString(page_.ConfigFile(), "Mervo", "SelectSerial", "2");
  for (const char* server : {"10.0.0.1", "10.0.0.2"})
    RememberValue(page_.ConfigFile(), server, kServerList);
  ProfileWriteString(page_.ConfigFile(), "Mervo", "SelectServer", "1");
  // RecordPwd of 1 is what checks the remember box on opening.
  ProfileWriteString(page_.ConfigFile(), "Mervo", "RecordPwd", "1");

  auto dialog = Open();
  EXPECT_EQ(Items(Box(*dialog, CToolLogin::kUserNameId)), (QStringList{"c", "b", "a"}));
  EXPECT_EQ(Box(*dialog, CToolLogin::kUserNameId)->currentText(), "b");
  // The server box shows its newest entry whatever SelectServer holds.
  EXPECT_EQ(Box(*dialog, CToolLogin::kServerId)->currentText(), "10.0.0.2");
  EXPECT_TRUE(
      qobject_cast<QCheckBox*>(FindControl(dialog.get(), CToolLogin::kRememberId))->isChecked());
}

TEST_F(LoginDialogTest, EmptyFieldsShowTheirMessagesInOrderAndSendNothing) {
  auto dialog = Open();
  Fill(*dialog, "", "", "");
  // With all three fields empty, every check adds its own message in field order instead of
  // stopping at the first.
  Click(*dialog, CToolLogin::kLoginId);
  EXPECT_EQ(page_.prompts.Messages(),
            (std::vector<std::string>{CToolLogin::kNoUserName, CToolLogin::kNoPassword,
                                      CToolLogin::kNoServer}));
  Fill(*dialog, "bob", "", "127.0.0.1");
  Click(*dialog, CToolLogin::kLoginId);
  EXPECT_EQ(page_.prompts.Messages().back(), CToolLogin::kNoPassword);
  // A failed check starts no login request.
  EXPECT_FALSE(dialog->LoginRunning());
  // The server address is taken before the checks.
  EXPECT_EQ(page_.session->Login().Get().serverAddress, "127.0.0.1");
}

TEST_F(LoginDialogTest, EnterWithABlankFieldDoesNothingAtAll) {
  auto dialog = Open();
  // A password of spaces counts as blank.
  Fill(*dialog, "bob", "   ", "127.0.0.1");
  Password(*dialog)->setFocus();
  Press(Qt::Key_Return);
  QApplication::processEvents();
  // Unlike the button, Enter with a blank field shows no message at all and keeps the dialog open.
  EXPECT_TRUE(page_.prompts.Asked().empty());
  EXPECT_FALSE(dialog->LoginRunning());
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(LoginDialogTest, TabWalksTheFixedOrderAndWrapsAround) {
  auto dialog = Open();
  dialog->activateWindow();
  // The last entry repeats the first, so the loop also checks the wrap from the register button
  // back to the user name.
  const int order[] = {CToolLogin::kUserNameId, CToolLogin::kPasswordId, CToolLogin::kServerId,
                       CToolLogin::kLoginId,    CToolLogin::kCloseId,    CToolLogin::kRegisterId,
                       CToolLogin::kUserNameId};
  FindControl(dialog.get(), order[0])->setFocus();
  for (size_t i = 1; i < std::size(order); ++i) {
    Press(i % 2 ? Qt::Key_Tab : Qt::Key_Backtab);  // Shift makes no difference
    QWidget* focus = QApplication::focusWidget();
    while (focus && ControlIdOf(focus) == 0) focus = focus->parentWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(ControlIdOf(focus), order[i]) << i;
  }
}

TEST_F(LoginDialogTest, ASuccessfulLoginFillsTheStateRemembersAndCloses) {
  // SelectSerial counts from 1 in the order names were remembered. bob was remembered first, so
  // logging in as bob gives 1 and leaves SerialNumber at 2.
  RememberValue(page_.ConfigFile(), "bob", kUserNameList);
  RememberValue(page_.ConfigFile(), "alice", kUserNameList);
  auto dialog = Open();
  Fill(*dialog, "bob", "secret", "127.0.0.1");
  Click(*dialog, CToolLogin::kLoginId);
  // The reply arrives asynchronously, so the event loop is pumped until the dialog hides itself.
  ASSERT_TRUE(PumpUntil([&] { return !dialog->isVisible(); }));
  EXPECT_EQ(dialog->LoggedIn(), 1);
  EXPECT_EQ(dialog->result(), 1);
  const auto state = page_.session->Login().Get();
  EXPECT_EQ(state.userName, "bob");
  // The stored login holds the user name and a 32-character digest from the server's reply.
  EXPECT_EQ(state.digest.size(), 32u);
  // A known name only moves the selection; a new server is appended.
  EXPECT_EQ(Profile("SerialNumber"), 2);
  EXPECT_EQ(Profile("SelectSerial"), 1);
  EXPECT_EQ(Profile("ServerNumber"), 1);
  EXPECT_EQ(Profile("SelectServer"), 1);
  // The remember box was left unchecked, so RecordPwd is written as 0.
  EXPECT_EQ(Profile("RecordPwd"), 0);
  EXPECT_TRUE(page_.prompts.Asked().empty());
}

TEST_F(LoginDialogTest, ANewNameIsAppendedAndTheRememberBoxIsKept) {
  RememberValue(page_.ConfigFile(), "alice", kUserNameList);
  auto dialog = Open();
  // Clicking turns the remember box on from its unchecked default, which gives RecordPwd 1 below.
  qobject_cast<QCheckBox*>(FindControl(dialog.get(), CToolLogin::kRememberId))->click();
  Fill(*dialog, "bob", "secret", "127.0.0.1");
  Password(*dialog)->setFocus();
  // The keypad Enter key submits the same way as the login button.
  Press(Qt::Key_Enter);
  ASSERT_TRUE(PumpUntil([&] { return !dialog->isVisible(); }));
  EXPECT_EQ(dialog->LoggedIn(), 1);
  EXPECT_EQ(Profile("SerialNumber"), 2);
  // bob is remembered after alice, so SelectSerial becomes 2 and the list read back has bob at its
  // front.
  EXPECT_EQ(Profile("SelectSerial"), 2);
  EXPECT_EQ(ReadRememberedList(page_.ConfigFile(), kUserNameList).entries.front(), "bob");
  EXPECT_EQ(Profile("RecordPwd"), 1);
}

TEST_F(LoginDialogTest, AWrongPasswordShowsTheFailureAndKeepsTheDialog) {
  auto dialog = Open();
  Fill(*dialog, "bob", "wrong", "127.0.0.1");
  Click(*dialog, CToolLogin::kLoginId);
  // Waits for the failure prompt, which comes only after the server's reply.
  ASSERT_TRUE(PumpUntil([&] { return !page_.prompts.Asked().empty(); }));
  EXPECT_EQ(page_.prompts.Messages(), (std::vector<std::string>{CToolLogin::kLoginFailed}));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->LoggedIn(), 0);
  EXPECT_FALSE(page_.session->Login().Get().LoggedIn());
  // A failed login writes nothing to the remembered lists.
  EXPECT_EQ(Profile("SerialNumber"), -1);
  // The next try may start at once.
  Password(*dialog)->setText("secret");
  // The same dialog accepts a corrected password straight away: no running request blocks the
  // retry.
  Click(*dialog, CToolLogin::kLoginId);
  ASSERT_TRUE(PumpUntil([&] { return !dialog->isVisible(); }));
  EXPECT_EQ(dialog->LoggedIn(), 1);
}

TEST_F(LoginDialogTest, ASecondClickStartsNoSecondRequestAndClosingForgetsTheLogin) {
  // A server that takes connections and never answers holds the login.
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in local = MakeAddress(inet_addr("127.0.0.1"), 0);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
  ASSERT_EQ(::listen(listener, 8), 0);
  socklen_t length = sizeof local;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&local), &length);
  NetSettings slow;
  slow.timeout = std::chrono::seconds(60);
  ClientSession session(slow, ServerPorts{ntohs(local.sin_port), 1});
  test::PageOnServer& page = page_;
  // The dialog gets the fixture's skin, prompts and settings, but this session aimed at the silent
  // listener.
  PageContext context{page.skin, page.prompts, page.devices, page.settings, session, page.notices};

  auto dialog = std::make_unique<CToolLogin>(nullptr, context);
  dialog->show();
  Fill(*dialog, "bob", "secret", "127.0.0.1");
  // Two clicks back to back. Only one connection may reach the listener.
  Click(*dialog, CToolLogin::kLoginId);
  Click(*dialog, CToolLogin::kLoginId);
  // A non-blocking accept lets PumpUntil poll without stalling the event loop.
  ASSERT_TRUE(SetNonBlocking(listener));
  int accepted = 0;
  ASSERT_TRUE(PumpUntil([&] {
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd >= 0) ++accepted;  // kept open and silent until the end of the test
    return accepted > 0;
  }));
  // Gives a second connection a further 300 ms to arrive. accepted only grows when accept
  // succeeds.
  PumpUntil([&] { return ::accept(listener, nullptr, nullptr) >= 0 && ++accepted > 1; }, 300);
  EXPECT_EQ(accepted, 1);
  // The one request still hangs, so the dialog reports a login in progress.
  EXPECT_TRUE(dialog->LoginRunning());

  const auto before = std::chrono::steady_clock::now();
  // Destroying the dialog while the request hangs must return well inside 10 s, despite the 60 s
  // time-out. It must also leave the session logged out with no prompt shown.
  dialog.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
  QApplication::processEvents();
  EXPECT_FALSE(session.Login().Get().LoggedIn());
  EXPECT_TRUE(page.prompts.Asked().empty());
  ::close(listener);
}

TEST_F(LoginDialogTest, RegistrationOpensTheSitePageInTheBrowser) {
  // A stand-in for the desktop's opener records the address it is given.
  const std::string bin = page_.temp.File("bin");
  std::filesystem::create_directory(bin);
  const std::string opened = page_.temp.File("opened.txt");
  // The script writes its first argument, without a newline, into the file the test waits on.
  test::WriteFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened + "'\n");
  // The script needs execute permission to be found on PATH.
  std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
  const QByteArray path = qgetenv("PATH");
  // Prepending bin makes this script shadow any other opener of the same name. PATH is restored
  // right after the click.
  qputenv("PATH", QByteArray::fromStdString(bin) + ":" + path);
  auto dialog = Open();
  Click(*dialog, CToolLogin::kRegisterId);
  qputenv("PATH", path);
  // The file can exist before its text is written, so the wait also requires content.
  EXPECT_TRUE(PumpUntil([&] { return std::filesystem::exists(opened) &&
                                     !test::ReadFile(opened).empty(); }, 5000));
  // The opened address is the settings' site host followed by its register page.
  EXPECT_EQ(test::ReadFile(opened), "http://127.0.0.1:1/site/club/User_Reg2.Aspx");
  EXPECT_TRUE(page_.prompts.Asked().empty());
}

TEST_F(LoginDialogTest, TheLoginCommandStartsTheChannelOnceAndCloseEndsWithoutLogin) {
  // The modal run is driven from a timer, as a user would: fill in and press the button.
  const auto drive = [&](bool logIn) {
    QTimer::singleShot(0, [&, logIn] {
      PumpUntil([] { return qobject_cast<CToolLogin*>(QApplication::activeModalWidget()); },
                5000);
      auto* dialog = qobject_cast<CToolLogin*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      Fill(*dialog, "bob", "secret", "127.0.0.1");
      Click(*dialog, logIn ? CToolLogin::kLoginId : CToolLogin::kCloseId);
    });
  };
  drive(false);
  // Closing without logging in returns false and starts neither the receiver nor keep-alive.
  EXPECT_FALSE(RunLoginCommand(nullptr, *page_.context));
  EXPECT_FALSE(page_.session->ReceiverRunning());
  EXPECT_FALSE(page_.session->KeepAliveRunning());
  // A second successful run finds the channel already running, and both parts stay running.
  for (int i = 0; i < 2; ++i) {
    drive(true);
    EXPECT_TRUE(RunLoginCommand(nullptr, *page_.context));
    EXPECT_TRUE(page_.session->ReceiverRunning());
    EXPECT_TRUE(page_.session->KeepAliveRunning());
  }
  // Stopping the channel here stops the receiver before the fixture tears down.
  page_.session->StopChannel();
  EXPECT_FALSE(page_.session->ReceiverRunning());
}

}  // namespace
}  // namespace mervo

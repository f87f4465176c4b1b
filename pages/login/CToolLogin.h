#pragma once

#include "net/session/SessionThread.h"

#include <QDialog>
#include <QImage>

#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace mervo {

struct PageContext;

// The login dialog (188): the remembered user names and servers, the three checks, one login
// request at a time on a worker thread, and the registration page in the user's browser. A
// successful login fills the session's login state, remembers the name and the server and
// closes the dialog with result 1. Closing it during a login wakes and joins the worker and
// forgets that login's outcome.
class CToolLogin final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 188;
  enum ControlId {
    kUserNameId = 1057,
    kPasswordId = 1065,
    kServerId = 1058,
    kLoginId = 1056,
    kRegisterId = 1059,
    kCloseId = 1061,
    kSettingsId = 1060,
    kRememberId = 1100,
  };
  static constexpr char kTitle[] = "Mervo登陆";
  static constexpr char kNoUserName[] = "用户名未输入，请输入！";
  static constexpr char kNoPassword[] = "不能无密码登入，请输入！";
  static constexpr char kNoServer[] = "无服务器地址，请设置！";
  static constexpr char kLoginFailed[] = "登陆失败，帐号或密码不正确！";

  CToolLogin(QWidget* owner, const PageContext& context);
  ~CToolLogin() override;

  // 1 after a successful login, else 0.
  int LoggedIn() const { return loggedIn_; }
  bool LoginRunning() const { return loginThread_.Exists(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FillRememberedLists();
  void OnLogin();
  void OnRegister();
  // On the window thread, with the worker's outcome: a digest when the server accepted.
  void FinishLogin(std::string userName, std::string serverAddress,
                   std::optional<std::string> digest);
  // Tab and Enter as the dialog handles them; true when the key was taken.
  bool HandleKey(int key);
  int FocusedControlId() const;

  const PageContext& context_;
  QImage background_;
  QComboBox* userName_;
  QLineEdit* password_;
  QComboBox* server_;
  QCheckBox* remember_;
  int loggedIn_ = 0;
  bool rememberFlag_ = false;
  SessionThread loginThread_;
};

}  // namespace mervo

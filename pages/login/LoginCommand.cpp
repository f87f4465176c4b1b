/*
 * Shows the login dialog modally. Only after a successful login does it start the session's
 * receiver and keep-alive, and it returns whether the login succeeded.
 */
#include "pages/login/LoginCommand.h"

#include "net/session/ClientSession.h"
#include "pages/PageContext.h"
#include "pages/login/CToolLogin.h"

namespace mervo {

bool RunLoginCommand(QWidget* owner, const PageContext& context) {
  CToolLogin dialog(owner, context);
  dialog.exec();
  if (dialog.LoggedIn() != 1) return false;
  context.session.StartReceiver();
  context.session.StartKeepAlive();
  return true;
}

}  // namespace mervo

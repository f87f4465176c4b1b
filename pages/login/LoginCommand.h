#pragma once

class QWidget;

namespace mervo {

struct PageContext;

// Runs the login dialog modally over `owner`; true when the user logged in. After a
// successful login the notification receiver and then the keep-alive sender are started, each
// only once for the life of the session, whoever asked for the login: without the receiver an
// upload would never hear that it is complete.
bool RunLoginCommand(QWidget* owner, const PageContext& context);

}  // namespace mervo

#pragma once

#include "net/session/SessionNotices.h"

#include <QObject>

#include <cstdint>
#include <functional>

namespace mervo {

class Prompts;

// Brings the notification receiver's notices to the thread this object lives on (the window
// thread), where windows may be touched: the not-logged-in message is shown there, and an
// upload's outcome goes to whichever publish strip registered for it. The receiver never
// waits for a window.
class SessionNoticeRelay final : public QObject, public SessionNotices {
  Q_OBJECT

 public:
  static constexpr char kNotLoggedInMessage[] = "未登入，请重新登入！";

  explicit SessionNoticeRelay(Prompts& prompts) : prompts_(prompts) {}

  // Called on the window thread with each 10060 value; an empty function unregisters.
  void SetUploadHandler(std::function<void(uint32_t)> handler) { upload_ = std::move(handler); }

  // From the receiver's thread.
  void NotLoggedIn() override;
  void UploadFinished(uint32_t value) override;

 private:
  Prompts& prompts_;
  std::function<void(uint32_t)> upload_;
};

}  // namespace mervo

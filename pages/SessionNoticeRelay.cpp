/*
 * Each notice queues a lambda onto this object's thread, so the receiver's thread returns at once
 * while prompts and handlers run later there.
 */
#include "pages/SessionNoticeRelay.h"

#include "core/Prompts.h"

namespace mervo {

void SessionNoticeRelay::NotLoggedIn() {
  QMetaObject::invokeMethod(
      this, [this] { prompts_.ShowMessage(kNotLoggedInMessage); }, Qt::QueuedConnection);
}

void SessionNoticeRelay::UploadFinished(uint32_t value) {
  QMetaObject::invokeMethod(
      this,
      [this, value] {
        if (upload_) upload_(value);
      },
      Qt::QueuedConnection);
}

}  // namespace mervo

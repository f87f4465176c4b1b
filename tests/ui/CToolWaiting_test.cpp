/*
 * Checks that the waiting dialog shows its please-wait text in its label, and that Return, Enter
 * and Escape neither hide it nor give it a result.
 */
#include "ui/CToolWaiting.h"

#include "ui/ControlId.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

namespace mervo {
namespace {

TEST(CToolWaiting, ShowsItsTextAndIgnoresEnterAndEscape) {
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  // The application object must exist before any widget is made.
  QApplication app(argc, argv);

  CToolWaiting waiting;
  waiting.SetText(QString::fromUtf8(CToolWaiting::kPleaseWait));
  waiting.show();
  auto* text = qobject_cast<QLabel*>(FindControl(&waiting, CToolWaiting::kTextId));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), QString::fromUtf8("请等待......"));

  for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&waiting, &press);
    EXPECT_TRUE(waiting.isVisible()) << key;
  }
  // A result of 0 confirms that none of the three keys ended the dialog.
  EXPECT_EQ(waiting.result(), 0);
}

}  // namespace
}  // namespace mervo

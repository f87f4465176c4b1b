/*
 * Starts the application from the program directory and checks that its waiting window is gone
 * once the main window is shown on the simple page, and that closing hides it.
 */
#include "shell/CMervoTapeApp.h"

#include "shell/CMainWindow.h"
#include "support/QtTestApp.h"

#include <gtest/gtest.h>

namespace mervo {
namespace {

TEST(CMervoTapeApp, WaitingWindowGoesOnceTheMainWindowIsShown) {
  test::QtTestApp();
  CMervoTapeApp app(MERVO_PROGRAM_DIR);
  app.Start();
  ASSERT_NE(app.MainWindow(), nullptr);
  EXPECT_TRUE(app.MainWindow()->isVisible());
  EXPECT_EQ(app.Waiting(), nullptr);
  EXPECT_EQ(app.MainWindow()->PageIndex(), CMainWindow::kSimplePage);
  // Closing the main window ends its run.
  app.MainWindow()->close();
  EXPECT_FALSE(app.MainWindow()->isVisible());
}

}  // namespace
}  // namespace mervo

#include "shell/web/CToolRelease.h"

#include "shell/web/WebBrowserPlugin.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <unistd.h>
#include <QtCore/qtestsupport_core.h>

namespace mervo {
namespace {

QApplication& AppSharingContexts() {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  return test::QtTestApp();
}

TEST(CToolRelease, MakesTheRealBrowserOnlyWhenShownAndNavigates) {
  AllowWebEngineAsRoot();
  QApplication& app = AppSharingContexts();
  (void)app;
  test::TempDir dir;
  test::WriteFile(dir.File("page.html"), "<html><body>page</body></html>");
  const QUrl page = QUrl::fromLocalFile(QString::fromStdString(dir.File("page.html")));

  CToolRelease view(nullptr, WebBrowserModuleFactory(MERVO_PROGRAM_DIR "/mervo_webengine.so"));
  view.resize(400, 300);
  view.Navigate(page);  // waits for the browser
  EXPECT_EQ(view.Browser(), nullptr);
  view.show();
  ASSERT_NE(view.Browser(), nullptr);
  EXPECT_EQ(view.Browser()->geometry(), view.rect());
  EXPECT_TRUE(QTest::qWaitFor([&] { return view.Browser()->Address() == page; }, 20000));
}

// The environment is arranged once in main, before any thread that may read it runs; loading
// the module later leaves it alone. A user's own setting is kept.
TEST(WebBrowserPlugin, TheSandboxSettingIsMadeUpFrontAndLoadingTheModuleLeavesTheEnvironment) {
  if (geteuid() != 0) GTEST_SKIP() << "the sandbox is only turned off for root";
  QApplication& app = AppSharingContexts();
  (void)app;
  qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
  QWidget parent;
  EXPECT_EQ(WebBrowserModuleFactory("/nonexistent/mervo_webengine.so")(&parent), nullptr);
  EXPECT_FALSE(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
  AllowWebEngineAsRoot();
  EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), "1");
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "0");
  AllowWebEngineAsRoot();
  EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), "0");
}

TEST(CToolRelease, WithoutEngineSaysSoInsteadOfShowingNothing) {
  QApplication& app = AppSharingContexts();
  (void)app;
  CToolRelease view(nullptr, WebBrowserModuleFactory("/nonexistent/mervo_webengine.so"));
  view.show();
  EXPECT_EQ(view.Browser(), nullptr);
  auto* label = view.findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QString::fromUtf8(CToolRelease::kNoBrowserText));
  view.Navigate(QUrl("http://site.test/"));  // harmless without a browser
}

}  // namespace
}  // namespace mervo

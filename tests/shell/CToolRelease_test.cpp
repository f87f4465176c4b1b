/*
 * Tests the web view page CToolRelease with the real engine module and with a module path that
 * does not exist, along with the sandbox environment setting, the offline page and native window
 * preparation. Browsers come from WebBrowserModuleFactory, which loads the module from a path; a
 * missing module yields a null browser. Tests that start the engine call AllowWebEngineAsRoot
 * first. WithOfflinePage wraps a factory so that a refused load shows generated offline HTML with
 * a retry element.
 */
#include "shell/web/CToolRelease.h"

#include "shell/web/OfflinePage.h"
#include "shell/web/WebBrowserPlugin.h"
#include "shell/web/WebViewSurface.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTcpServer>
#include <QWindow>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <unistd.h>
#include <QtCore/qtestsupport_core.h>

namespace mervo {
namespace {

QApplication& AppSharingContexts() {
  // Qt needs this attribute before the application object is constructed, so it is set ahead of
  // the QtTestApp call.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  return test::QtTestApp();
}

// A Navigate before show is remembered: the browser is made on first show, fills the view and then
// loads the page.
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
  // Without root the sandbox setting is never made, so there is nothing to check.
  if (geteuid() != 0) GTEST_SKIP() << "the sandbox is only turned off for root";
  QApplication& app = AppSharingContexts();
  (void)app;
  qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
  QWidget parent;
  // A failed module load returns no browser and leaves the variable unset.
  EXPECT_EQ(WebBrowserModuleFactory("/nonexistent/mervo_webengine.so")(&parent), nullptr);
  EXPECT_FALSE(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
  AllowWebEngineAsRoot();
  EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), "1");
  // A value already set, here 0, is kept by AllowWebEngineAsRoot.
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "0");
  AllowWebEngineAsRoot();
  EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), "0");
}

// With no engine the view shows a label with kNoBrowserText rather than a blank area, and Navigate
// is still accepted.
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


// An address on this machine that refuses connections: a port just freed.
QUrl RefusingAddress() {
  // Listening on port 0 gets a free port from the system; closing the server frees it, so a
  // connection to it should be refused.
  QTcpServer probe;
  EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const quint16 port = probe.serverPort();
  probe.close();
  return QUrl(QString("http://127.0.0.1:%1/site/Help.aspx").arg(port));
}

// toPlainText answers through a callback, so the event loop runs until it fires or ten seconds
// pass.
QString PlainText(QWebEngineView& view) {
  QString text;
  bool done = false;
  view.page()->toPlainText([&](const QString& t) {
    text = t;
    done = true;
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
  return text;
}

// The refused load shows the offline page titled kOfflineTitle, naming the community and the retry
// but not the address or the error, while Address() still reports the refused URL. Clicking the
// element with id retry starts a second load of that URL, which fails to the offline page again.
TEST(CToolRelease, AnAddressThatRefusesShowsTheOfflinePageAndRetryLoadsItAgain) {
  AllowWebEngineAsRoot();
  QApplication& app = AppSharingContexts();
  (void)app;
  QPalette colours;
  colours.setColor(QPalette::Window, QColor(30, 35, 44));
  colours.setColor(QPalette::Highlight, QColor(214, 136, 44));
  CToolRelease view(nullptr, WithOfflinePage(WebBrowserModuleFactory(MERVO_PROGRAM_DIR
                                                                     "/mervo_webengine.so"),
                                             colours));
  view.resize(500, 300);
  view.show();
  ASSERT_NE(view.Browser(), nullptr);
  auto* engine = view.Browser()->findChild<QWebEngineView*>();
  ASSERT_NE(engine, nullptr);
  const QUrl refusing = RefusingAddress();
  int attempts = 0;
  // Counts only load starts for the refused URL, so loading the offline page itself is not
  // counted.
  QObject::connect(engine->page(), &QWebEnginePage::loadingChanged,
                   [&](const QWebEngineLoadingInfo& loading) {
                     if (loading.status() == QWebEngineLoadingInfo::LoadStartedStatus &&
                         loading.url() == refusing)
                       ++attempts;
                   });
  view.Navigate(refusing);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return engine->title() == QString::fromUtf8(kOfflineTitle); }, 20000));
  const QString text = PlainText(*engine);
  EXPECT_TRUE(text.contains(QString::fromUtf8(kCommunityName))) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromUtf8(kOfflineRetry))) << text.toStdString();
  EXPECT_FALSE(text.contains("127.0.0.1")) << text.toStdString();
  EXPECT_FALSE(text.contains("refused")) << text.toStdString();
  EXPECT_EQ(view.Browser()->Address(), refusing);
  EXPECT_EQ(attempts, 1);

  engine->page()->runJavaScript("document.getElementById('retry').click();");
  EXPECT_TRUE(QTest::qWaitFor([&] { return attempts == 2; }, 10000));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return engine->title() == QString::fromUtf8(kOfflineTitle); }, 20000));
}

// The window and highlight colours appear as hex: (30, 35, 44) becomes #1e232c and (214, 136, 44)
// #d6882c. The URL holds a closing script tag and markup, yet one </script> occurs and the <b>
// markup does not appear.
TEST(OfflinePage, UsesTheColoursAndKeepsTheAddressOutOfTheTextAndInsideItsScript) {
  QPalette colours;
  colours.setColor(QPalette::Window, QColor(30, 35, 44));
  colours.setColor(QPalette::Highlight, QColor(214, 136, 44));
  const QString html =
      OfflinePageHtml(colours, QUrl("http://site.test/a?b=</script><b>x</b>&c=\"d\""));
  EXPECT_TRUE(html.contains("#1e232c"));
  EXPECT_TRUE(html.contains("#d6882c"));
  EXPECT_EQ(html.count("</script>"), 1);  // only the page's own
  EXPECT_FALSE(html.contains("<b>x"));
}


// Whether the window holding a web view was made again when the view first appeared.
bool WindowRemadeByFirstWebView(bool prepared) {
  // True when the native window was destroyed or its id changed between the window being exposed
  // and 200 ms after the hidden view was first shown.
  QWidget window;
  window.resize(500, 300);
  if (prepared) PrepareForWebViews(window);
  auto* view = new CToolRelease(&window, WebBrowserModuleFactory(MERVO_PROGRAM_DIR
                                                                 "/mervo_webengine.so"));
  view->resize(500, 300);
  view->hide();
  window.show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.windowHandle()->isExposed(); }, 5000));
  const WId before = window.winId();
  QObject* handle = window.windowHandle();
  // Clears handle when the QWindow is destroyed, which counts as remade even if a new window got
  // the same id.
  QObject::connect(handle, &QObject::destroyed, [&] { handle = nullptr; });
  view->show();
  EXPECT_NE(view->Browser(), nullptr);
  QTest::qWait(200);
  return !handle || window.winId() != before;
}

// First checks that an unprepared window is remade on this platform, skipping otherwise, then that
// PrepareForWebViews keeps it.
TEST(CToolRelease, APreparedWindowKeepsItsNativeWindowWhenTheFirstWebViewAppears) {
  AllowWebEngineAsRoot();
  QApplication& app = AppSharingContexts();
  (void)app;
  if (!WindowRemadeByFirstWebView(false))
    GTEST_SKIP() << "on this platform (" << QGuiApplication::platformName().toStdString()
                 << ") a web view never makes its window again";
  EXPECT_FALSE(WindowRemadeByFirstWebView(true));
}

}  // namespace
}  // namespace mervo

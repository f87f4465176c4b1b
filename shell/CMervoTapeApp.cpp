#include "shell/CMervoTapeApp.h"

#include "core/Paths.h"
#include "net/NetSettings.h"
#include "net/session/ClientSession.h"
#include "pages/SessionNoticeRelay.h"
#include "pages/login/LoginCommand.h"
#include "shell/CMainWindow.h"
#include "shell/web/OfflinePage.h"
#include "shell/web/WebBrowserPlugin.h"
#include "shell/web/WebViewSurface.h"
#include "skin/SkinLoader.h"
#include "skin/SkinLook.h"
#include "ui/CToolWaiting.h"

#include <QApplication>

#include <cstdio>

namespace mervo {

CMervoTapeApp::CMervoTapeApp(std::string programDir)
    : programDir_(std::move(programDir)), devices_([](std::string_view report) {
        std::fprintf(stderr, "MervoTape: %.*s\n", static_cast<int>(report.size()), report.data());
      }) {}

CMervoTapeApp::~CMervoTapeApp() {
  if (session_) session_->StopChannel();
  mainWindow_.reset();
  session_.reset();
  skin_.reset();
}

void CMervoTapeApp::Start() {
  // Whatever the skin does not draw (menus, message boxes, dialogs, this please-wait window)
  // takes its colours, from the first paint on.
  if (const auto look = MakeSkinLook(ReadSkinColours(programDir_))) ApplySkinLook(*look);
  // The please-wait window must be painted before the loading below holds the event loop.
  waiting_ = std::make_unique<CToolWaiting>();
  waiting_->show();
  waiting_->SetText(QString::fromUtf8(CToolWaiting::kPleaseWait));
  QApplication::processEvents();

  // The skin comes before any page: the pages' sliders take their colours from it when made.
  skin_ = std::make_unique<SkinTable>(LoadSkin(programDir_, prompts_));
  settings_ = ReadClientSettings(programDir_);
  sessionNotices_ = std::make_unique<SessionNoticeRelay>(prompts_);
  session_ = std::make_unique<ClientSession>(ReadNetSettings(settings_.configFile));
  session_->SetNotices(sessionNotices_.get());
  // Another program on the notification port leaves the session deaf to notices, nothing more.
  if (!session_->OpenEndpoint())
    std::fprintf(stderr, "MervoTape: the notification port %u is not free\n",
                 static_cast<unsigned>(kNotificationPort));
  context_.emplace(
      PageContext{*skin_, prompts_, devices_, settings_, *session_, *sessionNotices_});

  mainWindow_ = std::make_unique<CMainWindow>(
      *context_, WithOfflinePage(
                     WebBrowserModuleFactory(ResolvePath(programDir_, kWebBrowserModuleName)),
                     QApplication::palette()));
  QObject::connect(mainWindow_.get(), &CMainWindow::Initialised, mainWindow_.get(),
                   [this] { waiting_.reset(); });
  mainWindow_->SetLoginCommand([this] { RunLoginCommand(mainWindow_.get(), *context_); });
  PrepareForWebViews(*mainWindow_);
  mainWindow_->show();
}

int CMervoTapeApp::Run() {
  Start();
  return mainWindow_->exec();
}

}  // namespace mervo

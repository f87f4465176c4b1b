#include "app/CMervoTapeApp.h"

#include "app/CMainWindow.h"
#include "app/CToolWaiting.h"
#include "app/Paths.h"
#include "app/Settings.h"
#include "app/WebBrowserPlugin.h"
#include "skin/SkinLoader.h"

#include <QApplication>

namespace mervo {

CMervoTapeApp::CMervoTapeApp(std::string programDir) : programDir_(std::move(programDir)) {}

CMervoTapeApp::~CMervoTapeApp() {
  mainWindow_.reset();
  skin_.reset();
}

void CMervoTapeApp::Start() {
  // The please-wait window must be painted before the loading below holds the event loop.
  waiting_ = std::make_unique<CToolWaiting>();
  waiting_->show();
  waiting_->SetText(QString::fromUtf8(CToolWaiting::kPleaseWait));
  QApplication::processEvents();

  // The skin comes before any page: the pages' sliders take their colours from it when made.
  skin_ = std::make_unique<SkinTable>(LoadSkin(programDir_, prompts_));
  const std::string config = ResolvePath(programDir_, kConfigFileName);
  proxy_ = ReadProxySettings(config);
  site_ = ReadSiteAddresses(config);

  mainWindow_ = std::make_unique<CMainWindow>(
      *skin_, site_, prompts_,
      WebBrowserModuleFactory(ResolvePath(programDir_, kWebBrowserModuleName)));
  QObject::connect(mainWindow_.get(), &CMainWindow::Initialised, mainWindow_.get(),
                   [this] { waiting_.reset(); });
  mainWindow_->show();
}

int CMervoTapeApp::Run() {
  Start();
  return mainWindow_->exec();
}

}  // namespace mervo

#pragma once

#include "app/ProxySettings.h"
#include "app/QtPrompts.h"
#include "app/SiteAddresses.h"

#include <memory>
#include <string>

namespace mervo {

class CMainWindow;
class CToolWaiting;
class SkinTable;

// The application object: owns the skin table and the main window, and the please-wait
// window until the main window is up. Destroying it tears down in order: the main window and
// its pages first, then the skin table they read.
class CMervoTapeApp {
 public:
  explicit CMervoTapeApp(std::string programDir);
  ~CMervoTapeApp();
  CMervoTapeApp(const CMervoTapeApp&) = delete;
  CMervoTapeApp& operator=(const CMervoTapeApp&) = delete;

  // Shows the please-wait window, reads the skin and the settings, makes the main window and
  // shows it; the please-wait window goes once the main window is shown.
  void Start();
  // Start, then the main window's modal run; returns when the main window closes.
  int Run();

  CMainWindow* MainWindow() const { return mainWindow_.get(); }
  CToolWaiting* Waiting() const { return waiting_.get(); }
  const ProxySettings& Proxy() const { return proxy_; }

 private:
  std::string programDir_;
  QtPrompts prompts_;
  std::unique_ptr<CToolWaiting> waiting_;
  std::unique_ptr<SkinTable> skin_;
  ProxySettings proxy_;
  SiteAddresses site_;
  std::unique_ptr<CMainWindow> mainWindow_;
};

}  // namespace mervo

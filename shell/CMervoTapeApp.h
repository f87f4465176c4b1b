#pragma once

#include "core/ClientSettings.h"
#include "pages/PageContext.h"
#include "platform/DeviceSystems.h"
#include "ui/QtPrompts.h"

#include <memory>
#include <optional>
#include <string>

namespace mervo {

class ClientSession;
class CMainWindow;
class SessionNoticeRelay;
class CToolWaiting;
class SkinTable;

// The application object and composition root: owns the skin table, the settings read at
// start-up, the device layers and the main window, and the please-wait window until the main
// window is up. It builds the one context every page is made from. Destroying it tears down in
// order: the session's channel workers are woken and joined, then the main window and its
// pages go, then what they were given.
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
  ClientSession* Session() const { return session_.get(); }

 private:
  std::string programDir_;
  QtPrompts prompts_;
  DeviceSystems devices_;
  std::unique_ptr<CToolWaiting> waiting_;
  std::unique_ptr<SkinTable> skin_;
  ClientSettings settings_;
  std::unique_ptr<SessionNoticeRelay> sessionNotices_;
  std::unique_ptr<ClientSession> session_;
  std::optional<PageContext> context_;
  std::unique_ptr<CMainWindow> mainWindow_;
};

}  // namespace mervo

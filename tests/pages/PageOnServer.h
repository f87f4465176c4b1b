#pragma once

#include "LoopbackServer.h"
#include "core/ClientSettings.h"
#include "net/session/ClientSession.h"
#include "pages/PageContext.h"
#include "pages/SessionNoticeRelay.h"
#include "platform/DeviceSystems.h"
#include "skin/SkinLoader.h"
#include "skin/SkinTable.h"
#include "support/QtTestApp.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include <memory>

namespace mervo::test {

// What a community page is made from in a test: the program's skin, scripted prompts, a
// settings file in a private folder, and a client session whose endpoint the reference server
// on loopback sends its notices to.
class PageOnServer {
 public:
  PageOnServer();
  ~PageOnServer();

  const std::string& ConfigFile() const { return settings.configFile; }

  QApplication& app = QtTestApp();
  TempDir temp{"mervo-page"};
  ScriptedPrompts prompts;
  SkinTable skin;
  ClientSettings settings;
  DeviceSystems devices{nullptr};
  SessionNoticeRelay notices{prompts};
  std::unique_ptr<LoopbackServer> server;
  std::unique_ptr<ClientSession> session;
  std::unique_ptr<PageContext> context;
};

}  // namespace mervo::test

#pragma once

#include "core/ClientSettings.h"
#include "net/NetSettings.h"
#include "net/session/ClientSession.h"
#include "pages/PageContext.h"
#include "pages/SessionNoticeRelay.h"
#include "platform/DeviceSystems.h"
#include "skin/SkinLoader.h"
#include "skin/SkinTable.h"
#include "support/ScriptedPrompts.h"

namespace mervo::test {

// What a page is given, as the program gives it: the program directory's skin, prompts the test
// scripts, the settings, no device systems unless the test installs them, and a client session
// that is not logged in. MERVO_PROGRAM_DIR is the including test's.
struct PageTestBed {
  explicit PageTestBed(ClientSettings givenSettings = {}) : settings(std::move(givenSettings)) {}

  ScriptedPrompts prompts;
  SkinTable skin = LoadSkin(MERVO_PROGRAM_DIR, prompts);
  ClientSettings settings;
  DeviceSystems devices{nullptr};
  ClientSession session{NetSettings{}};
  SessionNoticeRelay sessionNotices{prompts};
  PageContext context{skin, prompts, devices, settings, session, sessionNotices};
};

}  // namespace mervo::test

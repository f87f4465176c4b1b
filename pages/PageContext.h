#pragma once

namespace mervo {

class ClientSession;
class DeviceSystems;
class Prompts;
class SessionNoticeRelay;
class SkinTable;
struct ClientSettings;

// What the shell hands every page when it makes it: the skin every control is drawn from, the
// one prompts interface, the device layers (made on first use), the settings read at
// start-up, and the client session (login state, notification channel) with the relay that
// brings its notices to the window thread. A page keeps the context for its life; everything
// in it outlives the pages.
struct PageContext {
  const SkinTable& skin;
  Prompts& prompts;
  DeviceSystems& devices;
  const ClientSettings& settings;
  ClientSession& session;
  SessionNoticeRelay& sessionNotices;
};

}  // namespace mervo

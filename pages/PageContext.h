#pragma once

namespace mervo {

class DeviceSystems;
class Prompts;
class SkinTable;
struct ClientSettings;

// What the shell hands every page when it makes it: the skin every control is drawn from, the
// one prompts interface, the device layers (made on first use), and the settings read at
// start-up. A page keeps the context for its life; everything in it outlives the pages.
struct PageContext {
  const SkinTable& skin;
  Prompts& prompts;
  DeviceSystems& devices;
  const ClientSettings& settings;
};

}  // namespace mervo

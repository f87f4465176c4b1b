/*
 * Builds the page fixture. The skin is loaded from the program directory together with the
 * scripted prompts. The settings point at a private temporary folder and a fixed site host and
 * register page. The session is bound to a port the loopback server already knows, using the same
 * probe-then-reuse order as the session fixture. Teardown stops the session's channel before the
 * server.
 */
#include "PageOnServer.h"

#include <gtest/gtest.h>

namespace mervo::test {

PageOnServer::PageOnServer() : skin(LoadSkin(MERVO_PROGRAM_DIR, prompts)) {
  settings.programDir = temp.Path();
  settings.configFile = temp.File("config.ini");
  settings.site.host = "http://127.0.0.1:1";
  settings.site.registerPage = "/site/club/User_Reg2.Aspx";
  NetSettings net;
  net.timeout = std::chrono::milliseconds(5000);
  // The endpoint's port must be known to the server, and the server's ports to the session.
  uint16_t endpoint = 0;
  {
    // The probe is scoped so it closes before the real session reopens its port.
    ClientSession probe(net);
    EXPECT_TRUE(probe.OpenEndpoint(0));
    endpoint = probe.EndpointPort();
  }
  server = std::make_unique<LoopbackServer>(endpoint);
  session = std::make_unique<ClientSession>(
      net, ServerPorts{server->Port(), server->UdpPort()});
  EXPECT_TRUE(session->OpenEndpoint(endpoint));
  session->SetNotices(&notices);
  context = std::make_unique<PageContext>(
      PageContext{skin, prompts, devices, settings, *session, notices});
}

PageOnServer::~PageOnServer() {
  session->StopChannel();
  server->Server().Stop();
}

}  // namespace mervo::test

#pragma once

#include "net/CSvrDatagram.h"
#include "net/CSvrRequest.h"
#include "net/NetSettings.h"
#include "net/session/LoginState.h"
#include "net/session/SessionThread.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mervo {

class SessionNotices;

inline constexpr uint16_t kKeepAlivePort = 8871;
inline constexpr uint16_t kNotificationPort = 8872;
inline constexpr std::chrono::milliseconds kKeepAliveInterval{30000};

// Where the session reaches the server; tests put the reference server on ports of the
// system's choosing.
struct ServerPorts {
  uint16_t request = kServerRequestPort;
  uint16_t keepAlive = kKeepAlivePort;
};

// The client's side of a login for the whole process: the login state, the one UDP endpoint,
// and the two channel workers a login from the main window starts, the notification receiver
// and the keep-alive sender. Both run until StopChannel (at exit) and are then woken and
// joined.
class ClientSession {
 public:
  ClientSession(NetSettings settings, ServerPorts ports = {},
                std::chrono::milliseconds keepAliveInterval = kKeepAliveInterval);
  ~ClientSession();
  ClientSession(const ClientSession&) = delete;
  ClientSession& operator=(const ClientSession&) = delete;

  // Opens and binds the endpoint (port 0: the system chooses). A failure leaves the receiver
  // without anything to hear and the keep-alive silent, as the endpoint never works.
  bool OpenEndpoint(uint16_t localPort = kNotificationPort);
  uint16_t EndpointPort() const { return datagram_.LocalPort(); }

  LoginState& Login() { return login_; }
  const LoginState& Login() const { return login_; }
  // Settings for a request whose waits `wakeFd` ends (-1: only the time-out).
  NetSettings RequestSettings(int wakeFd = -1) const;
  uint16_t RequestPort() const { return ports_.request; }

  // One login request to `serverAddress`, which becomes the state's server address whatever
  // the outcome; `stop` ends its waits. Gives the password digest when the server accepted.
  // The state's user and digest are left to the caller (Login().SetLogin), so that a login
  // whose dialog went away meanwhile is simply forgotten.
  std::optional<std::string> RequestLogin(std::string_view userName, std::string_view password,
                                          std::string_view serverAddress,
                                          const StopToken& stop);

  // Who hears the receiver's notices; set before the receiver starts.
  void SetNotices(SessionNotices* notices) { notices_ = notices; }
  // Each start does nothing (and reports success) when its worker exists already.
  bool StartReceiver();
  bool StartKeepAlive();
  bool ReceiverRunning() const { return receiver_.Exists(); }
  bool KeepAliveRunning() const { return keepAlive_.Exists(); }
  // The keep-alive sender, then the receiver; both joined when this returns.
  void StopChannel();

 private:
  void SendKeepAlives(const StopToken& stop);
  void ReceiveNotifications(const StopToken& stop);
  void Dispatch(const uint8_t* datagram, long size, uint32_t sender);

  const NetSettings settings_;
  const ServerPorts ports_;
  const std::chrono::milliseconds keepAliveInterval_;
  LoginState login_;
  CSvrDatagram datagram_;
  SessionNotices* notices_ = nullptr;
  SessionThread receiver_;
  SessionThread keepAlive_;
};

}  // namespace mervo

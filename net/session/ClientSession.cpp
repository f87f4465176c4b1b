/*
 * Runs the client side of a login over one shared UDP endpoint. RequestLogin performs a separate
 * request through CSvrRequest. Two SessionThread workers use the endpoint: one sends a header-only
 * keep-alive to the server each interval, and the other receives datagrams and turns accepted ones
 * into LoginState changes and SessionNotices calls. Both workers read the mutex-guarded LoginState
 * on every pass, so a login the caller stores later is picked up without restarting them. The
 * destructor joins both workers before the members they use go away.
 */
#include "net/session/ClientSession.h"

#include "core/GbkCodec.h"
#include "net/LocalAddress.h"
#include "net/Message.h"
#include "net/SocketIo.h"
#include "net/Socks5.h"
#include "net/session/SessionNotices.h"

#include <cstring>

namespace mervo {
namespace {

constexpr size_t kDatagramBytes = 2048;
// Pause after a failed receive, so that a lasting socket error does not turn the loop into a busy
// spin.
constexpr std::chrono::milliseconds kRetryPause{2};
// The receiver waits this long at most per pass; the stop token ends the wait at once.
constexpr std::chrono::milliseconds kReceiveWait{60000};

}  // namespace

ClientSession::ClientSession(NetSettings settings, ServerPorts ports,
                             std::chrono::milliseconds keepAliveInterval)
    : settings_(std::move(settings)), ports_(ports), keepAliveInterval_(keepAliveInterval) {}

ClientSession::~ClientSession() { StopChannel(); }

bool ClientSession::OpenEndpoint(uint16_t localPort) {
  // On either failure the socket is closed again, so no half-set-up endpoint stays open.
  if (datagram_.Open(settings_) && datagram_.Bind(0, localPort)) return true;
  datagram_.Close();
  return false;
}

// Returns a copy: settings_ stays const and shared, and only the copy carries the wake descriptor.
NetSettings ClientSession::RequestSettings(int wakeFd) const {
  NetSettings settings = settings_;
  settings.wakeFd = wakeFd;
  return settings;
}

std::optional<std::string> ClientSession::RequestLogin(std::string_view userName,
                                                       std::string_view password,
                                                       std::string_view serverAddress,
                                                       const StopToken& stop) {
  login_.SetServerAddress(serverAddress);
  CSvrRequest request(RequestSettings(stop.WaitFd()), serverAddress, {}, ports_.request);
  // A stop that arrives after the server already answered still discards the result.
  if (!request.Login(userName, password, LocalHostAddress()) || stop.StopRequested())
    return std::nullopt;
  return request.Digest();
}

bool ClientSession::StartReceiver() {
  return receiver_.Start([this](const StopToken& stop) { ReceiveNotifications(stop); });
}

bool ClientSession::StartKeepAlive() {
  return keepAlive_.Start([this](const StopToken& stop) { SendKeepAlives(stop); });
}

void ClientSession::StopChannel() {
  keepAlive_.Stop();
  receiver_.Stop();
}

void ClientSession::SendKeepAlives(const StopToken& stop) {
  // The first keep-alive goes out at once, then one goes out per interval until the stop. Each
  // pass takes a fresh snapshot, so nothing is sent while the user name is empty or the server
  // address does not parse as IPv4. The send result is ignored, and the next pass simply sends
  // again.
  do {
    const LoginState::Snapshot login = login_.Get();
    const auto server = ParseIPv4(login.serverAddress);
    const auto user = Utf8ToGbk(login.userName);
    if (server && user && !user->empty()) {
      uint8_t datagram[kHeaderBytes] = {};
      MessageHeader header;
      header.userName = *user;
      header.kind = kKindClient;
      header.command = static_cast<uint16_t>(Command::kLogin);
      header.value = kKeepAliveValue;
      WriteHeader(datagram, header);
      datagram_.SendTo(*server, ports_.keepAlive, datagram, sizeof datagram);
    }
  } while (!SleepUnlessStopped(stop, keepAliveInterval_));
}

void ClientSession::ReceiveNotifications(const StopToken& stop) {
  uint8_t datagram[kDatagramBytes];
  while (!stop.StopRequested()) {
    if (!datagram_.WaitReadable(kReceiveWait, stop.WaitFd())) {
      // An endpoint that never opened has nothing to hear: idle until the stop.
      if (!datagram_.Usable()) SleepUnlessStopped(stop, kReceiveWait);
      continue;
    }
    uint32_t sender = 0;
    // The buffer is zeroed each time so that nothing of a longer earlier datagram lies behind the
    // new one's end.
    std::memset(datagram, 0, sizeof datagram);
    const long size = datagram_.ReceiveFrom(datagram, sizeof datagram, &sender, nullptr);
    if (size <= 0) {
      SleepUnlessStopped(stop, kRetryPause);
      continue;
    }
    Dispatch(datagram, size, sender);
  }
}

// With a SOCKS5 proxy the datagrams arrive through its relay, so the proxy host is the expected
// sender. An address that does not parse gives 0.
void ClientSession::Dispatch(const uint8_t* datagram, long size, uint32_t sender) {
  // Only the server (or, through a proxy, its relay) may end a login or an upload.
  const uint32_t expected =
      settings_.proxy.type == kProxySocks5
          ? ParseIPv4(settings_.proxy.host).value_or(0)
          : ParseIPv4(login_.Get().serverAddress).value_or(0);
  const auto header = AcceptNotification(datagram, size, sender, expected);
  if (!header) return;
  switch (static_cast<Command>(header->command)) {
    case Command::kNotLoggedIn:
    case Command::kLoggedOut:
      // A notice carrying the keep-alive value is left alone; any other value ends the login.
      if (header->value == kKeepAliveValue) return;
      login_.Forget();
      if (notices_) notices_->NotLoggedIn();
      return;
    case Command::kUploadDone:
      // The completion value goes to the notices unchanged.
      if (notices_) notices_->UploadFinished(header->value);
      return;
    default:
      return;
  }
}

}  // namespace mervo

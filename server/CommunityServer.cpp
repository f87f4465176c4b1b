#include "server/CommunityServer.h"

#include "net/SocketIo.h"
#include "server/MakeStore.h"

#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace mervo {
namespace {

using boost::asio::ip::tcp;

// Threads running the event loop: enough for password hashes to run side by side.
constexpr int kLoopThreads = 4;
constexpr Milliseconds kAcceptPauseMs{100};
constexpr int kListenBacklog = 128;
// A client has this long to send its request and take the reply.
constexpr Milliseconds kRequestTimeoutMs{5000};
// An announcement's name has no length field: once some of it is there, the rest is taken to
// have arrived when nothing more comes for this long.
constexpr Milliseconds kTrailingBytesWaitMs{20};
constexpr Milliseconds kLongestSweepIntervalMs{1000};
constexpr Milliseconds kDrainPollMs{10};

uint16_t BoundPort(int fd) {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  return ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0
             ? ntohs(local.sin_port)
             : 0;
}

int OpenBound(int type, uint32_t address, uint16_t port, std::string* error) {
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  const int reuse = 1;
  if (fd >= 0 && type == SOCK_STREAM)
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  const sockaddr_in local = MakeAddress(address, port);
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    *error = std::string("cannot bind port ") + std::to_string(port) + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

CommunityServer::CommunityServer(ServerOptions options)
    : options_(std::move(options)),
      store_(MakeStore(options_)),
      uploads_(options_.dataDir, *store_),
      handler_(users_, uploads_, *store_) {}

CommunityServer::~CommunityServer() { Stop(); }

// One request on one connection: the header, then as many bytes as its command has, within
// one deadline for the whole exchange. Every step runs on the connection's strand.
class CommunityServer::Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(CommunityServer& server, tcp::socket socket)
      : server_(server),
        socket_(std::move(socket)),
        deadline_(socket_.get_executor()),
        quiet_(socket_.get_executor()) {}

  void Start() {
    boost::system::error_code error;
    const auto peer = socket_.remote_endpoint(error);
    if (error || !peer.address().is_v4()) return;
    peerAddress_ = htonl(peer.address().to_v4().to_uint());
    deadline_.expires_after(kRequestTimeoutMs);
    deadline_.async_wait([self = shared_from_this()](const boost::system::error_code& e) {
      if (!e) self->Close();
    });
    ReadAtLeast(kHeaderBytes, [](Connection& c) { c.HeaderArrived(); });
  }

 private:
  using Next = void (*)(Connection&);

  void ReadAtLeast(size_t needed, Next next) {
    boost::asio::async_read(
        socket_, boost::asio::buffer(message_ + size_, sizeof message_ - size_),
        boost::asio::transfer_at_least(needed - size_),
        [self = shared_from_this(), next](const boost::system::error_code& e, size_t n) {
          self->size_ += n;
          if (e) return self->Close();
          next(*self);
        });
  }

  void HeaderArrived() {
    const auto header = ReadHeader(message_, size_);
    framing_ = header ? RequestHandler::FramingOf(*header) : std::nullopt;
    if (!framing_ || size_ > framing_->maxBytes) return Close();
    if (size_ < framing_->minBytes)
      return ReadAtLeast(framing_->minBytes, [](Connection& c) { c.TrailingBytes(); });
    TrailingBytes();
  }

  // An announcement's name has no length: once some of it is there, the rest is taken to have
  // arrived when nothing more comes for a short while.
  void TrailingBytes() {
    if (size_ >= framing_->maxBytes) return Answer();
    // A quiet period that ended just as bytes came must not cut the next read short.
    const unsigned read = ++reads_;
    quiet_.expires_after(kTrailingBytesWaitMs);
    quiet_.async_wait([self = shared_from_this(), read](const boost::system::error_code& e) {
      if (!e && read == self->reads_) self->socket_.cancel();
    });
    socket_.async_read_some(
        boost::asio::buffer(message_ + size_, framing_->maxBytes - size_),
        [self = shared_from_this()](const boost::system::error_code& e, size_t n) {
          self->quiet_.cancel();
          ++self->reads_;
          self->size_ += n;
          if (!e && n > 0) return self->TrailingBytes();
          if (e == boost::asio::error::operation_aborted && self->socket_.is_open())
            return self->Answer();
          self->Close();
        });
  }

  void Answer() {
    result_ = server_.handler_.Handle(message_, size_, peerAddress_);
    if (result_.reply.empty()) return Close();
    boost::asio::async_write(
        socket_, boost::asio::buffer(result_.reply),
        [self = shared_from_this()](const boost::system::error_code& e, size_t) {
          if (!e && self->result_.notification) self->server_.Notify(*self->result_.notification);
          self->Close();
        });
  }

  void Close() {
    deadline_.cancel();
    quiet_.cancel();
    boost::system::error_code ignored;
    socket_.close(ignored);
  }

  CommunityServer& server_;
  tcp::socket socket_;
  boost::asio::steady_timer deadline_;
  boost::asio::steady_timer quiet_;
  uint32_t peerAddress_ = 0;
  std::optional<RequestHandler::Framing> framing_;
  RequestHandler::Result result_;
  size_t size_ = 0;
  unsigned reads_ = 0;
  uint8_t message_[kMessageBlockBytes];
};

bool CommunityServer::Start(std::string* error) {
  const auto address = ParseIPv4(options_.bindAddress);
  if (!address) {
    *error = "not an IPv4 address: " + options_.bindAddress;
    return false;
  }
  if (!uploads_.Prepare(error) || !store_->Open(error) || !uploads_.RemoveAbandonedParts(error))
    return false;
  boost::system::error_code failure;
  const tcp::endpoint local(boost::asio::ip::address_v4(ntohl(*address)), options_.tcpPort);
  if (acceptor_.open(tcp::v4(), failure) ||
      acceptor_.set_option(tcp::acceptor::reuse_address(true), failure) ||
      acceptor_.bind(local, failure) || acceptor_.listen(kListenBacklog, failure)) {
    *error = "cannot listen on port " + std::to_string(options_.tcpPort) + ": " + failure.message();
    return false;
  }
  udpFd_ = OpenBound(SOCK_DGRAM, *address, options_.udpPort, error);
  if (udpFd_ < 0 || !stop_.Valid()) {
    if (!stop_.Valid()) *error = "no eventfd";
    Stop();
    return false;
  }
  if (!site_.Listen(loop_, *address, options_.httpPort, error)) {
    Stop();
    return false;
  }
  tcpPort_ = acceptor_.local_endpoint().port();
  udpPort_ = BoundPort(udpFd_);
  Accept();
  for (int i = 0; i < kLoopThreads; ++i) threads_.emplace_back([this] { loop_.run(); });
  threads_.emplace_back([this] { ServeDatagrams(); });
  return true;
}

void CommunityServer::Stop() {
  stop_.RequestStop();
  loop_.stop();
  for (auto& thread : threads_) thread.join();
  threads_.clear();
  boost::system::error_code ignored;
  acceptor_.close(ignored);
  site_.Close();
  CloseFd(udpFd_);
}

void CommunityServer::Shutdown(std::chrono::milliseconds drain) {
  if (!threads_.empty()) {
    boost::asio::post(acceptor_.get_executor(), [this] {
      // Clients whose connections the system already completed have sent their requests:
      // they are served, not reset.
      boost::system::error_code error;
      acceptor_.non_blocking(true, error);
      while (!error) {
        tcp::socket socket(boost::asio::make_strand(loop_));
        acceptor_.accept(socket, error);
        if (!error) std::make_shared<Connection>(*this, std::move(socket))->Start();
      }
      acceptor_.close(error);
      acceptPause_.cancel();
    });
    site_.StopListening();
    // With the listeners closed, the loop runs out of work when the last connection is done.
    const auto deadline = std::chrono::steady_clock::now() + drain;
    while (!loop_.stopped() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(kDrainPollMs);
  }
  Stop();
}

void CommunityServer::Accept() {
  acceptor_.async_accept(boost::asio::make_strand(loop_), [this](const boost::system::error_code& error,
                                                                 tcp::socket socket) {
    // A connection accepted just before a shutdown closed the acceptor is still served.
    if (!error) std::make_shared<Connection>(*this, std::move(socket))->Start();
    if (error == boost::asio::error::operation_aborted || !acceptor_.is_open()) return;
    if (error) {
      // Out of descriptors or memory: wait for connections to close instead of spinning.
      acceptPause_.expires_after(kAcceptPauseMs);
      acceptPause_.async_wait([this](const boost::system::error_code& e) {
        if (!e) Accept();
      });
      return;
    }
    Accept();
  });
}

void CommunityServer::ServeDatagrams() {
  const auto sweepInterval = std::min<Milliseconds>(
      kLongestSweepIntervalMs,
      std::chrono::duration_cast<Milliseconds>(options_.idleTimeout) / 4);
  // The sweep is paced by the monotonic clock; idleness is judged by the wall clock the store's
  // times are in, which every server sharing the store reads alike.
  auto nextSweep = std::chrono::steady_clock::now() + sweepInterval;
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextSweep) {
      for (const auto& notice : handler_.SweepIdle(Store::Clock::now(), options_.idleTimeout))
        Notify(notice);
      nextSweep = now + sweepInterval;
    }
    const auto wait = WaitForFd(
        udpFd_, false, std::chrono::duration_cast<Milliseconds>(nextSweep - now), stop_.WaitFd());
    if (wait == WaitResult::kWoken || wait == WaitResult::kFailed) return;
    if (wait == WaitResult::kTimedOut) continue;
    uint8_t datagram[kMessageBlockBytes];
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const ssize_t n = ::recvfrom(udpFd_, datagram, sizeof datagram, 0,
                                 reinterpret_cast<sockaddr*>(&peer), &length);
    if (n > 0) handler_.HandleKeepAlive(datagram, static_cast<size_t>(n), peer.sin_addr.s_addr);
  }
}

void CommunityServer::Notify(const Notification& notice) {
  const auto message = NotificationMessage(notice.command, notice.value);
  const sockaddr_in to = MakeAddress(notice.address, options_.notifyPort);
  ::sendto(udpFd_, message.data(), message.size(), MSG_NOSIGNAL,
           reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

}  // namespace mervo

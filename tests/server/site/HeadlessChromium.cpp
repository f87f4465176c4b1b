/*
 * Starts a headless Chromium in a forked child with a profile of its own, reads the DevTools port
 * the browser writes into that profile, and opens a WebSocket to the first page target. Commands
 * go out as JSON text through DevTools::Call, which reads messages until one starts with the
 * command's id. A few small helpers build and pick apart just enough JSON for that. Evaluate wraps
 * each expression in String() so the result comes back as a string value. Open and
 * RunAndWaitForPage mark the current window with a flag, then poll until a document without the
 * flag has finished loading.
 */
#include "HeadlessChromium.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace mervo::test {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using boost::asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// The constructor polls up to kStartTimeout for the port file, and each WaitForNewPage is bounded
// by kPageTimeout; both poll every kPollInterval.
constexpr auto kStartTimeout = std::chrono::seconds(30);
constexpr auto kPageTimeout = std::chrono::seconds(20);
constexpr auto kPollInterval = std::chrono::milliseconds(50);
// A plain int because it fills timeval's seconds field for SO_RCVTIMEO, not a chrono duration.
constexpr int kReplyTimeoutSeconds = 20;

std::string JsonString(const std::string& text) {
  std::string json = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      json += escaped;
    } else {
      json += static_cast<char>(c);
    }
  }
  return json + "\"";
}

// Encodes one code point as one to four UTF-8 bytes, chosen by its range; 0xE9 is below 0x800, so
// it gives 0xC0|(0xE9>>6) = 0xC3 and 0x80|(0xE9&0x3F) = 0xA9.
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The JSON string that starts at `json[at]` (its opening quote), decoded.
std::string DecodeJsonString(const std::string& json, size_t at) {
  std::string text;
  for (size_t i = at + 1; i < json.size() && json[i] != '"'; ++i) {
    if (json[i] != '\\') {
      text += json[i];
      continue;
    }
    // The byte after the backslash picks the escape; the loop's ++i then steps past it.
    const char escaped = json[++i];
    if (escaped == 'u') {
      // Reads the four hex digits after u and leaves i on the last of them.
      uint32_t code = std::stoul(json.substr(i + 1, 4), nullptr, 16);
      i += 4;
      if (code >= 0xD800 && code < 0xDC00 && json.compare(i + 1, 2, "\\u") == 0) {
        code = 0x10000 + ((code - 0xD800) << 10) + (std::stoul(json.substr(i + 3, 4), nullptr, 16) - 0xDC00);
        i += 6;
      }
      AppendUtf8(text, code);
    } else {
      // Short escapes map by their position in kFrom to the byte at the same position in kTo; an
      // escape letter not in kFrom is kept as it is.
      static const std::string kFrom = "\"\\/bfnrt", kTo = "\"\\/\b\f\n\r\t";
      const size_t found = kFrom.find(escaped);
      text += found == std::string::npos ? escaped : kTo[found];
    }
  }
  return text;
}

// The string value of `"key": "…"` in `json`, the first one after `from`.
std::string JsonField(const std::string& json, const std::string& key, size_t from = 0) {
  // Plain text search for the quoted key from `from`. After the key it skips spaces and colons and
  // decodes the value only if it starts with a quote, so a missing key or a number, object or
  // boolean value gives an empty string.
  size_t at = json.find("\"" + key + "\"", from);
  if (at == std::string::npos) return {};
  // at + key.size() + 2 is just past the key's closing quote.
  at = json.find_first_not_of(" :", at + key.size() + 2);
  return at == std::string::npos || json[at] != '"' ? std::string() : DecodeJsonString(json, at);
}

// One blocking HTTP/1.1 GET to the loopback port, returning the body; Beast throws on connect,
// write or read errors, which the constructor catches.
std::string HttpGet(uint16_t port, const std::string& target) {
  boost::asio::io_context io;
  tcp::socket socket(io);
  socket.connect(tcp::endpoint(boost::asio::ip::address_v4::loopback(), port));
  http::request<http::empty_body> request(http::verb::get, target, 11);
  request.set(http::field::host, "127.0.0.1");
  http::write(socket, request);
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(socket, buffer, response);
  return response.body();
}

}  // namespace

// One page's DevTools connection: a command out, its reply back.
class HeadlessChromium::DevTools {
 public:
  // Connects TCP, sets the receive timeout on the raw socket, then performs the WebSocket
  // handshake on the page's path, all blocking.
  DevTools(uint16_t port, const std::string& path) : socket_(io_) {
    socket_.next_layer().connect(tcp::endpoint(boost::asio::ip::address_v4::loopback(), port));
    // A browser that stops answering fails the test instead of hanging it.
    timeval timeout{kReplyTimeoutSeconds, 0};
    ::setsockopt(socket_.next_layer().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout,
                 sizeof timeout);
    // The handshake's Host names loopback with the port; `path` is everything after the host in
    // the page's webSocketDebuggerUrl.
    socket_.handshake("127.0.0.1:" + std::to_string(port), path);
  }

  // Sends `method` with `params` (a JSON object) and returns the reply's JSON text.
  std::string Call(const std::string& method, const std::string& params) {
    // Ids start at 1 and rise with each call, so every reply can be matched to its command.
    const int id = ++lastId_;
    socket_.write(boost::asio::buffer("{\"id\":" + std::to_string(id) + ",\"method\":\"" + method +
                                      "\",\"params\":" + params + "}"));
    // Matching is a prefix test on the raw text, so it relies on id being the reply's first
    // member. Other messages are read and dropped until the match arrives, and with the receive
    // timeout a silent browser makes read throw rather than loop forever.
    const std::string idField = "{\"id\":" + std::to_string(id) + ",";
    for (;;) {
      beast::flat_buffer buffer;
      socket_.read(buffer);
      std::string message = beast::buffers_to_string(buffer.data());
      if (message.rfind(idField, 0) == 0) return message;
    }
  }

  // Closes only the TCP socket, without a WebSocket close frame, and ignores errors so the
  // destructor cannot throw.
  ~DevTools() {
    beast::error_code ignored;
    socket_.next_layer().close(ignored);
  }

 private:
  // Declared before socket_, so the io_context is built first and destroyed last.
  boost::asio::io_context io_;
  websocket::stream<tcp::socket> socket_;
  int lastId_ = 0;
};

// Each failure stores a reason in problem_ and returns early with devTools_ left null, so Open and
// RunAndWaitForPage return false and Evaluate returns empty.
HeadlessChromium::HeadlessChromium() {
  std::string chromium;
  // When both paths exist the later candidate wins.
  for (const char* candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
    if (std::filesystem::exists(candidate)) chromium = candidate;
  if (chromium.empty()) {
    problem_ = "no chromium installed (Debian's chromium package)";
    return;
  }
  // The profile lives in this instance's TempDir, so each browser starts without cookies and finds
  // its own DevTools port file.
  const std::string dataDir = "--user-data-dir=" + profile_.File("profile");
  // --remote-debugging-port=0 lets the browser choose a free port, which is why the port must be
  // read back from the profile below.
  std::vector<std::string> arguments = {chromium, "--headless", "--no-sandbox", "--disable-gpu",
                                        "--no-first-run", "--disable-background-networking",
                                        "--disable-component-update", "--disable-sync",
                                        "--remote-debugging-port=0", dataDir, "about:blank"};
  // The child sets up its process group and streams and then execs; it exits with 127 if exec
  // fails.
  pid_ = ::fork();
  if (pid_ == 0) {
    // Its own process group, so that its helper processes end with it.
    ::setpgid(0, 0);
    // Standard input and output go to /dev/null so the browser's output stays out of the test log.
    const int devNull = ::open("/dev/null", O_RDWR);
    ::dup2(devNull, 0);
    ::dup2(devNull, 1);
    ::dup2(devNull, 2);
    // execv needs mutable char pointers; they point into `arguments`, which lives until exec
    // replaces the process.
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  // fork failed: no child exists, and pid_ stays negative, so the destructor signals nothing.
  if (pid_ < 0) {
    problem_ = "cannot start chromium";
    return;
  }
  // The browser writes the port it chose into its profile.
  const auto deadline = Clock::now() + kStartTimeout;
  uint16_t port = 0;
  // Reading fails while the file is absent or empty, so this polls every 50 ms for up to 30 s; the
  // first number in the file is taken as the port.
  while (port == 0 && Clock::now() < deadline) {
    std::ifstream file(profile_.File("profile/DevToolsActivePort"));
    unsigned value = 0;
    if (file >> value) port = static_cast<uint16_t>(value);
    else std::this_thread::sleep_for(kPollInterval);
  }
  if (port == 0) {
    problem_ = "chromium did not open its DevTools port";
    return;
  }
  try {
    // /json/list returns the browser's targets; the first one whose type is page is the one
    // driven.
    const std::string targets = HttpGet(port, "/json/list");
    // Matches this exact spacing of the type member.
    const size_t page = targets.find("\"type\": \"page\"");
    // Searching from the opening brace before that type entry keeps JsonField within that target's
    // object when it looks for webSocketDebuggerUrl.
    std::string address = JsonField(targets, "webSocketDebuggerUrl",
                                    targets.rfind('{', page == std::string::npos ? 0 : page));
    const size_t path = address.find('/', address.find("//") + 2);
    if (page == std::string::npos || path == std::string::npos)
      problem_ = "chromium has no page: " + targets;
    else
      devTools_ = std::make_unique<DevTools>(port, address.substr(path));
  } catch (const std::exception& failure) {
    problem_ = std::string("cannot reach chromium's DevTools: ") + failure.what();
  }
}

// The DevTools socket is closed before the browser is signalled.
HeadlessChromium::~HeadlessChromium() {
  devTools_.reset();
  // pid_ is -1 when no chromium was found or fork failed; there is then no process to stop.
  if (pid_ <= 0) return;
  ::kill(-pid_, SIGTERM);
  // Signalling -pid_ reaches the whole group made by setpgid. If the browser has not exited after
  // 5 s, the group gets SIGKILL and a blocking waitpid reaps it.
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  // waitpid returns 0 while the child still runs; any other result ends the loop.
  while (::waitpid(pid_, nullptr, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      ::kill(-pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

// returnByValue puts the string itself in the reply's value member, which JsonField takes as the
// first value key in the reply; with no browser the result is empty.
std::string HeadlessChromium::Evaluate(const std::string& expression) {
  if (!devTools_) return {};
  const std::string reply = devTools_->Call(
      "Runtime.evaluate",
      "{\"expression\":" + JsonString("String(" + expression + ")") + ",\"returnByValue\":true}");
  return JsonField(reply, "value");
}

// Only a fresh document lacks the mervoOldPage flag, so this passes once navigation has replaced
// the page and it has finished loading; it returns false after 20 s.
bool HeadlessChromium::WaitForNewPage() {
  const auto deadline = Clock::now() + kPageTimeout;
  while (Clock::now() < deadline) {
    if (Evaluate("window.mervoOldPage === undefined && document.readyState === 'complete'") ==
        "true")
      return true;
    std::this_thread::sleep_for(kPollInterval);
  }
  return false;
}

bool HeadlessChromium::Open(const std::string& url) {
  if (!devTools_) return false;
  // The old document is also complete, so it is flagged first; otherwise WaitForNewPage could
  // accept it before navigation happens.
  Evaluate("window.mervoOldPage = true");
  // The reply to Page.navigate can come before the page loads, which is why WaitForNewPage
  // follows.
  devTools_->Call("Page.navigate", "{\"url\":" + JsonString(url) + "}");
  return WaitForNewPage();
}

bool HeadlessChromium::RunAndWaitForPage(const std::string& script) {
  if (!devTools_) return false;
  Evaluate("window.mervoOldPage = true");
  // Wrapping the script in an arrow function keeps its const declarations local to this call, so
  // later scripts can declare `form` again.
  Evaluate("(() => { " + script + " })()");
  return WaitForNewPage();
}

}  // namespace mervo::test

// The web site's handling of what a browser sends: any address, query and form body, with or
// without the visitor's cookies and form token, on every page. A page or a refusal, never a
// crash, and nothing stored from a form that is not genuine.
#include "server/SqliteStore.h"
#include "server/UploadStore.h"
#include "server/UserStore.h"
#include "server/site/WebSite.h"

#include <boost/beast/http/field.hpp>

#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace {

namespace http = boost::beast::http;
using mervo::site::Request;
using mervo::site::Response;

// Logins hash for every try; a work factor of one lets the campaign reach its counts.
constexpr int kFuzzHashIterations = 1;

std::string MakeFolder() {
  std::string path = "/tmp/mervo-site-fuzz-XXXXXX";
  if (!mkdtemp(path.data())) std::abort();
  return path;
}

std::string CookieFrom(const Response& response, std::string_view name) {
  for (const auto& field : response)
    if (field.name() == http::field::set_cookie) {
      const std::string value(field.value());
      if (value.compare(0, name.size() + 1, std::string(name) + "=") == 0)
        return value.substr(name.size() + 1, value.find(';') - name.size() - 1);
    }
  return {};
}

// A site with the user "bob", a finished upload of his, and a visitor logged in as him whose
// cookies and form token the inputs may borrow.
struct Site {
  Site()
      : folder(MakeFolder()), users(store, kFuzzHashIterations), uploads(folder + "/data", store) {
    std::string error;
    if (!store.Open(&error) ||
        !uploads.Prepare(&error) || !users.SetUser("bob", "pw", &error))
      std::abort();
    mervo::BlockRecord block;
    block.length = 3;
    block.remoteName = "Music\\mp3";
    uploads.Start("bob", block.remoteName, 1);
    uploads.PutBlock("bob", block);

    Request first(http::verb::get, "/site/club2/Login.aspx", 11);
    token = CookieFrom(site.Respond(first), "MervoToken");
    Request login(http::verb::post, "/site/club2/Login.aspx", 11);
    login.set(http::field::cookie, "MervoToken=" + token);
    login.body() = "token=" + token + "&name=bob&password=pw";
    session = CookieFrom(site.Respond(login), "MervoSession");
    if (token.empty() || session.empty()) std::abort();
  }
  ~Site() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::string folder;
  mervo::SqliteStore store{folder + "/users.sqlite", folder + "/forum.sqlite"};
  mervo::UserStore users;
  mervo::UploadStore uploads;
  mervo::site::WebSite site{users, uploads, store};
  std::string token;
  std::string session;
};

// Posts fill the forum; a fresh site now and then keeps each page's work bounded.
constexpr int kRunsPerSite = 4096;

// The first byte's bits: POST rather than GET, send the session cookie, send the token cookie,
// put the genuine token before the body, send an Origin of another site. Then the request
// target up to the first newline, and the body after it.
enum Flags : uint8_t { kPost = 1, kSession = 2, kTokenCookie = 4, kFormToken = 8, kOrigin = 16 };

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<Site> fixture;
  static int runs = 0;
  if (!fixture || ++runs % kRunsPerSite == 0) {
    fixture.reset();
    fixture = std::make_unique<Site>();
  }
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t newline = rest.find('\n');
  const std::string target(rest.substr(0, newline));
  const std::string body(newline == std::string_view::npos ? "" : rest.substr(newline + 1));

  Request request(flags & kPost ? http::verb::post : http::verb::get, "/", 11);
  request.target(target);
  request.set(http::field::host, "127.0.0.1:8080");
  std::string cookie;
  if (flags & kSession) cookie += "MervoSession=" + fixture->session + "; ";
  if (flags & kTokenCookie) cookie += "MervoToken=" + fixture->token;
  if (!cookie.empty()) request.set(http::field::cookie, cookie);
  if (flags & kOrigin) request.set(http::field::origin, "http://elsewhere.test");
  request.body() = (flags & kFormToken ? "token=" + fixture->token + "&" : std::string()) + body;
  request.prepare_payload();
  const Response response = fixture->site.Respond(request);
  // A form from another site must never get further than its refusal (the client's pages,
  // which send every visitor on, aside).
  std::string path = target.substr(0, target.find('?'));
  for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if ((flags & kPost) && (flags & kOrigin) && response.result_int() == 303 &&
      path.find("loginclient") == std::string::npos && path.find("upload") == std::string::npos)
    std::abort();
  return 0;
}

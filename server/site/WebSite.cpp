/*
 * Serves the community web site over HTTP. WebSite accepts connections on its own strand and gives
 * each one an HttpConnection on a new strand; that connection reads one request, passes it to
 * Respond, writes the answer and closes. Respond finds the visitor from two cookies (a form token
 * and a session) and then dispatches on the lower-cased path to a page method. The page methods
 * build HTML with Page and Escape from the forum, upload and user stores. Each form echoes the
 * visitor's token, which FormIsGenuine checks. A successful login starts a session, and only the
 * SHA-256 digest of the session cookie goes to the store.
 */
#include "server/site/WebSite.h"

#include "core/FileIo.h"
#include "core/GbkCodec.h"
#include "net/PasswordDigest.h"
#include "server/UploadStore.h"
#include "server/Tokens.h"
#include "server/UserStore.h"
#include "server/site/Html.h"

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <memory>

namespace mervo::site {
namespace {

namespace http = boost::beast::http;
using boost::asio::ip::tcp;

// The session cookie holds the random value whose digest identifies a web login. The token cookie
// holds the value each served form must echo back.
constexpr char kSessionCookie[] = "MervoSession";
constexpr char kTokenCookie[] = "MervoToken";
// The deadline is set once in Start, so it covers reading the request and writing the response
// together.
constexpr auto kHttpDeadline = std::chrono::seconds(15);
constexpr size_t kRecentUploads = 30;
// A web login lasts this long at most, however long the browser keeps its cookie. The store
// keeps a digest of each session cookie, never the cookie.
constexpr auto kSessionLifetime = std::chrono::days(30);

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// Splits the Cookie header on ';' and skips the spaces before each pair; the first pair whose name
// matches exactly, case included, wins. For example, "a=1; MervoToken=ab" gives "ab" for
// MervoToken. A missing header or name gives an empty string, which callers treat as no cookie.
std::string CookieValue(const Request& request, std::string_view name) {
  const auto found = request.find(http::field::cookie);
  if (found == request.end()) return {};
  std::string_view cookies(found->value().data(), found->value().size());
  while (!cookies.empty()) {
    const size_t end = cookies.find(';');
    std::string_view pair = cookies.substr(0, end);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    const size_t equals = pair.find('=');
    if (equals != std::string_view::npos && pair.substr(0, equals) == name)
      return std::string(pair.substr(equals + 1));
    if (end == std::string_view::npos) break;
    cookies.remove_prefix(end + 1);
  }
  return {};
}

// Gives the target before '?', still percent-encoded and in its original case;
// "/site/forum/topic?id=7" gives "/site/forum/topic".
std::string PathOf(const Request& request) {
  const std::string_view target(request.target().data(), request.target().size());
  return std::string(target.substr(0, target.find('?')));
}

std::map<std::string, std::string> QueryOf(const Request& request) {
  const std::string_view target(request.target().data(), request.target().size());
  const size_t mark = target.find('?');
  return mark == std::string_view::npos ? std::map<std::string, std::string>{}
                                        : ParseForm(target.substr(mark + 1));
}

// A missing key reads as empty, so an absent field and an empty one are handled the same way.
std::string Value(const std::map<std::string, std::string>& values, const std::string& key) {
  const auto found = values.find(key);
  return found == values.end() ? std::string() : found->second;
}

// Formats the time in the server's local time zone, as "YYYY-MM-DD HH:MM:SS" (19 characters, well
// inside the buffer).
std::string LocalTime(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// Any folder other than the three named ones gets the generic label.
const char* KindOf(const std::string& folder) {
  if (folder == "Music") return "音乐";
  if (folder == "Video") return "视频";
  if (folder == "Pic") return "图片";
  return "其他";
}

std::string ContentTypeOf(const std::string& path) {
  // With no '.', rfind gives npos and the +1 wraps to 0, so the whole lower-cased path is looked
  // up and falls to application/octet-stream. "/files/Music/a.MP3" gives "mp3" and so audio/mpeg.
  const std::string extension = Lower(path.substr(path.rfind('.') + 1));
  static const std::map<std::string, std::string> kTypes = {
      {"mp3", "audio/mpeg"},   {"wav", "audio/wav"},       {"wma", "audio/x-ms-wma"},
      {"jpg", "image/jpeg"},   {"jpeg", "image/jpeg"},     {"png", "image/png"},
      {"gif", "image/gif"},    {"bmp", "image/bmp"},       {"wmv", "video/x-ms-wmv"},
      {"mp4", "video/mp4"},    {"avi", "video/x-msvideo"}, {"flv", "video/x-flv"}};
  const auto found = kTypes.find(extension);
  return found == kTypes.end() ? "application/octet-stream" : found->second;
}

// One finished upload as the pages show it.
std::string ItemHtml(const UploadStore::Finished& item) {
  // The URL is escaped once and used in both src and href attributes. The user name is escaped;
  // KindOf and LocalTime give fixed or generated text.
  const std::string url = Escape(item.url);
  std::string html = "<div class=\"item\"><b class=\"user\">" + Escape(item.user) +
                     "</b> · " + KindOf(item.folder) + " · " + LocalTime(item.time) + "<br>";
  // Music gets an audio player, Video its picture when one is known plus a download link, Pic an
  // inline image, and any other folder only a download link.
  if (item.folder == "Music") {
    html += "<audio controls src=\"" + url + "\"></audio>";
  } else if (item.folder == "Video") {
    if (!item.pictureUrl.empty())
      html += "<img src=\"" + Escape(item.pictureUrl) + "\" height=\"120\"><br>";
    html += "<a href=\"" + url + "\" download>下载视频</a>";
  } else if (item.folder == "Pic") {
    html += "<img src=\"" + url + "\" height=\"160\">";
  } else {
    html += "<a href=\"" + url + "\" download>下载</a>";
  }
  return html + "</div>";
}

// One exchange on one HTTP connection, with a deadline for all of it.
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  HttpConnection(WebSite& site, tcp::socket socket) : site_(site), stream_(std::move(socket)) {}

  // The shared_from_this copy captured by each handler keeps the connection alive until the last
  // handler returns. The object must therefore already be owned by a shared_ptr, as Accept makes
  // it. A read error, including an expired deadline, closes the connection without any response.
  void Start() {
    stream_.expires_after(kHttpDeadline);
    http::async_read(stream_, buffer_, request_,
                     [self = shared_from_this()](boost::beast::error_code error, size_t) {
                       if (error) return self->Close();
                       self->response_ = self->site_.Respond(self->request_);
                       // One request per connection, matching the Close after the write.
                       self->response_.keep_alive(false);
                       // prepare_payload sets Content-Length from the finished body.
                       self->response_.prepare_payload();
                       http::async_write(self->stream_, self->response_,
                                         [self](boost::beast::error_code, size_t) { self->Close(); });
                     });
  }

 private:
  void Close() {
    boost::beast::error_code ignored;
    // The send side is shut down before the close; errors are ignored because the connection is
    // being dropped either way.
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.close();
  }

  WebSite& site_;
  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  Request request_;
  Response response_;
};

}  // namespace

// `address` arrives in network byte order and ntohl turns it into the host-order value address_v4
// takes. Any failure in open, set_option, bind or listen gives an error naming the port, with the
// message of the step that failed.
bool WebSite::Listen(boost::asio::io_context& loop, uint32_t address, uint16_t port,
                     std::string* error) {
  // The acceptor runs on a strand. StopListening posts Close to that same executor, so the close
  // never runs at the same time as an accept handler.
  acceptor_ = std::make_unique<tcp::acceptor>(boost::asio::make_strand(loop));
  boost::system::error_code failure;
  const tcp::endpoint local(boost::asio::ip::address_v4(ntohl(address)), port);
  if (acceptor_->open(tcp::v4(), failure) ||
      acceptor_->set_option(tcp::acceptor::reuse_address(true), failure) ||
      acceptor_->bind(local, failure) || acceptor_->listen(128, failure)) {
    *error = "cannot serve the web site on port " + std::to_string(port) + ": " + failure.message();
    return false;
  }
  // The bound port is read back, so a requested port of 0 reports the port the system chose.
  port_ = acceptor_->local_endpoint().port();
  Accept();
  return true;
}

void WebSite::StopListening() {
  if (!acceptor_) return;
  // Closing on the acceptor's strand aborts the pending accept, and its handler then stops the
  // accept loop.
  boost::asio::post(acceptor_->get_executor(), [this] { Close(); });
}

void WebSite::Close() {
  boost::system::error_code ignored;
  if (acceptor_) acceptor_->close(ignored);
}

void WebSite::Accept() {
  // Each accepted socket gets a new strand, so different connections can run in parallel on a
  // multi-threaded loop.
  acceptor_->async_accept(
      boost::asio::make_strand(acceptor_->get_executor()),
      [this](const boost::system::error_code& error, tcp::socket socket) {
        if (!error) std::make_shared<HttpConnection>(*this, std::move(socket))->Start();
        // An aborted accept or a closed acceptor ends the loop. Any other accept error still
        // starts the next accept.
        if (error == boost::asio::error::operation_aborted || !acceptor_->is_open()) return;
        Accept();
      });
}

// The token is taken as it stands. The session cookie is hashed and looked up with a cutoff of now
// minus 30 days, and an unknown or older session leaves the user empty.
WebSite::Visitor WebSite::VisitorOf(const Request& request) {
  Visitor visitor;
  visitor.token = CookieValue(request, kTokenCookie);
  const std::string session = CookieValue(request, kSessionCookie);
  if (!session.empty())
    visitor.user = store_.WebSessionUser(Sha256Hex(session), Store::Clock::now() - kSessionLifetime)
                       .value_or(std::string());
  return visitor;
}

// When RandomHex gives nothing or the store refuses the session, no cookie is set, so the visitor
// simply stays logged out. The store is passed the digest, the user, now and the cutoff for old
// sessions.
void WebSite::StartSession(const std::string& user, Response& response) {
  const std::string session = RandomHex(24);
  const auto now = Store::Clock::now();
  if (session.empty() ||
      !store_.StartWebSession(Sha256Hex(session), user, now, now - kSessionLifetime))
    return;
  // HttpOnly keeps the cookie from scripts. Lax still sends it when the visitor follows a link
  // from another site, unlike the Strict token cookie.
  response.insert(http::field::set_cookie, std::string(kSessionCookie) + "=" + session +
                                               "; Path=/; HttpOnly; SameSite=Lax");
}

Response WebSite::Html(const Request& request, const Visitor& visitor, std::string_view title,
                       const std::string& body, unsigned status) {
  Response response(static_cast<http::status>(status), request.version());
  response.set(http::field::content_type, "text/html; charset=utf-8");
  // no-store keeps pages that show a user name or carry a form token out of caches.
  response.set(http::field::cache_control, "no-store");
  response.body() = Page(title, body, visitor.user);
  return response;
}

Response WebSite::Redirect(const std::string& location) {
  // 303 makes the browser follow with a GET, so reloading after a POST does not send the form
  // again. The version is fixed at 11, which is HTTP/1.1, whatever the request used.
  Response response(http::status::see_other, 11);
  response.set(http::field::location, location);
  response.set(http::field::cache_control, "no-store");
  return response;
}

std::string WebSite::Form(const Visitor& visitor, const std::string& action,
                          const std::string& fields, const std::string& button) {
  // The action and the button text are escaped; `fields` is raw HTML from the callers. Every form
  // carries the visitor's token in a hidden field.
  return "<form method=\"post\" action=\"" + Escape(action) + "\">" +
         "<input type=\"hidden\" name=\"token\" value=\"" + Escape(visitor.token) + "\">" + fields +
         "<button type=\"submit\">" + Escape(button) + "</button></form>";
}

bool WebSite::FormIsGenuine(const Request& request, const Visitor& visitor,
                            const std::map<std::string, std::string>& form) {
  // The token sits in a cookie this site set and in the form it served; another site can send
  // the cookie along but cannot read it to put it in its form.
  if (visitor.token.empty() || Value(form, "token") != visitor.token) return false;
  const auto origin = request.find(http::field::origin);
  const auto host = request.find(http::field::host);
  if (origin != request.end() && host != request.end() &&
      origin->value() != "null" &&
      std::string(origin->value()) != "http://" + std::string(host->value()))
    return false;
  return true;
}

Response WebSite::Respond(const Request& request) {
  Visitor visitor = VisitorOf(request);
  // A first-time visitor gets a token before any page is built, so the forms on that first page
  // already carry the value the cookie will hold.
  const bool newVisitor = visitor.token.empty();
  if (newVisitor) visitor.token = RandomHex(24);
  // Matching the lower-cased path lets the mixed-case links such as "/site/club/User_Reg2.Aspx"
  // match. ResultPage and File are given the path in its original case.
  const std::string path = Lower(PathOf(request));

  Response response = [&] {
    if (path == "/" || path == "/site" || path == "/site/") return Home(request, visitor);
    if (path == "/site/help.aspx") return Help(request, visitor);
    if (path == "/site/forum" || path == "/forum" || path == "/forum/") return Forum(request, visitor);
    if (path == "/site/forum/topic") return Topic(request, visitor);
    if (path == "/site/club/user_reg2.aspx") return Register(request, visitor);
    if (path == "/site/club2/login.aspx") return LogIn(request, visitor);
    if (path == "/site/club2/loginclient.aspx") return ClientLogIn(request);
    if (path == "/site/club2/clientmusicupload.aspx" || path == "/site/club2/clientvideoupload.aspx" ||
        path == "/site/club2/clientphotoupload.aspx")
      return ResultPage(request, visitor, PathOf(request));
    // rfind with position 0 is a starts-with test.
    if (path.rfind("/files/", 0) == 0) return File(request);
    if (path == "/health") return Health(request);
    return Html(request, visitor, "找不到网页", "<p>没有这个网页。</p>", 404);
  }();
  // The cookie is set only for a token made in this request, and only when RandomHex gave one.
  // Without it every later form fails FormIsGenuine.
  if (newVisitor && !visitor.token.empty())
    response.insert(http::field::set_cookie, std::string(kTokenCookie) + "=" + visitor.token +
                                                 "; Path=/; HttpOnly; SameSite=Strict");
  return response;
}

Response WebSite::Home(const Request& request, const Visitor& visitor) {
  std::string body = "<h2>最新作品</h2>";
  const auto recent = uploads_.Recent(kRecentUploads);
  if (recent.empty()) body += "<p>还没有作品。</p>";
  for (const auto& item : recent) body += ItemHtml(item);
  return Html(request, visitor, "Mervo 社区", body);
}

Response WebSite::Help(const Request& request, const Visitor& visitor) {
  return Html(request, visitor, "帮助",
              "<p>在 MervoTape 里录好作品后，在“发布”页选择类别和文件，按“上传”。"
              "视频需要同时选择一张视频图片。</p>"
              "<p>第一次使用请先<a href=\"/site/club/User_Reg2.Aspx\">注册</a>，"
              "然后在程序的“设置 → 登录”里用同一个用户名和密码登录。</p>"
              "<p>上传完成后，发布页会显示作品的页面；首页列出最新的作品。</p>");
}

// A POST creates a topic and needs a logged-in user and a genuine form (403 otherwise), then a
// non-empty title and text (400 otherwise). It ends in a redirect to the new topic. A GET lists
// the newest topics with a form for posting.
Response WebSite::Forum(const Request& request, const Visitor& visitor) {
  if (request.method() == http::verb::post) {
    const auto form = ParseForm(request.body());
    const std::string title = Value(form, "title");
    const std::string text = Value(form, "text");
    if (visitor.user.empty() || !FormIsGenuine(request, visitor, form))
      return Html(request, visitor, "论坛", "<p>请先登录。</p>", 403);
    if (title.empty() || text.empty())
      return Html(request, visitor, "论坛", "<p>标题和内容都不能为空。</p>", 400);
    const auto id = store_.AddTopic(visitor.user, title, text);
    // A failed insert, including one on a store that never opened, answers 500.
    if (!id) return Html(request, visitor, "论坛", "<p>发帖失败。</p>", 500);
    return Redirect("/site/forum/topic?id=" + std::to_string(*id));
  }
  std::string body;
  for (const auto& topic : store_.Topics())
    body += "<div class=\"item\"><a href=\"/site/forum/topic?id=" + std::to_string(topic.id) +
            "\">" + Escape(topic.title) + "</a> — " + Escape(topic.author) + " · " +
            Escape(topic.time) + "</div>";
  // The body is empty here only when there are no topics.
  if (body.empty()) body = "<p>还没有帖子。</p>";
  body += visitor.user.empty()
              ? "<p><a href=\"/site/club2/Login.aspx\">登录</a>后可以发帖。</p>"
              : "<h2>发新帖</h2>" +
                    Form(visitor, "/site/forum",
                         "<p><input name=\"title\" placeholder=\"标题\" size=\"60\"></p>"
                         "<p><textarea name=\"text\" rows=\"5\" cols=\"60\"></textarea></p>",
                         "发表");
  return Html(request, visitor, "论坛", body);
}

Response WebSite::Topic(const Request& request, const Visitor& visitor) {
  // The id comes from the query for both GET and POST. stoll throws on a missing, non-numeric or
  // out-of-range id, which answers 404; "7abc" still parses as 7.
  const std::string idText = Value(QueryOf(request), "id");
  int64_t id = 0;
  try {
    id = std::stoll(idText);
  } catch (...) {
    return Html(request, visitor, "论坛", "<p>没有这个帖子。</p>", 404);
  }
  if (request.method() == http::verb::post) {
    const auto form = ParseForm(request.body());
    if (visitor.user.empty() || !FormIsGenuine(request, visitor, form))
      return Html(request, visitor, "论坛", "<p>请先登录。</p>", 403);
    // AddReply fails for a topic that does not exist, so a reply to a missing id answers 400
    // rather than 404.
    if (Value(form, "text").empty() || !store_.AddReply(id, visitor.user, Value(form, "text")))
      return Html(request, visitor, "论坛", "<p>回复失败。</p>", 400);
    return Redirect("/site/forum/topic?id=" + std::to_string(id));
  }
  const auto topic = store_.Topic(id);
  if (!topic) return Html(request, visitor, "论坛", "<p>没有这个帖子。</p>", 404);
  std::string body = "<div class=\"item\"><b>" + Escape(topic->author) + "</b> · " +
                     Escape(topic->time) + "<p>" + Escape(topic->text) + "</p></div>";
  for (const auto& reply : store_.Replies(id))
    body += "<div class=\"item\"><b>" + Escape(reply.author) + "</b> · " + Escape(reply.time) +
            "<p>" + Escape(reply.text) + "</p></div>";
  if (!visitor.user.empty())
    body += Form(visitor, "/site/forum/topic?id=" + std::to_string(id),
                 "<p><textarea name=\"text\" rows=\"4\" cols=\"60\"></textarea></p>", "回复");
  // The title is passed as text, and Page escapes it.
  return Html(request, visitor, topic->title, body);
}

// A GET shows the form. A POST checks the token first, then the fields. `problem` stays empty only
// when every check and the add itself succeed.
Response WebSite::Register(const Request& request, const Visitor& visitor) {
  const std::string fields =
      "<p>用户名 <input name=\"name\"></p><p>密码 <input name=\"password\" type=\"password\"></p>"
      "<p>再输一次 <input name=\"again\" type=\"password\"></p>";
  if (request.method() != http::verb::post)
    return Html(request, visitor, "注册", Form(visitor, "/site/club/User_Reg2.Aspx", fields, "注册"));
  const auto form = ParseForm(request.body());
  if (!FormIsGenuine(request, visitor, form))
    return Html(request, visitor, "注册", "<p>表单已过期，请重新打开注册页。</p>", 403);
  const std::string name = Value(form, "name");
  const std::string password = Value(form, "password");
  std::string problem;
  if (name.empty() || password.empty()) problem = "用户名和密码都不能为空。";
  else if (password != Value(form, "again")) problem = "两次输入的密码不一样。";
  else if (!users_.AddNewUser(name, password, &problem))
    problem = problem == "the name is taken" ? "这个用户名已经有人用了。" : "不能注册这个用户名。";
  if (!problem.empty())
    return Html(request, visitor, "注册",
                "<p class=\"error\">" + Escape(problem) + "</p>" +
                    Form(visitor, "/site/club/User_Reg2.Aspx", fields, "注册"),
                400);
  // The page already shows the new user as logged in, as the session starts with it.
  Visitor registered = visitor;
  registered.user = name;
  Response response = Html(request, registered, "注册成功",
                           "<p>用户 <b class=\"user\">" + Escape(name) +
                               "</b> 已注册，现在可以在 MervoTape 里登录了。</p>");
  // Registration logs the new user in on this same response.
  StartSession(name, response);
  return response;
}

Response WebSite::LogIn(const Request& request, const Visitor& visitor) {
  const std::string fields =
      "<p>用户名 <input name=\"name\"></p><p>密码 <input name=\"password\" type=\"password\"></p>";
  if (request.method() != http::verb::post)
    return Html(request, visitor, "登录", Form(visitor, "/site/club2/Login.aspx", fields, "登录"));
  const auto form = ParseForm(request.body());
  // The password is converted to GBK and digested the way the desktop client does it, so both
  // logins verify the same digest. A password that cannot be converted gets the same answer as a
  // wrong one.
  const auto password = Utf8ToGbk(Value(form, "password"));
  const std::string name = Value(form, "name");
  if (!FormIsGenuine(request, visitor, form) || !password ||
      !users_.Verify(name, PasswordDigest(*password)))
    return Html(request, visitor, "登录",
                "<p class=\"error\">用户名或密码不正确。</p>" +
                    Form(visitor, "/site/club2/Login.aspx", fields, "登录"),
                403);
  // A successful login redirects home and carries the session cookie on that redirect.
  Response response = Redirect("/site/");
  StartSession(name, response);
  return response;
}

// The query's password field already holds the digest, so it is verified as it arrives. The
// redirect happens either way, and only a verified name gets a session.
Response WebSite::ClientLogIn(const Request& request) {
  const auto query = QueryOf(request);
  Response response = Redirect("/site/");
  if (users_.Verify(Value(query, "username"), Value(query, "password")))
    StartSession(Value(query, "username"), response);
  return response;
}

Response WebSite::ResultPage(const Request& request, const Visitor& visitor,
                             const std::string& path) {
  const auto query = QueryOf(request);
  const std::string fileUrl = Value(query, "fileurl");
  const std::string pictureUrl = Value(query, "spic");
  // The onward address keeps only the two upload values, re-encoded so they survive a second trip
  // through the query, and drops the name and digest.
  const std::string onward =
      path + "?fileurl=" + UrlEncode(fileUrl) + "&spic=" + UrlEncode(pictureUrl);
  // The digest comes in the address: it is exchanged for a cookie and the browser goes on to
  // the same page without it, so it stays out of the history.
  if (query.count("password") || query.count("username")) {
    Response response = Redirect(onward);
    if (users_.Verify(Value(query, "username"), Value(query, "password")))
      StartSession(Value(query, "username"), response);
    return response;
  }
  // A video's picture is uploaded just before the video by the same user; the first result
  // page that names both puts the picture with the video for good.
  if (!pictureUrl.empty()) uploads_.SetVideoPicture(fileUrl, pictureUrl);
  const auto item = uploads_.FindFinished(fileUrl);
  // An unknown file URL answers 404.
  if (!item) return Html(request, visitor, "发布", "<p>没有找到这个作品。</p>", 404);
  return Html(request, visitor, "发布成功", "<p>作品已经发布：</p>" + ItemHtml(*item));
}

Response WebSite::File(const Request& request) {
  // The decoded path ("%20" becomes a space) is mapped to a file by the upload store. An empty
  // result means no file and answers 404.
  const std::string path = uploads_.PathOfUrl(UrlDecode(PathOf(request)));
  // Only a regular file is served: a folder ("/files/Music") or anything else under the data
  // folder is not found, never read.
  uint64_t size = 0;
  std::string problem;
  std::FILE* file = path.empty() ? nullptr : OpenRegularFile(path, &size, &problem);
  Response response(http::status::ok, request.version());
  if (file) {
    // The whole file is read into the body. The second resize trims it to the bytes actually read,
    // so a short read leaves no filler bytes.
    response.body().resize(size);
    response.body().resize(std::fread(response.body().data(), 1, size, file));
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    // A read error falls through to the same 404 as a missing file.
    if (!failed) {
      response.set(http::field::content_type, ContentTypeOf(path));
      return response;
    }
  }
  response.result(http::status::not_found);
  response.set(http::field::content_type, "text/plain; charset=utf-8");
  response.body() = "not found";
  return response;
}

// For a load balancer or a supervisor: 200 while the store answers, 503 with the reason when it
// does not.
Response WebSite::Health(const Request& request) {
  std::string problem;
  const bool healthy = store_.Healthy(&problem);
  Response response(healthy ? http::status::ok : http::status::service_unavailable,
                    request.version());
  response.set(http::field::content_type, "text/plain; charset=utf-8");
  response.set(http::field::cache_control, "no-store");
  // The store's own problem text is sent in the 503 body.
  response.body() = healthy ? "ok\n" : "store: " + problem + "\n";
  return response;
}

}  // namespace mervo::site

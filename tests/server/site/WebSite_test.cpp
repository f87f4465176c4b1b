/*
 * Tests the web site in-process through SiteVisitor objects made over the fixture's WebSite, and
 * end to end in two headless browsers against a loopback server. The fixture builds the SQLite
 * store, the user and upload stores and the site over one temp folder. Upload pushes a whole file
 * through UploadStore as a single block and returns its address. The checks cover registration and
 * login, the form token and Origin checks, escaping of user-supplied names and titles, serving
 * only stored files, upload listing and its survival across a reopen, health reporting and forum
 * posting.
 */
#include "HeadlessChromium.h"
#include "LoopbackServer.h"
#include "SiteVisitor.h"
#include "core/GbkCodec.h"
#include "net/CSvrRequest.h"
#include "net/PasswordDigest.h"
#include "server/site/Html.h"
#include "server/SqliteStore.h"
#include "server/site/WebSite.h"

#include <boost/beast/http.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>

namespace mervo::site {
namespace {

namespace http = boost::beast::http;

using Visitor = test::SiteVisitor;

// Members are built in declaration order: the temp folder, then the store over its two files, then
// users, uploads and the site that take them. Reordering the declarations would hand a member an
// unbuilt dependency.
class WebSiteTest : public ::testing::Test {
 protected:
  // Uses EXPECT rather than ASSERT, so a failure to open is reported while the test body still
  // runs.
  WebSiteTest() {
    std::string error;
    EXPECT_TRUE(store_.Open(&error))
        << error;
    EXPECT_TRUE(uploads_.Prepare(&error)) << error;
  }
  // The third argument of Start is 1, and the one PutBlock is expected to complete the upload.
  // LastUrl then gives the address the file was stored under.
  std::string Upload(const std::string& user, const std::string& remoteName,
                     const std::string& bytes) {
    EXPECT_EQ(uploads_.Start(user, remoteName, 1), UploadStore::Outcome::kTaken);
    BlockRecord block;
    block.length = static_cast<uint32_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), block.data.begin());
    block.remoteName = remoteName;
    EXPECT_EQ(uploads_.PutBlock(user, block), UploadStore::Outcome::kCompleted);
    return uploads_.LastUrl(user);
  }
  test::TempDir temp_{"mervo-site"};
  SqliteStore store_{temp_.File("users.sqlite"), temp_.File("forum.sqlite")};
  UserStore users_{store_};
  UploadStore uploads_{temp_.File("data"), store_};
  WebSite site_{users_, uploads_, store_};
};

// The name mixes non-ASCII text, a space and &. Verify is given the digest of the password's GBK
// bytes, so the site must convert the form's UTF-8 before hashing.
TEST_F(WebSiteTest, RegisteredUsersCanLogInFromTheClient) {
  Visitor browser(site_);
  // Register returns the response text, whose first three characters are the status code.
  const std::string registered = browser.Register("新 用户&1", "pw");
  EXPECT_EQ(registered.substr(0, 3), "200");
  EXPECT_TRUE(browser.LoggedIn());
  EXPECT_EQ(registered.find("User_Reg2"), std::string::npos) << "the page shows the user logged in";
  EXPECT_TRUE(users_.Verify("新 用户&1", PasswordDigest(Utf8ToGbk("pw").value())));
  Visitor other(site_);
  // A second registration of the same name is refused with 400, and the first password still
  // verifies afterwards.
  EXPECT_EQ(other.Register("新 用户&1", "xx").substr(0, 3), "400") << "names are not taken over";
  EXPECT_TRUE(users_.Verify("新 用户&1", PasswordDigest(Utf8ToGbk("pw").value())));
  // A password holding a quote and attribute markup is accepted like any other.
  EXPECT_EQ(other.Register("x", "a\" onmouseover=\"1").substr(0, 3), "200");
  // Mismatched passwords and empty fields are refused with a message.
  Visitor third(site_);
  // The GET gives this visitor a token for the form before it posts.
  third.Get("/site/club/User_Reg2.Aspx");
  const Response mismatch = third.Post("/site/club/User_Reg2.Aspx",
                                       "token=" + third.Token() + "&name=y&password=a&again=b");
  EXPECT_EQ(mismatch.result_int(), 400);
  EXPECT_NE(mismatch.body().find("两次输入的密码不一样"), std::string::npos);
}

TEST_F(WebSiteTest, FormsWithoutTheVisitorsTokenAreRefused) {
  Visitor browser(site_);
  browser.Get("/site/club/User_Reg2.Aspx");
  // A post with no token and one with a wrong token are both refused with 403.
  EXPECT_EQ(browser.Post("/site/club/User_Reg2.Aspx", "name=a&password=p&again=p").result_int(), 403);
  EXPECT_EQ(browser.Post("/site/club/User_Reg2.Aspx", "token=forged&name=a&password=p&again=p")
                .result_int(),
            403);
  // Another site's page posting with the visitor's cookies: the origin gives it away.
  Request request(http::verb::post, "/site/club/User_Reg2.Aspx", 11);
  // This request carries the visitor's real token in both cookie and body; only the foreign Origin
  // differs, so it alone must cause the 403.
  request.set(http::field::host, "127.0.0.1:8080");
  request.set(http::field::origin, "http://evil.test");
  request.set(http::field::cookie, "MervoToken=" + browser.Token());
  request.body() = "token=" + browser.Token() + "&name=a&password=p&again=p";
  EXPECT_EQ(site_.Respond(request).result_int(), 403);
  std::string error;
  // None of the refused posts created the user.
  EXPECT_FALSE(users_.Verify("a", PasswordDigest("p")));
}

TEST_F(WebSiteTest, ResultPagesTradeTheDigestForACookieAndShowTheItem) {
  std::string error;
  // The user name is markup on purpose, to check that it reaches the page escaped.
  ASSERT_TRUE(users_.SetUser("<script>alert(1)</script>", "pw", &error)) << error;
  const std::string digest = PasswordDigest("pw");
  const std::string url = Upload("<script>alert(1)</script>", "Music\\mp3", "ID3 music");
  Visitor browser(site_);
  const std::string page = "/site/club2/clientMusicUpload.Aspx";
  // The link holds user name, password digest and file address. The site answers 303 to a location
  // that holds neither digest nor name, and sets a session instead.
  const Response redirect = browser.Get(page + "?username=" + UrlEncode("<script>alert(1)</script>") +
                                        "&password=" + digest + "&fileurl=" + UrlEncode(url) + "&spic=");
  EXPECT_EQ(redirect.result_int(), 303);
  const std::string location(redirect[http::field::location]);
  EXPECT_EQ(location.find(digest), std::string::npos) << location;
  EXPECT_EQ(location.find("username"), std::string::npos) << location;
  EXPECT_TRUE(browser.LoggedIn());

  // The redirect target renders the mp3 as an audio element with the upload's address, and shows
  // the name only as escaped text.
  const Response shown = browser.Get(location);
  EXPECT_EQ(shown.result_int(), 200);
  EXPECT_EQ(shown[http::field::content_type], "text/html; charset=utf-8");
  EXPECT_NE(shown.body().find("<audio controls src=\"" + url + "\">"), std::string::npos);
  EXPECT_NE(shown.body().find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_EQ(shown.body().find("<script>"), std::string::npos);
  // The stored file is served byte for byte, with a type taken from its kind.
  const Response file = browser.Get(url);
  EXPECT_EQ(file.body(), "ID3 music");
  EXPECT_EQ(file[http::field::content_type], "audio/mpeg");
  // Only stored files are served: no way out of the data folder, and a folder or a name cut
  // short by a NUL is not found (reading a folder used to throw and end the server).
  for (const char* target : {"/files/../users.sqlite", "/files/Music", "/files/.", "/files/",
                             "/files/Music%2F", "/files/Music/x.mp3%00.txt", "/files/incoming"})
    EXPECT_EQ(browser.Get(target).result_int(), 404) << target;

  // A wrong digest is sent on without a session.
  Visitor stranger(site_);
  stranger.Get(page + "?username=x&password=00&fileurl=" + UrlEncode(url));
  EXPECT_FALSE(stranger.LoggedIn());
}

// Three uploads by bob. The video page request carries spic, which pairs the cover with the video,
// so the home page lists the cover as the video's picture.
TEST_F(WebSiteTest, TheHomePageListsUploadsWithTheVideosPicture) {
  std::string error;
  ASSERT_TRUE(users_.SetUser("bob", "pw", &error));
  const std::string song = Upload("bob", "Music\\mp3", "song");
  const std::string video = Upload("bob", "Video\\wmv", "video");
  const std::string cover = Upload("bob", "Video\\jpg", "cover");
  Visitor browser(site_);
  // The first request logs in with the digest and is redirected; the second, now with a session,
  // fetches the page itself.
  browser.Get("/site/club2/clientVideoUpload.Aspx?username=bob&password=" + PasswordDigest("pw") +
              "&fileurl=" + UrlEncode(video) + "&spic=" + UrlEncode(cover));
  const Response videoPage = browser.Get("/site/club2/clientVideoUpload.Aspx?fileurl=" +
                                         UrlEncode(video) + "&spic=" + UrlEncode(cover));
  EXPECT_NE(videoPage.body().find("<img src=\"" + cover + "\""), std::string::npos);
  EXPECT_NE(videoPage.body().find("<a href=\"" + video + "\" download>"), std::string::npos);
  const std::string home = browser.Get("/").body();
  EXPECT_NE(home.find("<audio controls src=\"" + song + "\">"), std::string::npos);
  EXPECT_NE(home.find("<img src=\"" + cover + "\" height=\"120\">"), std::string::npos);
  // Newest first: the video was uploaded after the song, so its address comes earlier in the page.
  EXPECT_LT(home.find(video), home.find(song)) << "newest first";
  EXPECT_NE(browser.Get("/site/Help.aspx").body().find("帮助"), std::string::npos);
}

// The finished uploads live in the database: a server started again over the same data lists
// them as before, the video still with its picture, and still knows each user's last address.
TEST_F(WebSiteTest, UploadsOutliveARestart) {
  std::string error;
  ASSERT_TRUE(users_.SetUser("bob", "pw", &error));
  const std::string song = Upload("bob", "Music\\mp3", "song");
  const std::string cover = Upload("bob", "Video\\jpg", "cover");
  // The cover is uploaded before the video here, so bob's last address is the video's.
  const std::string video = Upload("bob", "Video\\wmv", "video");
  // This visitor never logs in, yet its request with fileurl and spic is what pairs the cover with
  // the video, as the home page after the reopen shows.
  Visitor browser(site_);
  browser.Get("/site/club2/clientVideoUpload.Aspx?fileurl=" + UrlEncode(video) +
              "&spic=" + UrlEncode(cover));

  // Opens the same database files afresh, as a restarted server would, while the fixture's stores
  // stay open.
  SqliteStore reopened(temp_.File("users.sqlite"), temp_.File("forum.sqlite"));
  ASSERT_TRUE(reopened.Open(&error)) << error;
  UploadStore restarted(temp_.File("data"), reopened);
  ASSERT_TRUE(restarted.Prepare(&error)) << error;
  EXPECT_EQ(restarted.LastUrl("bob"), video);
  // A user with no uploads gets an empty address.
  EXPECT_EQ(restarted.LastUrl("ann"), "");
  UserStore users(reopened);
  WebSite site(users, restarted, reopened);
  Visitor later(site);
  const std::string home = later.Get("/").body();
  EXPECT_NE(home.find("<audio controls src=\"" + song + "\">"), std::string::npos) << home;
  EXPECT_NE(home.find("<img src=\"" + cover + "\" height=\"120\"><br><a href=\"" + video + "\""),
            std::string::npos)
      << home;
  EXPECT_EQ(later.Get(song).body(), "song");
  // Recent lists newest first: items[0] is the video and items[2] the song, with its user, the
  // folder from the remote name's first part, and an upload time within the last ten minutes.
  const auto items = restarted.Recent(10);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].url, video);
  EXPECT_EQ(items[2].url, song);
  EXPECT_EQ(items[2].user, "bob");
  EXPECT_EQ(items[2].folder, "Music");
  EXPECT_LT(std::chrono::system_clock::now() - items[2].time, std::chrono::minutes(10));
  // Another user's picture is never put with bob's video.
  ASSERT_TRUE(users_.SetUser("eve", "pw", &error));
  const std::string other = Upload("eve", "Pic\\jpg", "eve");
  // Pairing is refused for a picture uploaded by another user, and for an item that is not a
  // video.
  EXPECT_FALSE(restarted.SetVideoPicture(video, other));
  EXPECT_FALSE(restarted.SetVideoPicture(song, cover)) << "only videos have pictures";
}

TEST_F(WebSiteTest, TheHealthAddressTellsWhetherTheStoreAnswers) {
  Visitor monitor(site_);
  // With the store intact, the health address answers 200 with the body "ok".
  const Response healthy = monitor.Get("/health");
  EXPECT_EQ(healthy.result_int(), 200);
  EXPECT_EQ(healthy.body(), "ok\n");
  // The database overwritten under the running server, its write-ahead log and index too.
  for (const char* suffix : {"", "-wal", "-shm"})
    test::WriteFile(temp_.File("users.sqlite") + suffix, std::string(8192, 'x'));
  // After the files are overwritten, the next check answers 503 with a body starting "store: ".
  const Response broken = monitor.Get("/health");
  EXPECT_EQ(broken.result_int(), 503);
  EXPECT_EQ(broken.body().rfind("store: ", 0), 0u) << broken.body();
}

TEST_F(WebSiteTest, TheForumTakesPostsOnlyFromLoggedInUsers) {
  Visitor guest(site_);
  guest.Get("/site/forum");
  // The guest holds a token from its GET but has no session, so its post is forbidden.
  EXPECT_EQ(guest.Post("/site/forum", "token=" + guest.Token() + "&title=t&text=x").result_int(), 403);
  Visitor member(site_);
  member.Register("ann", "pw");
  // A logged-in post creates a topic and answers 303; its title is markup, to check the escaping
  // below.
  const Response posted =
      member.Post("/site/forum", "token=" + member.Token() + "&title=" + UrlEncode("<b>hi</b>") + "&text=first");
  ASSERT_EQ(posted.result_int(), 303);
  // The 303 location is the new topic's address, which also takes replies by POST.
  const std::string topic(posted[http::field::location]);
  EXPECT_EQ(member.Post(topic, "token=" + member.Token() + "&text=" + UrlEncode("re & more")).result_int(), 303);
  // A guest can read the topic, and both the title and the reply appear escaped.
  const std::string page = guest.Get(topic).body();
  EXPECT_NE(page.find("&lt;b&gt;hi&lt;/b&gt;"), std::string::npos);
  EXPECT_NE(page.find("re &amp; more"), std::string::npos);
  EXPECT_NE(guest.Get("/site/forum").body().find("&lt;b&gt;hi&lt;/b&gt;"), std::string::npos);
}

// The site as a person uses it, in headless Chromium: registering with a name that is markup,
// logging in from the client with it and uploading, then logging in on the web in another
// browser, where the home page and the upload's result page show the item and the name as text.
TEST(WebSiteInBrowser, RegisterLogInAndSeeTheUpload) {
  test::HeadlessChromium newcomer;
  // Skips instead of failing when the first browser cannot start; the second browser is then
  // required to work.
  if (!newcomer.Problem().empty()) GTEST_SKIP() << newcomer.Problem();
  test::LoopbackServer server(1);
  ASSERT_TRUE(server.Started());
  const std::string site = "http://127.0.0.1:" + std::to_string(server.Server().HttpPort());
  const std::string user = "<b>x</b><script>1</script>";
  // The name is put into scripts between single quotes, which works because it contains none.
  const std::string userScript = "'" + user + "'";
  const std::string textOfUser = "document.querySelector('.user').textContent";

  ASSERT_TRUE(newcomer.Open(site + "/site/club/User_Reg2.Aspx"));
  ASSERT_TRUE(newcomer.RunAndWaitForPage(
      "const form = document.forms[0]; form.elements['name'].value = " + userScript +
      "; form.elements['password'].value = 'pw 1'; form.elements['again'].value = 'pw 1';"
      " form.submit();"));
  EXPECT_EQ(newcomer.Evaluate("document.title"), "注册成功 - Mervo");
  EXPECT_EQ(newcomer.Evaluate(textOfUser), user);
  // No script element in the page means the name's script tag was shown as text, not parsed.
  EXPECT_EQ(newcomer.Evaluate("document.scripts.length"), "0");

  // Over the server's client port: a login, then an upload of one four-byte block, then a query
  // for its address, each through a new CSvrRequest.
  CSvrRequest login(NetSettings{}, "127.0.0.1", "", server.Port());
  ASSERT_TRUE(login.Login(user, "pw 1", "127.0.0.1"));
  ASSERT_TRUE(CSvrRequest(NetSettings{}, "127.0.0.1", user, server.Port()).StartUpload("Pic\\png", 1));
  BlockRecord block;
  block.length = 4;
  block.remoteName = "Pic\\png";
  ASSERT_TRUE(CSvrRequest(NetSettings{}, "127.0.0.1", user, server.Port()).SendBlock(block));
  CSvrRequest query(NetSettings{}, "127.0.0.1", user, server.Port());
  ASSERT_TRUE(query.QueryUploadUrl());
  // Selector for an img whose src is the uploaded address.
  const std::string picture = "document.querySelector('img[src=\"" + query.ReplyText() + "\"]')";

  // A second browser has its own profile, so it carries no session from the first.
  test::HeadlessChromium member;
  ASSERT_EQ(member.Problem(), "");
  ASSERT_TRUE(member.Open(site + "/site/club2/Login.aspx"));
  ASSERT_TRUE(member.RunAndWaitForPage(
      "const form = document.forms[0]; form.elements['name'].value = " + userScript +
      "; form.elements['password'].value = 'pw 1'; form.submit();"));
  // After the web login the site sends the browser to /site/, whose nav shows the name and whose
  // list includes the picture.
  EXPECT_EQ(member.Evaluate("location.pathname"), "/site/");
  EXPECT_EQ(member.Evaluate("document.querySelector('nav span').textContent"), user);
  EXPECT_EQ(member.Evaluate(picture + " !== null"), "true");
  EXPECT_EQ(member.Evaluate(textOfUser), user);

  // Opens the client's result link with the login's digest. The redirect must leave no password in
  // the address, and the result page shows the picture and the name as text.
  ASSERT_TRUE(member.Open(site + "/site/club2/clientPhotoUpload.Aspx?username=" + UrlEncode(user) +
                          "&password=" + login.Digest() + "&fileurl=" + UrlEncode(query.ReplyText())));
  EXPECT_EQ(member.Evaluate("location.search.includes('password')"), "false");
  EXPECT_EQ(member.Evaluate("document.title"), "发布成功 - Mervo");
  EXPECT_EQ(member.Evaluate(picture + " !== null"), "true");
  EXPECT_EQ(member.Evaluate(textOfUser), user);
  EXPECT_EQ(member.Evaluate("document.scripts.length"), "0");
}

}  // namespace
}  // namespace mervo::site

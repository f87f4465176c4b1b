/*
 * Tests the publish strip, which uploads a chosen file to the server and then asks for a result
 * page to be shown. The fixture builds the strip over a page backed by a live test server. It
 * records every URL the strip asks to show and counts login requests, which it always refuses.
 * Tests drive the strip through its controls by id and answer open-file and yes/no prompts through
 * scripted prompts. They pump the event loop until the upload reaches its result page. LogIn must
 * run before any upload meant to reach the server, and Notice plays the server's part by sending
 * notification datagrams to the session's endpoint.
 */
#include "PageOnServer.h"
#include "net/Message.h"
#include "net/SocketIo.h"
#include "pages/publish/CToolToSvr.h"
#include "pages/publish/SiteQuery.h"
#include "support/EventLoop.h"
#include "ui/ControlId.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>
#include <QUrlQuery>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace mervo {
namespace {

using test::PumpUntil;
using Strip = CToolToSvr;

// Values are percent-encoded with a space as %20 rather than +, and &, =, # and : are escaped so
// they cannot split or end the query; parameters keep the order of the list given.
TEST(SiteQueryTest, ValuesArePercentEncoded) {
  EXPECT_EQ(WithQuery("http://h/p", {{"username", "a b&c=d#e"}, {"time", "2026-01-02 03:04:05"}}),
            "http://h/p?username=a%20b%26c%3Dd%23e&time=2026-01-02%2003%3A04%3A05");
  // ResultPageUrl writes username, password, fileurl and spic in that order. Non-ASCII names go
  // out as their UTF-8 bytes, each as %XX, and slashes and colons in the file URL are escaped. An
  // empty picture still yields a spic parameter with an empty value.
  EXPECT_EQ(ResultPageUrl("http://h/r", "张三", "AB", "http://h/u/1.mp3", ""),
            "http://h/r?username=%E5%BC%A0%E4%B8%89&password=AB"
            "&fileurl=http%3A%2F%2Fh%2Fu%2F1.mp3&spic=");
}

class PublishStripTest : public ::testing::Test {
 protected:
  // The upload page paths go into the settings before the strip is made; the result URLs asserted
  // later begin with these paths.
  PublishStripTest() {
    page_.settings.site.musicUploadPage = "/site/club2/clientMusicUpload.Aspx";
    page_.settings.site.videoUploadPage = "/site/club2/clientVideoUpload.Aspx";
    page_.settings.site.photoUploadPage = "/site/club2/clientPhotoUpload.Aspx";
    // The first callback collects every URL the strip wants shown, so tests can assert exactly one
    // result page. The second counts login requests and returns false, so a request to log in
    // never succeeds.
    strip_ = std::make_unique<Strip>(
        nullptr, *page_.context, [this](const std::string& url) { shown_.push_back(url); },
        [this] {
          ++loginsAsked_;
          return false;
        });
    // Qt's isVisible reports true only once the top widget has been shown, so the picture-row
    // checks depend on this.
    strip_->show();
  }
  // Resetting here drops the strip while page_ and everything it owns are still alive.
  ~PublishStripTest() override { strip_.reset(); }

  // Asks the test server for a login digest as bob, stores it in the session and starts the
  // session receiver. A failing ASSERT returns only from this helper, so the calling test goes on.
  void LogIn() {
    StopToken stop;
    const auto digest = page_.session->RequestLogin("bob", "secret", "127.0.0.1", stop);
    ASSERT_TRUE(digest);
    page_.session->Login().SetLogin("bob", *digest);
    ASSERT_TRUE(page_.session->StartReceiver());
  }
  // Fills the file from a Mersenne Twister seeded by the size, so equal sizes give equal bytes on
  // every run; returns the file's full path.
  std::string MakeFile(const std::string& name, size_t size) {
    std::string bytes(size, '\0');
    std::mt19937 random(static_cast<unsigned>(size));
    for (char& c : bytes) c = static_cast<char>(random());
    test::WriteFile(page_.temp.File(name), bytes);
    return page_.temp.File(name);
  }
  // Queues the path as the answer to the next open-file dialog, then clicks the button that opens
  // it.
  void Choose(int button, const std::string& path) {
    page_.prompts.AnswerFiles({path});
    Click(button);
  }
  // Click, Label and Category find a control by id under the strip and cast it to the widget type
  // the test expects.
  void Click(int id) { qobject_cast<QAbstractButton*>(FindControl(strip_.get(), id))->click(); }
  QString Label(int id) { return qobject_cast<QLabel*>(FindControl(strip_.get(), id))->text(); }
  QComboBox* Category() { return qobject_cast<QComboBox*>(FindControl(strip_.get(), Strip::kCategoryId)); }
  // Parses a shown URL's query so parameters can be read by name; values read with FullyDecoded
  // come back percent-decoded.
  static QUrlQuery QueryOf(const std::string& url) {
    return QUrlQuery(QUrl(QString::fromStdString(url)));
  }
  // The stored file the site address names.
  std::string Stored(const std::string& url) {
    // Maps a file URL from the result page back to the file the test server stored, so contents
    // can be compared byte for byte with the source.
    return test::ReadFile(page_.server->Server().Uploads().PathOfUrl(url));
  }
  // Sends a notice to the session's endpoint as the server would.
  void Notice(uint16_t command, uint32_t value) {
    // Builds a header-only datagram marked as a notification, with the given command and value,
    // and sends it once over a fresh UDP socket to the session's loopback endpoint. Delivery is
    // not awaited, so callers pump the event loop until the effect shows.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    uint8_t datagram[kHeaderBytes] = {};
    MessageHeader header;
    header.kind = kKindNotification;
    header.command = command;
    header.value = value;
    WriteHeader(datagram, header);
    const sockaddr_in to = MakeAddress(inet_addr("127.0.0.1"), page_.session->EndpointPort());
    ::sendto(fd, datagram, sizeof datagram, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ::close(fd);
  }

  // Owns the test server, settings, session, scripted prompts and temporary directory that the
  // strip works against.
  test::PageOnServer page_;
  std::unique_ptr<Strip> strip_;
  // Every URL the strip asked to show, in order.
  std::vector<std::string> shown_;
  // How many times the strip asked for a login.
  int loginsAsked_ = 0;
};

TEST_F(PublishStripTest, StartsIdleOnMusicAndTheCategoryChoosesFilterAndPictureRow) {
  // Three categories, starting on the first. The later setCurrentIndex calls and the filter order
  // show them as music, video and picture, and the picture row is hidden for music.
  EXPECT_EQ(Category()->count(), 3);
  EXPECT_EQ(Category()->currentIndex(), 0);
  EXPECT_EQ(Label(Strip::kStatusId), QString::fromUtf8("未上传"));
  EXPECT_EQ(Label(Strip::kProgressId), "000");
  EXPECT_FALSE(FindControl(strip_.get(), Strip::kPictureId)->isVisible());
  // The buttons are drawn from the skin: a button whose images loaded drops its caption.
  for (int id : {Strip::kChooseFileId, Strip::kChoosePictureId, Strip::kUploadId, Strip::kCancelId})
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(FindControl(strip_.get(), id))->text().isEmpty()) << id;
  // Upload with no file chosen only raises kNoFile; nothing starts.
  Click(Strip::kUploadId);
  EXPECT_EQ(page_.prompts.Messages(), (std::vector<std::string>{Strip::kNoFile}));

  // Each choose click here opens an open-file dialog with no queued answer; the filter passed to
  // each is gathered at the end.
  Click(Strip::kChooseFileId);
  Category()->setCurrentIndex(Strip::kVideo);
  EXPECT_TRUE(FindControl(strip_.get(), Strip::kPictureId)->isVisible());
  Click(Strip::kChooseFileId);
  // The picture button, reached only while video is chosen, asks with its own filter.
  Click(Strip::kChoosePictureId);
  Category()->setCurrentIndex(Strip::kPicture);
  EXPECT_FALSE(FindControl(strip_.get(), Strip::kPictureId)->isVisible());
  Click(Strip::kChooseFileId);
  std::vector<std::string> filters;
  // Only open-file prompts are kept, so the message from the first Upload stays out of the list;
  // four dialogs give four filters in the order they opened.
  for (const auto& q : page_.prompts.Asked())
    if (q.kind == test::ScriptedPrompts::Kind::kOpenFiles) filters.push_back(q.text);
  EXPECT_EQ(filters, (std::vector<std::string>{Strip::kMusicFilter, Strip::kVideoFilter,
                                               Strip::kVideoPictureFilter, Strip::kPictureFilter}));
}

TEST_F(PublishStripTest, AMusicUploadEndsInItsResultPage) {
  LogIn();
  // 5 × 1024 + 17 = 5137 bytes, so the stored copy must match to the last odd byte.
  const std::string path = MakeFile("take.mp3", 5 * 1024 + 17);
  Choose(Strip::kChooseFileId, path);
  EXPECT_EQ(qobject_cast<QLineEdit*>(FindControl(strip_.get(), Strip::kFileId))->text().toStdString(), path);
  Click(Strip::kUploadId);
  // Upload starts at once and the category box is locked while it runs, so the kind of upload
  // cannot change midway.
  EXPECT_TRUE(strip_->InProgress());
  EXPECT_FALSE(Category()->isEnabled());
  Click(Strip::kUploadId);  // pressing again while it runs does nothing
  // Exactly one URL must appear, so the second click did not start a second upload.
  ASSERT_TRUE(PumpUntil([&] { return !shown_.empty(); }));
  ASSERT_EQ(shown_.size(), 1u);
  const std::string& url = shown_[0];
  // rfind from position 0 matches only at the start, checking the music page path and that
  // username and password come first.
  EXPECT_EQ(url.rfind("http://127.0.0.1:1/site/club2/clientMusicUpload.Aspx?username=bob&password=", 0), 0u) << url;
  const QUrlQuery query = QueryOf(url);
  // The password parameter is the digest the session stored at login.
  EXPECT_EQ(query.queryItemValue("password").toStdString(), page_.session->Login().Get().digest);
  // fileurl names the server's copy, which must equal the local file; music sends no picture, so
  // spic is empty.
  const std::string fileUrl = query.queryItemValue("fileurl", QUrl::FullyDecoded).toStdString();
  EXPECT_EQ(Stored(fileUrl), test::ReadFile(path));
  EXPECT_TRUE(query.queryItemValue("spic").isEmpty());
  // Progress ends at 100 and the controls unlock, and no message was raised at any point.
  EXPECT_EQ(Label(Strip::kProgressId), "100");
  EXPECT_EQ(Label(Strip::kStatusId), QString::fromUtf8("上传完"));
  EXPECT_TRUE(Category()->isEnabled());
  EXPECT_FALSE(strip_->InProgress());
  EXPECT_TRUE(page_.prompts.Messages().empty());
}

TEST_F(PublishStripTest, AVideoGoesUpWithItsPictureAndOneResultPageCarriesBoth) {
  LogIn();
  // Choosing video before the file makes the upload need a cover picture as well.
  Category()->setCurrentIndex(Strip::kVideo);
  const std::string video = MakeFile("clip.wmv", 3000);
  const std::string picture = MakeFile("cover.jpg", 1500);
  Choose(Strip::kChooseFileId, video);
  // Without the picture the upload is refused with kNoPicture and does not start.
  Click(Strip::kUploadId);
  EXPECT_EQ(page_.prompts.Messages(), (std::vector<std::string>{Strip::kNoPicture}));
  EXPECT_FALSE(strip_->InProgress());
  Choose(Strip::kChoosePictureId, picture);
  Click(Strip::kUploadId);
  // Both files go up before a single result page is shown, carrying one URL for the video and one
  // for the picture.
  ASSERT_TRUE(PumpUntil([&] { return !shown_.empty(); }));
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].find("http://127.0.0.1:1/site/club2/clientVideoUpload.Aspx?"), 0u);
  const QUrlQuery query = QueryOf(shown_[0]);
  const std::string fileUrl = query.queryItemValue("fileurl", QUrl::FullyDecoded).toStdString();
  const std::string pictureUrl = query.queryItemValue("spic", QUrl::FullyDecoded).toStdString();
  EXPECT_EQ(Stored(fileUrl), test::ReadFile(video));
  EXPECT_EQ(Stored(pictureUrl), test::ReadFile(picture));
  // The stored video lies under a Video/ path, and the picture keeps its .jpg extension.
  EXPECT_NE(fileUrl.find("Video/"), std::string::npos);
  EXPECT_NE(pictureUrl.find(".jpg"), std::string::npos);
}

TEST_F(PublishStripTest, NotLoggedInAsksAndSendsNothingWithoutALogin) {
  Choose(Strip::kChooseFileId, MakeFile("take.mp3", 100));
  // There is no LogIn here. The first Upload is answered No to the login question and the second
  // Yes. Only the Yes calls the login callback, which returns false, so no upload starts and no
  // sender is made.
  page_.prompts.AnswerYesNo(false);
  Click(Strip::kUploadId);
  page_.prompts.AnswerYesNo(true);
  Click(Strip::kUploadId);
  EXPECT_EQ(loginsAsked_, 1);
  EXPECT_FALSE(strip_->InProgress());
  EXPECT_FALSE(strip_->Sender().Exists());
  // The three prompts are the open-file dialog from Choose, then one login question per Upload;
  // index 1 is the first of these.
  ASSERT_EQ(page_.prompts.Asked().size(), 3u);
  EXPECT_EQ(page_.prompts.Asked()[1].text, Strip::kAskLogin);
}

TEST_F(PublishStripTest, AMissingOrOversizedFileIsRefusedAndTheLimitItselfIsTaken) {
  LogIn();
  const std::string path = MakeFile("gone.mp3", 10);
  Choose(Strip::kChooseFileId, path);
  // The strip still holds the path after the file is deleted, so Upload must find it missing.
  std::filesystem::remove(path);
  Click(Strip::kUploadId);
  // The file not reappearing shows that the missing-file path never opened it for writing.
  EXPECT_FALSE(std::filesystem::exists(path));  // no empty file made in its place
  // resize_file grows the empty file to one byte over the limit without the test writing its
  // bytes; such a file is refused before any sending.
  std::filesystem::resize_file(MakeFile("big.mp3", 0), kUploadLimitBytes + 1);
  Choose(Strip::kChooseFileId, page_.temp.File("big.mp3"));
  Click(Strip::kUploadId);
  // The two refusals appear in order, and neither started an upload.
  EXPECT_EQ(page_.prompts.Messages(),
            (std::vector<std::string>{Strip::kFileMissing, Strip::kTooLarge}));
  EXPECT_FALSE(strip_->InProgress());

  // Exactly 100 MiB is announced; Cancel then stops the sender and clears the strip.
  std::filesystem::resize_file(page_.temp.File("big.mp3"), kUploadLimitBytes);
  // At exactly kUploadLimitBytes the file is accepted, so the limit is inclusive.
  Click(Strip::kUploadId);
  EXPECT_TRUE(strip_->InProgress());
  EXPECT_EQ(Label(Strip::kStatusId), QString::fromUtf8("上传中"));
  // Cancel also empties the file field, so the next Upload reports kNoFile.
  Click(Strip::kCancelId);
  EXPECT_FALSE(strip_->Sender().Exists());
  EXPECT_FALSE(strip_->InProgress());
  EXPECT_EQ(Label(Strip::kStatusId), QString::fromUtf8("未上传"));
  EXPECT_EQ(Label(Strip::kProgressId), "000");
  EXPECT_TRUE(qobject_cast<QLineEdit*>(FindControl(strip_.get(), Strip::kFileId))->text().isEmpty());
  EXPECT_TRUE(Category()->isEnabled());
  Click(Strip::kUploadId);
  EXPECT_EQ(page_.prompts.Messages().back(), Strip::kNoFile);
}

TEST_F(PublishStripTest, ServerNoticesReachTheStripOnTheWindowThread) {
  LogIn();
  // A network error while idle.
  Notice(10060, kUploadFailed);
  // The notice is handled off the window thread and the label changes only once the event loop
  // runs, so the test pumps until it does; progress stays at 000.
  ASSERT_TRUE(PumpUntil([&] { return Label(Strip::kStatusId) == QString::fromUtf8("网错误"); }));
  EXPECT_EQ(Label(Strip::kProgressId), "000");

  // During an upload, "not logged in" empties the state, shows its message and stops the
  // block sends; value 2 changes nothing.
  std::filesystem::resize_file(MakeFile("big.mp3", 0), 4 * 1024 * 1024);
  Choose(Strip::kChooseFileId, page_.temp.File("big.mp3"));
  Click(Strip::kUploadId);
  // Sending must be true before the notices, otherwise they would exercise the idle path.
  ASSERT_TRUE(strip_->Sender().Sending());
  // The value-2 notice goes first, and only one message follows, so it was ignored.
  Notice(10012, 2);
  Notice(10012, 0);
  ASSERT_TRUE(PumpUntil([&] { return !page_.prompts.Messages().empty(); }));
  EXPECT_EQ(page_.prompts.Messages(), (std::vector<std::string>{SessionNoticeRelay::kNotLoggedInMessage}));
  // The session's login is cleared as well as the message being shown.
  EXPECT_FALSE(page_.session->Login().Get().LoggedIn());
  // A block already on the wire when the notice came may still arrive; none is sent after it.
  const uint32_t sent = strip_->Sender().NextBlock();
  PumpUntil([] { return false; }, 300);
  EXPECT_LE(strip_->Sender().NextBlock(), sent + 1);
  EXPECT_LT(sent, 4096u);
}

}  // namespace
}  // namespace mervo

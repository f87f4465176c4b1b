/*
 * Lets the user pick a category and a file, plus a cover picture for videos, and upload them to
 * the server. OnUpload checks the choice and the login; StartUpload then checks the local file,
 * has the server accept the upload through CSvrRequest, and starts sender_, whose progress is
 * posted back to the window thread. The session's upload notice arrives in UploadFinished. It
 * fetches the stored file's address, chains the picture upload for a video, and opens the result
 * page through showPage_ once every address the category needs is known. inProgress_ stops a
 * second upload from starting while one runs.
 */
#include "pages/publish/CToolToSvr.h"

#include "core/ClientSettings.h"
#include "core/Prompts.h"
#include "net/CSvrRequest.h"
#include "net/session/ClientSession.h"
#include "pages/PageContext.h"
#include "pages/SessionNoticeRelay.h"
#include "pages/publish/SiteQuery.h"
#include "skin/SkinControls.h"
#include "skin/SkinTable.h"
#include "ui/ControlId.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <sys/stat.h>

#include <filesystem>

namespace mervo {
namespace {

constexpr SkinControlSpec kButtons[] = {
    {CToolToSvr::kChooseFileId, SkinControlKind::kButton, "浏览...", "ToSvrFileBrwBtn",
     "srToSvrFileBrwBtn"},
    {CToolToSvr::kChoosePictureId, SkinControlKind::kButton, "浏览...", "ToSvrVPicBrwBtn",
     "srToSvrVPicBrwBtn"},
    {CToolToSvr::kUploadId, SkinControlKind::kButton, "上传", "ToSvrMyUpBtn", "srToSvrMyUpBtn"},
    {CToolToSvr::kCancelId, SkinControlKind::kButton, "取消", "ToSvrQuitBtn", "srToSvrQuitBtn"},
};

// Remote folders indexed by the category combo, in the same order as the items the constructor
// adds.
constexpr const char* kFolders[] = {"Music", "Video", "Pic"};

// Returns the extension without its dot: "a/b.mp3" gives "mp3", and a path without an extension
// gives an empty string.
std::string ExtensionOf(const std::string& path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  return extension.empty() ? extension : extension.substr(1);
}

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

CToolToSvr::CToolToSvr(QWidget* parent, const PageContext& context,
                       std::function<void(const std::string&)> showPage,
                       std::function<bool()> logIn)
    : CSkinnedWindow(parent, kDialogId, context.skin.Image("ToSvr")),
      context_(context),
      showPage_(std::move(showPage)),
      logIn_(std::move(logIn)),
      category_(new QComboBox(this)),
      file_(new QLineEdit(this)),
      picture_(new QLineEdit(this)),
      pictureLabel_(new QLabel(Text("上传视频图片："), this)),
      progress_(new QLabel(Text("000"), this)),
      status_(new QLabel(Text(kNotUploaded), this)),
      sender_(context.session) {
  const SkinTable& skin = context.skin;
  SetControlId(category_, kCategoryId);
  category_->addItems({Text("音乐"), Text("视频"), Text("图片")});
  category_->setGeometry(ToQRect(skin.Rect("srSvrPathCmd")));
  // Both path fields are read-only; only the browse handlers and ForgetFiles change them.
  for (auto [edit, id, key] : {std::tuple{file_, kFileId, "srFilePathEt"},
                               std::tuple{picture_, kPictureId, "srWedioPicPathEt"}}) {
    SetControlId(edit, id);
    edit->setReadOnly(true);
    edit->setGeometry(ToQRect(skin.Rect(key)));
  }
  MakeSkinControls(this, skin, kButtons);
  PlaceSkinControls(this, skin, kButtons);

  // The progress row: the number at its skin rectangle, then the unit and the status.
  const QRect number = ToQRect(skin.Rect("srViewNumXSt"));
  SetControlId(progress_, kProgressId);
  progress_->setGeometry(number);
  auto* percent = new QLabel("%", this);
  SetControlId(percent, kPercentId);
  // The percent sign sits one pixel right of the number and is 14 px wide; the status follows 4 px
  // further on and is 52 px wide.
  percent->setGeometry(number.right() + 1, number.y(), 14, number.height());
  SetControlId(status_, kStatusId);
  status_->setGeometry(percent->geometry().right() + 4, number.y(), 52, number.height());
  SetControlId(pictureLabel_, kPictureLabelId);
  const QRect pictureField = picture_->geometry();
  // Placed 88 px left of the picture field and 84 px wide, which leaves a 4 px gap.
  pictureLabel_->setGeometry(pictureField.x() - 88, pictureField.y(), 84, pictureField.height());
  pictureLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  for (QLabel* label : {progress_, percent, status_})
    label->setStyleSheet("color: #e8e8e8; background: transparent;");
  // The picture row's label covers the strip's own caption there, in the strip's colour.
  const QColor strip = Background().isNull()
                           ? QColor(Qt::transparent)
                           : Background().pixelColor(pictureLabel_->geometry().topLeft() +
                                                     QPoint(2, 2));
  pictureLabel_->setStyleSheet(QString("color: #e8e8e8; background: %1;").arg(strip.name()));

  // The picture row starts hidden; OnCategoryChanged shows it only for the video category.
  for (QWidget* row : {static_cast<QWidget*>(pictureLabel_), static_cast<QWidget*>(picture_),
                       FindControl(this, kChoosePictureId)})
    row->hide();

  connect(category_, &QComboBox::currentIndexChanged, this, &CToolToSvr::OnCategoryChanged);
  const auto onClick = [this](int id, void (CToolToSvr::*handler)()) {
    connect(static_cast<QAbstractButton*>(FindControl(this, id)), &QAbstractButton::clicked, this,
            handler);
  };
  onClick(kChooseFileId, &CToolToSvr::OnChooseFile);
  onClick(kChoosePictureId, &CToolToSvr::OnChoosePicture);
  onClick(kUploadId, &CToolToSvr::OnUpload);
  onClick(kCancelId, &CToolToSvr::OnCancel);
  // Session upload notices reach UploadFinished; the destructor clears this handler before
  // anything else.
  context.sessionNotices.SetUploadHandler([this](uint32_t value) { UploadFinished(value); });
}

CToolToSvr::~CToolToSvr() {
  context_.sessionNotices.SetUploadHandler({});
  // Joined before the strip goes, so no progress is posted to a strip that is gone.
  sender_.Stop();
}

void CToolToSvr::paintEvent(QPaintEvent* event) {
  PlaceSkinControls(this, context_.skin, kButtons);
  CSkinnedWindow::paintEvent(event);
}

void CToolToSvr::SetStatus(const char* status) { status_->setText(Text(status)); }
void CToolToSvr::SetProgress(const QString& text) { progress_->setText(text); }

void CToolToSvr::EnableChoices(bool enabled) {
  category_->setEnabled(enabled);
  FindControl(this, kChooseFileId)->setEnabled(enabled);
  FindControl(this, kChoosePictureId)->setEnabled(enabled);
}

void CToolToSvr::ForgetFiles() {
  picture_->clear();
  file_->clear();
  pictureExtension_.clear();
  pendingPictureName_.clear();
  fileExtension_.clear();
  uploadPath_.clear();
  uploadName_.clear();
}

void CToolToSvr::OnCategoryChanged(int index) {
  const bool video = index == kVideo;
  if (index == kMusic) filter_ = kMusicFilter;
  if (index == kVideo) filter_ = kVideoFilter;
  if (index == kPicture) filter_ = kPictureFilter;
  // An index outside the three categories leaves the filter and the picture row unchanged, but
  // everything below still resets.
  if (index >= kMusic && index <= kPicture)
    for (QWidget* row : {static_cast<QWidget*>(pictureLabel_), static_cast<QWidget*>(picture_),
                         FindControl(this, kChoosePictureId)})
      row->setVisible(video);
  SetProgress("000");
  SetStatus(kNotUploaded);
  ForgetFiles();
  // Changing the category stops any running transfer.
  StopSender();
  update();
}

void CToolToSvr::OnChooseFile() {
  SetStatus(kNotUploaded);
  uploadPath_.clear();
  uploadName_.clear();
  // Only the first chosen file is used. A cancelled dialog clears uploadPath_ but leaves the field
  // and fileExtension_ as they were.
  const auto files = context_.prompts.OpenFiles(filter_, context_.settings.programDir, false);
  if (!files.empty()) {
    fileExtension_ = ExtensionOf(files.front());
    uploadPath_ = files.front();
    file_->setText(QString::fromStdString(files.front()));
  }
  update();
}

void CToolToSvr::OnChoosePicture() {
  SetStatus(kNotUploaded);
  pendingPictureName_.clear();
  const auto files =
      context_.prompts.OpenFiles(kVideoPictureFilter, context_.settings.programDir, false);
  if (files.empty()) return;
  pictureExtension_ = ExtensionOf(files.front());
  picture_->setText(QString::fromStdString(files.front()));
}

void CToolToSvr::OnUpload() {
  // fileExtension_ marks a chosen file, so a file without an extension cannot be uploaded.
  if (fileExtension_.empty()) {
    context_.prompts.ShowMessage(kNoFile);
    return;
  }
  // When not logged in, the user is asked first; logIn_ runs only on yes, and the login is checked
  // again afterwards.
  if (!context_.session.Login().Get().LoggedIn()) {
    if (!context_.prompts.AskYesNo(kAskLogin)) return;
    if (logIn_) logIn_();
  }
  pendingPictureName_.clear();
  if (!context_.session.Login().Get().LoggedIn()) return;
  const int index = category_->currentIndex();
  if (index == kVideo) {
    if (pictureExtension_.empty()) {
      context_.prompts.ShowMessage(kNoPicture);
      return;
    }
    // Remembers the picture's remote name; UploadFinished starts the picture upload once the main
    // file is done.
    pendingPictureName_ = "Video\\" + pictureExtension_;
  }
  // Example: a video with extension mp4 is sent as "Video\mp4".
  const std::string folder = index >= kMusic && index <= kPicture ? kFolders[index] : "";
  if (!inProgress_) StartUpload(folder + "\\" + fileExtension_, Which::kChosenFile);
}

void CToolToSvr::StartUpload(const std::string& remoteName, Which which) {
  if (remoteName.empty() || inProgress_) return;
  // The local path is read from the matching field, so the picture upload takes picture_'s text.
  uploadPath_ = (which == Which::kChosenFile ? file_ : picture_)->text().toStdString();
  uploadName_ = remoteName;
  inProgress_ = true;
  sender_.Stop();

  // A file that went away since it was chosen is an error, never an empty upload.
  struct stat info {};
  // stat fails for a missing path, and S_ISREG rejects folders and devices.
  if (::stat(uploadPath_.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    context_.prompts.ShowMessage(kFileMissing);
    inProgress_ = false;
    return;
  }
  const auto size = static_cast<uint64_t>(info.st_size);
  // The size limit is checked locally, before the server is asked.
  if (size > kUploadLimitBytes) {
    context_.prompts.ShowMessage(kTooLarge);
    inProgress_ = false;
    return;
  }
  const UploadBlocks blocks = PlanBlocks(size);
  ClientSession& session = context_.session;
  const auto login = session.Login().Get();
  // The server is told the remote name and the block count first; a refusal leaves the page idle
  // without a message.
  const bool accepted = CSvrRequest(session.RequestSettings(), login.serverAddress,
                                    login.userName, session.RequestPort())
                            .StartUpload(remoteName, blocks.count);
  SetStatus(kNotUploaded);
  if (!accepted) {
    inProgress_ = false;
    return;
  }
  const bool started =
      sender_.Start({uploadPath_, remoteName, blocks}, [this](int percent) {
        QMetaObject::invokeMethod(
            this, [this, percent] { SetProgress(QString::number(percent)); },
            Qt::QueuedConnection);
      });
  if (!started) {
    inProgress_ = false;
    return;
  }
  SetStatus(kUploading);
  // The choices stay disabled until the upload finishes, fails or is cancelled.
  EnableChoices(false);
}

void CToolToSvr::StopSender() {
  // Does nothing unless a sender exists, so repeated calls change nothing.
  if (!sender_.Exists()) return;
  sender_.Stop();
  SetStatus(kUploaded);
  inProgress_ = false;
}

void CToolToSvr::OnCancel() {
  StopSender();
  ClientSession& session = context_.session;
  const auto login = session.Login().Get();
  // If the server does not confirm the cancel, the fields, addresses and choices stay as they
  // were.
  if (!CSvrRequest(session.RequestSettings(), login.serverAddress, login.userName,
                   session.RequestPort())
           .CancelUpload())
    return;
  SetProgress("000");
  SetStatus(kNotUploaded);
  ForgetFiles();
  mainUrl_.clear();
  pictureUrl_.clear();
  inProgress_ = false;
  EnableChoices(true);
}

void CToolToSvr::UploadFinished(uint32_t value) {
  if (value == kUploadFailed) {
    StopSender();
    EnableChoices(true);
    SetProgress("000");
    SetStatus(kNetworkError);
    return;
  }
  // Values other than failure and completion are ignored.
  if (value != kUploadComplete) return;

  ClientSession& session = context_.session;
  const auto login = session.Login().Get();
  CSvrRequest query(session.RequestSettings(), login.serverAddress, login.userName,
                    session.RequestPort());
  query.QueryUploadUrl();
  (mainUrl_.empty() ? mainUrl_ : pictureUrl_) = query.ReplyText();
  StopSender();
  EnableChoices(true);
  // A non-empty pendingPictureName_ means the main file has just finished. It is cleared straight
  // after, so the picture's own completion does not start it again.
  if (category_->currentIndex() == kVideo && !pendingPictureName_.empty()) {
    pendingPictureName_ = "Video\\" + pictureExtension_;
    StartUpload(pendingPictureName_, Which::kPicture);
    pendingPictureName_.clear();
  }
  SetProgress("100");

  const SiteAddresses& site = context_.settings.site;
  const QString kind = category_->currentText();
  // The result page opens once each address the category needs is known: one for music and
  // pictures, both for a video. Each address is cleared after use.
  if (kind == Text("音乐") && !mainUrl_.empty()) {
    OpenResultPage(site.musicUploadPage, mainUrl_, "");
    mainUrl_.clear();
  } else if (kind == Text("视频") && !pictureUrl_.empty() && !mainUrl_.empty()) {
    OpenResultPage(site.videoUploadPage, mainUrl_, pictureUrl_);
    mainUrl_.clear();
    pictureUrl_.clear();
  } else if (kind == Text("图片") && !mainUrl_.empty()) {
    OpenResultPage(site.photoUploadPage, mainUrl_, "");
    mainUrl_.clear();
  }
}

void CToolToSvr::OpenResultPage(const std::string& page, const std::string& fileUrl,
                                const std::string& pictureUrl) {
  const SiteAddresses& site = context_.settings.site;
  const auto login = context_.session.Login().Get();
  // With no showPage_ callback, nothing opens.
  if (showPage_)
    showPage_(ResultPageUrl(site.Url(page), login.userName, login.digest, fileUrl, pictureUrl));
}

}  // namespace mervo

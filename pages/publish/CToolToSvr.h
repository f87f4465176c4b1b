#pragma once

#include "net/session/UploadSender.h"
#include "skin/CSkinnedWindow.h"

#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;

namespace mervo {

struct PageContext;

// The upload strip (194) of the publish page: a category, a file (and for a video its
// picture), Upload and Cancel, the progress and the status. An upload is announced with
// StartUpload and sent by the session's UploadSender; the server's completion notice, brought
// to the window thread by the session's relay, asks for the file's address and opens the
// site's result page through `showPage`. A video goes up in two uploads: the video, then its
// picture; the video result page carries both addresses.
class CToolToSvr final : public CSkinnedWindow {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 194;
  enum ControlId {
    kCategoryId = 1095,
    kFileId = 1098,
    kChooseFileId = 1096,
    kPictureLabelId = 1105,
    kPictureId = 1100,
    kChoosePictureId = 1101,
    kUploadId = 1099,
    kCancelId = 1107,
    kProgressId = 1097,
    kPercentId = 1109,
    kStatusId = 1106,
  };
  enum Category { kMusic = 0, kVideo = 1, kPicture = 2 };

  static constexpr char kNotUploaded[] = "未上传";
  static constexpr char kUploading[] = "上传中";
  static constexpr char kUploaded[] = "上传完";
  static constexpr char kNetworkError[] = "网错误";
  static constexpr char kNoFile[] = "文件名不能为空，请添加要上传的文件名！";
  static constexpr char kAskLogin[] = "未登入，是否登入！";
  static constexpr char kNoPicture[] = "无视频图片路径，请设置视频文件路径！";
  static constexpr char kTooLarge[] = "文件必须小于100M，请重新选择文件！";
  static constexpr char kFileMissing[] = "文件不存在，请重新选择文件！";
  static constexpr char kMusicFilter[] = "多媒体文件(All)|*.mp3;*.wma;*.wav;*.mp2;*.ra|";
  static constexpr char kVideoFilter[] =
      "多媒体文件(All)|*.mp3;*.mpg;*.mpeg;*.wmv;*.avi;*.asf;*.Bat;*.rm;*.rmvb;*.Mp4;*.flv|";
  static constexpr char kPictureFilter[] = "多媒体文件(All)|*.bmp;*.gif;*.png;*.jpg;*.ico|";
  // The third and fourth pattern share a full-width semicolon: "*.gif；*.png" is one pattern.
  static constexpr char kVideoPictureFilter[] = "图片文件(All)|*.bmp;*.jpg;*.gif；*.png|";

  // `showPage` loads an address in the publish page's web view; `logIn` runs the login
  // command and says whether the user is logged in afterwards.
  CToolToSvr(QWidget* parent, const PageContext& context,
             std::function<void(const std::string&)> showPage, std::function<bool()> logIn);
  ~CToolToSvr() override;

  bool InProgress() const { return inProgress_; }
  const UploadSender& Sender() const { return sender_; }

  // The server's completion notice (10060), on the window thread.
  void UploadFinished(uint32_t value);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  enum class Which { kChosenFile, kPicture };

  void OnCategoryChanged(int index);
  void OnChooseFile();
  void OnChoosePicture();
  void OnUpload();
  void OnCancel();
  void StartUpload(const std::string& remoteName, Which which);
  void StopSender();
  void EnableChoices(bool enabled);
  void ForgetFiles();
  void SetStatus(const char* status);
  void SetProgress(const QString& text);
  void OpenResultPage(const std::string& page, const std::string& fileUrl,
                      const std::string& pictureUrl);

  const PageContext& context_;
  std::function<void(const std::string&)> showPage_;
  std::function<bool()> logIn_;
  QComboBox* category_;
  QLineEdit* file_;
  QLineEdit* picture_;
  QLabel* pictureLabel_;
  QLabel* progress_;
  QLabel* status_;
  std::string filter_ = kMusicFilter;
  std::string fileExtension_;
  std::string pictureExtension_;
  std::string pendingPictureName_;
  std::string uploadPath_;
  std::string uploadName_;
  std::string mainUrl_;
  std::string pictureUrl_;
  bool inProgress_ = false;
  UploadSender sender_;
};

}  // namespace mervo

// The avatar page on the virtual camera, drawn off screen and driven by control number and keys
// with scripted prompts.
#include "pages/avatar/CToolHeadCap.h"

#include "core/ClientSettings.h"
#include "net/session/ClientSession.h"
#include "core/Paths.h"
#include "pages/PageContext.h"
#include "pages/SessionNoticeRelay.h"
#include "platform/DeviceSystems.h"
#include "platform/camera/CameraPipeline.h"
#include "skin/SkinLoader.h"
#include "support/EngineTestSupport.h"
#include "support/PageTestBed.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"
#include "ui/ControlId.h"
#include "views/CVideoView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <cstdlib>

namespace mervo {
namespace {

TEST(PreviewPlacement, CentredWhenTheAreaIsLargerElseFilling) {
  struct Case {
    QRect area;
    int width, height;
    QRect placed;
  };
  // 400×300 around 320×240 gives offsets (400−320)/2 = 40 and (300−240)/2 = 30, shifted by the
  // area's origin, so (10,20) yields (50,50). 401×301 rounds down to the same 40,30. An area not
  // larger than the picture on both sides is filled, as the 300×300 case shows.
  const Case cases[] = {
      {{0, 0, 400, 300}, 320, 240, {40, 30, 320, 240}},
      {{10, 20, 400, 300}, 320, 240, {50, 50, 320, 240}},
      {{0, 0, 300, 300}, 320, 240, {0, 0, 300, 300}},
      {{0, 0, 320, 240}, 320, 240, {0, 0, 320, 240}},  // not larger: fills
      {{0, 0, 401, 301}, 320, 240, {40, 30, 320, 240}},
  };
  for (const Case& c : cases) EXPECT_EQ(PreviewPlacement(c.area, c.width, c.height), c.placed);
}

// tm_year counts from 1900 and tm_mon from 0. The resulting stamp is what the photo file names
// below are built from, with the second supplied by the caller.
std::tm At(int second) {
  std::tm time{};
  time.tm_year = 107;
  time.tm_mon = 2;
  time.tm_mday = 5;
  time.tm_hour = 9;
  time.tm_min = 8;
  time.tm_sec = second;
  return time;
}

class AvatarPageTest : public ::testing::Test {
 protected:
  // Set once for the suite, before any page exists, so the capture side offers a single virtual
  // device in the driver list.
  static void SetUpTestSuite() { ::setenv("MERVO_VIDEO", "virtual", 1); }

  void SetUp() override {
    // Without GStreamer's capture elements there is nothing to preview, so the whole test is
    // skipped rather than failed.
    if (!GstreamerCaptureAvailable()) GTEST_SKIP() << "GStreamer lacks the capture elements";
    test::EnsureWidgetsApplication();
    page_ = std::make_unique<CToolHeadCap>(nullptr, bed_.context);
    page_->resize(700, 500);
    page_->show();
    // The page stamps photos from this clock. Changing second_ changes the next file name.
    page_->SetClock([this] { return At(second_); });
  }
  void TearDown() override { page_.reset(); }

  void Click(int id) {
    // FindControl locates a child by control number. The cast fails, and so does the test, if that
    // control is not a button.
    auto* button = qobject_cast<QAbstractButton*>(FindControl(page_.get(), id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
  }
  void Press(int key, QWidget* target) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }
  std::string Folder() const {
    return qobject_cast<QLineEdit*>(FindControl(page_.get(), CToolHeadCap::kFolderId))
        ->text()
        .toStdString();
  }

  test::PageTestBed bed_;
  std::unique_ptr<CToolHeadCap> page_;
  // A folder name with non-ASCII characters, so saving goes through such a path.
  test::TempDir photos_{"头像 photos"};
  int second_ = 7;
};

TEST_F(AvatarPageTest, EnterPreviewsThenTakesPhotosUntilTheCaptureIsReleased) {
  auto* drivers = qobject_cast<QComboBox*>(FindControl(page_.get(), CToolHeadCap::kDriversId));
  ASSERT_EQ(drivers->count(), 1);
  EXPECT_EQ(drivers->currentText(), "Virtual Camera 1");
  EXPECT_EQ(Folder(), ProgramPath("\\Pic"));

  // The scripted answer is queued before the click that opens the folder prompt.
  bed_.prompts.AnswerText(photos_.Path());
  Click(CToolHeadCap::kFolderButtonId);
  EXPECT_EQ(Folder(), photos_.Path());
  EXPECT_EQ(bed_.prompts.Asked().back().text, "Select folder");

  // Enter on a control of the page: the first previews, in the picture area.
  Press(Qt::Key_Return, drivers);
  ASSERT_TRUE(CVideoRecordCapture::CaptureWindowOpen());
  EXPECT_TRUE(page_->IsWorking());
  ASSERT_NE(page_->CaptureView(), nullptr);
  const QRect area = ToQRect(bed_.skin.Rect("srHeadView"));
  // The preview must sit inside the skin's picture area, placed by the rule tested above for a
  // 640×480 frame.
  EXPECT_EQ(page_->CaptureView()->geometry(), PreviewPlacement(area, 640, 480));
  // Waits for at least one presented frame, so the photo below has an image to save.
  ASSERT_TRUE(test::PumpUntil([&] { return page_->CaptureView()->FramesPresented() > 0; }));

  // The second takes a photo; Escape is swallowed.
  Press(Qt::Key_Escape, page_.get());
  Press(Qt::Key_Enter, page_.get());
  // The name is built from the fixed clock with second_ at 7. Both a .bmp and a .jpg must be
  // written.
  const std::string name = photos_.File("2007-03-05 09-08-07");
  EXPECT_FALSE(test::ReadFile(name + ".bmp").empty());
  EXPECT_FALSE(test::ReadFile(name + ".jpg").empty());

  // The main window frees the camera; Enter then takes a photo from no window: nothing.
  page_->StopWork();
  EXPECT_FALSE(CVideoRecordCapture::CaptureWindowOpen());
  EXPECT_EQ(page_->CaptureView(), nullptr);
  // A new second gives a fresh name. An empty file under it shows this press saved nothing,
  // instead of finding the earlier photo.
  second_ = 8;
  Press(Qt::Key_Return, page_.get());
  EXPECT_TRUE(test::ReadFile(photos_.File("2007-03-05 09-08-08.bmp")).empty());
  // Taking no photo without a window is silent: no message is shown either.
  EXPECT_TRUE(bed_.prompts.Messages().empty());
  // Preview connects again.
  Click(CToolHeadCap::kPreviewId);
  EXPECT_TRUE(CVideoRecordCapture::CaptureWindowOpen());
  page_->close();
  // Closing the page releases the capture window as well.
  EXPECT_FALSE(CVideoRecordCapture::CaptureWindowOpen());
}

TEST_F(AvatarPageTest, PhotoWithoutFolderIsRefused) {
  // An empty answer leaves no folder set. The photo click then shows the refusal message instead
  // of saving.
  bed_.prompts.AnswerText(std::string());
  Click(CToolHeadCap::kFolderButtonId);
  Click(CToolHeadCap::kPreviewId);
  Click(CToolHeadCap::kPhotoId);
  EXPECT_EQ(bed_.prompts.Messages(),
            std::vector<std::string>{"文件路径未设置，请设置才能保存头像！"});
}

}  // namespace
}  // namespace mervo

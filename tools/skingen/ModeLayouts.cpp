/*
 * Builds the windows of the three recording modes and the publish page, and collects every skin
 * window in order. Each mode is a container the size of the main page area. It holds two
 * child-window places taken from SplitPage, followed by the windows drawn into those places. Those
 * windows are sized from the same rectangles, so the size match that CheckLayout requires holds.
 * SkinWindows keeps each container ahead of its pages.
 */
#include "tools/skingen/LayoutMetrics.h"
#include "tools/skingen/Layouts.h"

namespace mervo::skingen {
namespace {

// A container holds its playlist page on the left and its working page on the right, both as
// cards on the container's own background.
struct Split {
  QRect playlist;
  QRect work;
};

Split SplitPage(int playlistWidth) {
  // With playlistWidth 396, the playlist card is (8, 8, 396, 538), because kCardHeight is 554 -
  // 16. workX is 8 + 396 + 8 = 412, and the work card is 984 - 8 - 412 = 564 wide, which leaves an
  // 8-pixel margin on the right as well.
  const QRect playlist(kCardMargin, kCardMargin, playlistWidth, kCardHeight);
  const int workX = Right(playlist) + kCardMargin;
  return {playlist, QRect(workX, kCardMargin, kPageArea.width() - kCardMargin - workX, kCardHeight)};
}

Window Container(std::string background, std::string placedBy) {
  return ChildWindow(std::move(background), std::move(placedBy), kPageArea.size(),
                     Surface::kContainer);
}

}  // namespace

std::vector<Window> SimpleMode() {
  const Split split = SplitPage(396);
  // The place key matches one of the main window's page keys, so CheckWindows can find the item
  // that places the container.
  Window container = Container("Auto", "srAuto");
  container.items = {Control(ItemKind::kChildWindow, "srAutoPlay", split.playlist),
                     Control(ItemKind::kChildWindow, "srAutoRecord", split.work)};
  const PlaylistKeys playlist{"AutoPlay", "", "AutoPlay", "srAutoPlay", "伴奏播放",
                              PictureArt::kAccompaniment};
  return {container, PlaylistPage(playlist, split.playlist.size()),
          SimpleRecordPage(split.work.size())};
}

std::vector<Window> ProfessionalMode() {
  const Split split = SplitPage(340);
  Window container = Container("PraNain", "srPraMain");
  container.items = {Control(ItemKind::kChildWindow, "srPraPlay", split.playlist),
                     Control(ItemKind::kChildWindow, "srPraRec", split.work)};
  const PlaylistKeys playlist{"PraPlay", "PP", "PraPlay", "srPraPlay", "视频伴奏",
                              PictureArt::kVideoScreen};
  std::vector<Window> windows{container, PlaylistPage(playlist, split.playlist.size()),
                              ProfessionalRecordPage(split.work.size())};
  // The effect panels take the size of the place the recording page gives them.
  const Window& page = windows.back();
  for (const Item& item : page.items)
    if (item.key == "srEffectView")
      for (Window& panel : EffectPanels(item.rect.size())) windows.push_back(std::move(panel));
  return windows;
}

std::vector<Window> VideoMode() {
  const Split split = SplitPage(380);
  Window container = Container("Vedio", "srVideo");
  container.items = {Control(ItemKind::kChildWindow, "srVideoPlay", split.playlist),
                     Control(ItemKind::kChildWindow, "srVideoRec", split.work)};
  const PlaylistKeys playlist{"VideoPlay", "VP", "VideoPlay", "srVideoPlay", "视频播放",
                              PictureArt::kVideoScreen};
  return {container, PlaylistPage(playlist, split.playlist.size()),
          VideoRecordPage(split.work.size())};
}

std::vector<Window> PublishPage() {
  // The publish container draws no background: the upload strip and the web view cover it
  // edge to edge.
  Window container = Container("", "srToSvrMain");
  // The strip takes the top 100 pixels, and the web view fills the remaining 554 - 100 = 454 below
  // it.
  const QRect strip(0, 0, kPageArea.width(), 100);
  container.items = {
      Control(ItemKind::kChildWindow, "srToSvr", strip),
      Control(ItemKind::kWebView, "srToSvrUrl",
              {0, Bottom(strip), kPageArea.width(), kPageArea.height() - Bottom(strip)})};
  return {container, UploadStrip(strip.size())};
}

std::vector<Window> SkinWindows() {
  // The main window comes first because it holds the places of the mode containers, and each group
  // already lists its container ahead of its pages.
  std::vector<Window> windows{MainWindow()};
  for (auto&& group : {SimpleMode(), ProfessionalMode(), VideoMode(), PublishPage()})
    windows.insert(windows.end(), group.begin(), group.end());
  windows.push_back(AvatarPage());
  windows.push_back(LoginDialog());
  return windows;
}

}  // namespace mervo::skingen

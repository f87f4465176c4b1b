/*
 * Makes the video playlist page for one of two skin sections. Both designs come from one constexpr
 * function and differ only in their skin keys. The constructor picks a design by the section its
 * container passes, and CPlaylistPage does everything else.
 */
#include "pages/playlist/CToolVedioPlay.h"

namespace mervo {
namespace {

// The ids match the base page's ids. Only the skin key prefixes VP and srVideoPlay differ from the
// PraPlay table.
constexpr SkinControlSpec kVideoPlayButtons[] = {
    {CPlaylistPage::kAddListId, SkinControlKind::kButton, "添加", "VPAddListBtn",
     "srVideoPlayAddListBtn"},
    {CPlaylistPage::kAddAccompanimentId, SkinControlKind::kButton, "伴奏", "VPAddBZBtn",
     "srVideoPlayAddBZBtn"},
    {CPlaylistPage::kAddOpenId, SkinControlKind::kButton, "打开", "VPAddOpenBtn",
     "srVideoPlayAddOpenBtn"},
    {CPlaylistPage::kDeleteId, SkinControlKind::kButton, "删除", "VPAddDelBtn",
     "srVideoPlayAddDelBtn"},
    {CPlaylistPage::kPlayId, SkinControlKind::kButton, "播放", "VPPlayBtn", "srVideoPlayPlayBtn"},
    {CPlaylistPage::kPauseId, SkinControlKind::kButton, "暂停", "VPPauseBtn",
     "srVideoPlayPauseBtn"},
    {CPlaylistPage::kStopId, SkinControlKind::kButton, "停止", "VPStopBtn", "srVideoPlayStopBtn"},
};

// These are the same controls as the VideoPlay table, under the PP and srPraPlay keys.
constexpr SkinControlSpec kPraPlayButtons[] = {
    {CPlaylistPage::kAddListId, SkinControlKind::kButton, "添加", "PPAddListBtn",
     "srPraPlayAddListBtn"},
    {CPlaylistPage::kAddAccompanimentId, SkinControlKind::kButton, "伴奏", "PPAddBZBtn",
     "srPraPlayAddBZBtn"},
    {CPlaylistPage::kAddOpenId, SkinControlKind::kButton, "打开", "PPAddOpenBtn",
     "srPraPlayAddOpenBtn"},
    {CPlaylistPage::kDeleteId, SkinControlKind::kButton, "删除", "PPAddDelBtn",
     "srPraPlayAddDelBtn"},
    {CPlaylistPage::kPlayId, SkinControlKind::kButton, "播放", "PPPlayBtn", "srPraPlayPlayBtn"},
    {CPlaylistPage::kPauseId, SkinControlKind::kButton, "暂停", "PPPauseBtn",
     "srPraPlayPauseBtn"},
    {CPlaylistPage::kStopId, SkinControlKind::kButton, "停止", "PPStopBtn", "srPraPlayStopBtn"},
};

// Fixes the behaviour shared by both sections. At the end of an item it stops without advancing.
// The slider moves even while stopped, so the slider stays at the end. A double click shows the
// video full screen, and player events go to the main window.
constexpr PlaylistDesign VideoDesign(const char* background,
                                     std::span<const SkinControlSpec> buttons,
                                     const char* listRect, const char* picture,
                                     const char* pictureRect, const char* sliderRect) {
  return PlaylistDesign{
      .dialogId = CToolVedioPlay::kDialogId,
      .sliderId = CToolVedioPlay::kSliderId,
      .timerId = CToolVedioPlay::kTimerId,
      .filter = CToolVedioPlay::kFilter,
      .backgroundKey = background,
      .buttons = buttons,
      .listRectKey = listRect,
      .pictureKey = picture,
      .pictureRectKey = pictureRect,
      .sliderRectKey = sliderRect,
      .advancesAtEnd = false,
      .sliderOnlyWhilePlaying = false,
      .fullScreenOnDoubleClick = true,
      .graphEventsToMainWindow = true,
  };
}

// The skin section VideoPlay.
constexpr PlaylistDesign kVideoPlay =
    VideoDesign("VideoPlay", kVideoPlayButtons, "srVideoPlayListBox", "VPPlayViewPic",
                "srVideoPlayPlayView", "srVideoPlaySldPlay");
// The skin section PraPlay.
constexpr PlaylistDesign kPraPlay =
    VideoDesign("PraPlay", kPraPlayButtons, "srPraPlayListBox", "PPPlayViewPic",
                "srPraPlayPlayView", "srPraPlaySldPlay");

}  // namespace

CToolVedioPlay::CToolVedioPlay(QWidget* parent, const PageContext& context, Section section)
    : CPlaylistPage(parent, context, section == Section::kVideoPlay ? kVideoPlay : kPraPlay) {}

}  // namespace mervo

/*
 * Sets up the simple-mode audio playlist by handing CPlaylistPage a fixed design. The design uses
 * the AutoPlay skin keys, moves to the next item at the end and moves the slider only while
 * playing. It shows no full screen and sends the player's events to the page itself.
 */
#include "pages/playlist/CToolPlayer.h"

namespace mervo {
namespace {

// Each entry gives a control id from CPlaylistPage, its kind, its caption and two skin keys. The
// ids must match the ones the base page looks up.
constexpr SkinControlSpec kButtons[] = {
    {CPlaylistPage::kAddListId, SkinControlKind::kButton, "添加", "AddListBtn",
     "srAutoPlayAddListBtn"},
    {CPlaylistPage::kAddAccompanimentId, SkinControlKind::kButton, "伴奏", "AddBZBtn",
     "srAutoPlayAddBZBtn"},
    {CPlaylistPage::kAddOpenId, SkinControlKind::kButton, "打开", "AddOpenBtn",
     "srAutoPlayAddOpenBtn"},
    {CPlaylistPage::kDeleteId, SkinControlKind::kButton, "删除", "AddDelBtn",
     "srAutoPlayAddDelBtn"},
    {CPlaylistPage::kPlayId, SkinControlKind::kButton, "播放", "PlayBtn", "srAutoPlayPlayBtn"},
    {CPlaylistPage::kPauseId, SkinControlKind::kButton, "暂停", "PauseBtn", "srAutoPlayPauseBtn"},
    {CPlaylistPage::kStopId, SkinControlKind::kButton, "停止", "StopBtn", "srAutoPlayStopBtn"},
};

// Because advancesAtEnd is true and sliderOnlyWhilePlaying is true, the slider stays put after the
// last item stops.
constexpr PlaylistDesign kDesign{
    .dialogId = CToolPlayer::kDialogId,
    .sliderId = CToolPlayer::kSliderId,
    .timerId = CToolPlayer::kTimerId,
    .filter = CToolPlayer::kFilter,
    .backgroundKey = "AutoPlay",
    .buttons = kButtons,
    .listRectKey = "srAutoPlayListBox",
    .pictureKey = "PlayViewPic",
    .pictureRectKey = "srAutoPlayPlayView",
    .sliderRectKey = "srAutoPlaySldPlay",
    .advancesAtEnd = true,
    .sliderOnlyWhilePlaying = true,
    .fullScreenOnDoubleClick = false,
    .graphEventsToMainWindow = false,
};

}  // namespace

// All of this page's behaviour comes from the base class and kDesign.
CToolPlayer::CToolPlayer(QWidget* parent, const PageContext& context)
    : CPlaylistPage(parent, context, kDesign) {}

}  // namespace mervo

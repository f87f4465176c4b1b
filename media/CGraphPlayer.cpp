/*
 * Wraps one media graph and the hidden video view made alongside it. Create or Attach keeps a
 * graph and makes the view. Release detaches the view and the event callback from the graph, then
 * deletes the view and drops the graph. Playback calls check the current state before asking the
 * graph to change it, and positions are converted between seconds and the graph's units. Most
 * calls return false when no graph is held.
 */
#include "media/CGraphPlayer.h"

#include "core/Paths.h"
#include "core/ProgramDir.h"
#include "platform/media/MediaGraph.h"
#include "platform/media/MediaSystem.h"
#include "views/CVideoView.h"

#include <QCoreApplication>
#include <QUrl>
#include <QWidget>

#include <chrono>

namespace mervo {
namespace {

constexpr std::chrono::milliseconds kStateWait{10};

}  // namespace

std::string FileUri(const std::string& path) {
  return QUrl::fromLocalFile(QString::fromStdString(path))
      .toString(QUrl::FullyEncoded)
      .toStdString();
}

CGraphPlayer::CGraphPlayer(MediaSystem& media) : media_(media) {}

CGraphPlayer::~CGraphPlayer() { Release(); }

bool CGraphPlayer::Create() {
  if (graph_) return false;
  return Keep(media_.CreateGraph());
}

bool CGraphPlayer::Attach(std::shared_ptr<MediaGraph> graph) {
  Release();
  if (!graph) return true;
  return Keep(std::move(graph));
}

// The view is made hidden and without a parent until AttachVideo gives it an owner; it is held
// through a QPointer, so if its owner's destruction deletes it, view_ becomes null rather than
// dangling.
bool CGraphPlayer::Keep(std::shared_ptr<MediaGraph> graph) {
  if (!graph) return false;
  graph_ = std::move(graph);
  view_ = new CVideoView();
  view_->hide();
  graph_->SetVideoSink(view_);
  return true;
}

void CGraphPlayer::Release() {
  // The sink and the event callback are cleared before the view is deleted, so the graph keeps no
  // pointer to a deleted view or to an old window.
  if (graph_) {
    graph_->SetVideoSink(nullptr);
    graph_->SetEventFunction(nullptr);
  }
  if (view_) {
    view_->hide();
    view_->SetMessageDrain(nullptr);
    // Deleting through the QPointer also nulls view_, which VideoView and IsFullScreen depend on.
    delete view_.data();
  }
  graph_.reset();
}

bool CGraphPlayer::OpenFile(const std::string& path) {
  if (!graph_ || path.empty()) return false;
  // A leading '/' is resolved against the root and anything else against the program directory;
  // the empty-path check above keeps front() valid.
  const std::string resolved =
      path.front() == '/' ? ResolvePath("/", path) : ResolvePath(ProgramDirectory(), path);
  return graph_->RenderFile(FileUri(resolved));
}

bool CGraphPlayer::AttachVideo(QWidget* owner) {
  if (!graph_ || !view_) return false;
  view_->hide();
  view_->SetFullScreen(false);
  view_->setParent(owner);
  if (owner) view_->setGeometry(owner->rect());
  view_->SetMessageDrain(owner);
  view_->setVisible(owner != nullptr);
  return true;
}

bool CGraphPlayer::SetEventWindow(QObject* window) {
  if (!graph_) return false;
  if (!window) {
    graph_->SetEventFunction(nullptr);
    return true;
  }
  // The lambda keeps the raw window pointer, so SetEventWindow(nullptr) has to run before that
  // window goes away.
  graph_->SetEventFunction(
      [window] { QCoreApplication::postEvent(window, new QEvent(kGraphNotify)); });
  return true;
}

bool CGraphPlayer::InState(int state) {
  if (!graph_) return false;
  const std::optional<GraphState> now = graph_->State(kStateWait);
  // An empty optional, meaning the state could not be read within kStateWait, counts as not being
  // in the asked state.
  return now && static_cast<int>(*now) == state;
}

bool CGraphPlayer::IsPlaying() { return InState(static_cast<int>(GraphState::kRunning)); }
bool CGraphPlayer::IsPaused() { return InState(static_cast<int>(GraphState::kPaused)); }
bool CGraphPlayer::IsStopped() { return InState(static_cast<int>(GraphState::kStopped)); }

bool CGraphPlayer::Play() {
  if (!graph_) return false;
  return IsPlaying() || graph_->Run();
}

bool CGraphPlayer::Pause() {
  if (!graph_) return false;
  return IsPaused() || graph_->Pause();
}

bool CGraphPlayer::Stop() {
  if (!graph_) return false;
  return IsStopped() || graph_->Stop();
}

bool CGraphPlayer::SetFullScreen(bool on) {
  if (!view_) return false;
  // An item that has shown no frame yet, such as an audio-only one, cannot go full screen;
  // switching off needs only a view.
  if (on && view_->FramesPresented() == 0) return false;
  view_->SetFullScreen(on);
  return true;
}

bool CGraphPlayer::IsFullScreen() const { return view_ && view_->IsFullScreen(); }

CVideoView* CGraphPlayer::VideoView() const { return view_.data(); }

bool CGraphPlayer::GetPosition(double& seconds) {
  if (!graph_) return false;
  const std::optional<int64_t> units = graph_->CurrentPosition();
  if (!units) return false;
  // Graph units are 100 ns, so 25,000,000 units give 2.5 seconds.
  seconds = static_cast<double>(*units) * 1e-7;
  return true;
}

bool CGraphPlayer::GetDuration(double& seconds) {
  if (!graph_) return false;
  const std::optional<int64_t> units = graph_->Duration();
  if (!units) return false;
  seconds = static_cast<double>(*units) * 1e-7;
  return true;
}

bool CGraphPlayer::SetPosition(double seconds) {
  if (!graph_) return false;
  const auto units = static_cast<int64_t>(seconds * static_cast<double>(kMediaUnitsPerSecond));
  // Only the start position moves; kSeekNoPositioning leaves the stop position as it was.
  return graph_->SetPositions(units, kSeekAbsolutePositioning | kSeekToKeyFrame, 0,
                              kSeekNoPositioning);
}

}  // namespace mervo

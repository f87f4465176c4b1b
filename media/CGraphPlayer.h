#pragma once

#include <QEvent>
#include <QPointer>

#include <memory>
#include <string>

class QObject;
class QWidget;

namespace mervo {

class CVideoView;
class MediaGraph;
class MediaSystem;

// Plays one media file, audio or video, through a graph of the media layer: turns the graph's
// 100 ns units into seconds, places the video in a window of the caller and reports every
// outcome as true or false. It keeps no playlist and shows no message; the playlist pages drive
// it, find the end of an item by polling, and make a new engine for each item.
//
// Expected order for a new item: Create, then (only when it succeeded) OpenFile, AttachVideo,
// SetEventWindow, Pause, Play. To give it up: Stop, SetEventWindow(nullptr), destroy.
// Everything runs on the thread of the page that owns it; nothing throws.
class CGraphPlayer {
 public:
  // The message the graph's events are posted as; no window acts on it.
  static constexpr QEvent::Type kGraphNotify = static_cast<QEvent::Type>(1224);

  explicit CGraphPlayer(MediaSystem& media);
  ~CGraphPlayer();
  CGraphPlayer(const CGraphPlayer&) = delete;
  CGraphPlayer& operator=(const CGraphPlayer&) = delete;

  // A new, empty graph. False when one is held already (it stays) or none can be made.
  bool Create();
  // Releases what is held, then keeps `graph` as Create would; null leaves the engine empty.
  bool Attach(std::shared_ptr<MediaGraph> graph);
  // Gives up the graph and the video window; harmless when empty.
  void Release();

  // Renders the file at `path` (the program's path text: absolute, or relative to the program
  // directory; letter case resolved as everywhere in the program).
  bool OpenFile(const std::string& path);
  // Puts the video window inside `owner`, filling its client area as it is now (it is not
  // resized later), and shows it; null detaches and hides it. False only without a graph; an
  // audio-only file passes.
  bool AttachVideo(QWidget* owner);
  // Posts kGraphNotify to `window` for each event of the graph; null stops that. False only
  // without a graph.
  bool SetEventWindow(QObject* window);

  // The graph's state, waiting at most 10 ms for a change in progress, which counts as its
  // target state. False without a graph or when the state cannot be read.
  bool IsPlaying();
  bool IsPaused();
  bool IsStopped();

  // True at once when already in that state.
  bool Play();
  bool Pause();
  bool Stop();

  // The video window over the whole screen, or back in its owner. False without a video
  // window or when the item has no picture to show.
  bool SetFullScreen(bool on);
  bool IsFullScreen() const;

  // In seconds; on failure false, and the output is left as it was.
  bool GetPosition(double& seconds);
  bool GetDuration(double& seconds);
  // An absolute seek to the key frame at or before `seconds`.
  bool SetPosition(double seconds);

  // The video window while a graph is held; null otherwise.
  CVideoView* VideoView() const;

 private:
  bool Keep(std::shared_ptr<MediaGraph> graph);
  bool InState(int state);

  MediaSystem& media_;
  std::shared_ptr<MediaGraph> graph_;
  QPointer<CVideoView> view_;
};

// The file URI of a local path, every character outside the URI's own set percent-encoded.
std::string FileUri(const std::string& path);

}  // namespace mervo

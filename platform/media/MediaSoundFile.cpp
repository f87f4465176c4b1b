/*
 * Appends played sound to a WAV file under a mutex. The file opens at the first write, and its
 * header sizes are refreshed after each half second of audio.
 */
#include "platform/media/MediaSoundFile.h"

namespace mervo {

MediaSoundFile::MediaSoundFile(std::string path) : path_(std::move(path)) {}

MediaSoundFile::~MediaSoundFile() {
  // A file that was never opened is not finalized, so nothing is created.
  if (opened_) writer_.Finalize();
}

void MediaSoundFile::Write(const void* data, size_t bytes) {
  std::lock_guard lock(mutex_);
  // After one open or write failure, every later call returns at once.
  if (failed_) return;
  if (!opened_) {
    opened_ = writer_.Open(path_, kFormat);
    failed_ = !opened_;
    if (failed_) return;
  }
  if (!writer_.Write(data, bytes)) {
    failed_ = true;
    return;
  }
  sinceUpdate_ += bytes;
  if (sinceUpdate_ >= kFormat.BytesPerSecond() / 2) {
    writer_.UpdateSizes();
    sinceUpdate_ = 0;
  }
}

}  // namespace mervo

#pragma once

#include "core/WavFile.h"

#include <cstddef>
#include <mutex>
#include <string>

namespace mervo {

// The WAV file that receives what every graph of a program plays when sound goes to a file
// (MERVO_MEDIA_OUT): 44100 Hz, stereo, 16 bits, each item appended in the order it played, in
// real time. Opened at the first sound, its sizes kept current every half second so a program
// that ends abruptly leaves a file that opens. Safe from any thread.
class MediaSoundFile {
 public:
  static constexpr PcmFormat kFormat{2, 44100, 16};

  explicit MediaSoundFile(std::string path);
  ~MediaSoundFile();
  MediaSoundFile(const MediaSoundFile&) = delete;
  MediaSoundFile& operator=(const MediaSoundFile&) = delete;

  const std::string& Path() const { return path_; }
  // Appends interleaved samples in kFormat. A file that cannot be written takes nothing more.
  void Write(const void* data, size_t bytes);

 private:
  const std::string path_;
  std::mutex mutex_;
  WavWriter writer_;
  bool opened_ = false;
  bool failed_ = false;
  size_t sinceUpdate_ = 0;
};

}  // namespace mervo

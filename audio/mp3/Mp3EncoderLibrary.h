#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace mervo {

class LameBeAdapter;
class Prompts;

// The encoder library an engine loads when encoding starts and unloads when it ends; its entry
// points are shared by every output of the engine.
class Mp3EncoderLibrary {
 public:
  explicit Mp3EncoderLibrary(std::string libraryName);
  ~Mp3EncoderLibrary();
  Mp3EncoderLibrary(const Mp3EncoderLibrary&) = delete;
  Mp3EncoderLibrary& operator=(const Mp3EncoderLibrary&) = delete;

  // True at once when loaded. Otherwise loads the library and finds its entry points; a missing
  // file or entry point is told through `prompts` and gives false.
  bool LoadEncoder(Prompts& prompts);
  // Ends every stream still held and unloads the library.
  void Unload();
  bool IsLoaded() const { return adapter_ != nullptr; }
  // The entry points; only while loaded.
  LameBeAdapter& EntryPoints() { return *adapter_; }

 private:
  std::string libraryName_;
  void* handle_ = nullptr;
  std::unique_ptr<LameBeAdapter> adapter_;
};

}  // namespace mervo

/*
 * Loads the encoder library by name with dlopen and builds a LameBeAdapter whose lookup is dlsym
 * on that handle; Unload tears both down, the adapter first.
 */
#include "audio/mp3/Mp3EncoderLibrary.h"

#include "audio/mp3/LameBeAdapter.h"
#include "core/Prompts.h"

#include <dlfcn.h>

namespace mervo {

Mp3EncoderLibrary::Mp3EncoderLibrary(std::string libraryName)
    : libraryName_(std::move(libraryName)) {}

Mp3EncoderLibrary::~Mp3EncoderLibrary() { Unload(); }

bool Mp3EncoderLibrary::LoadEncoder(Prompts& prompts) {
  if (IsLoaded()) return true;
  // RTLD_NOW resolves every symbol at load time, so a broken library fails here rather than at its
  // first call.
  handle_ = dlopen(libraryName_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    prompts.ShowMessage("Error loading lame_enc.DLL", PromptIcon::kError);
    return false;
  }
  void* handle = handle_;
  adapter_ = std::make_unique<LameBeAdapter>([handle](const char* name) { return dlsym(handle, name); });
  // The info tag entry may be missing: the VBR header entry stands in for it.
  for (BeEntry entry : {BeEntry::kInitStream, BeEntry::kEncodeChunk, BeEntry::kDeinitStream,
                        BeEntry::kCloseStream, BeEntry::kVersion, BeEntry::kWriteVbrHeader}) {
    if (!adapter_->Has(entry)) {
      // Unloading before the message leaves IsLoaded false after any failed load.
      Unload();
      prompts.ShowMessage("Unable to get LAME interfaces", PromptIcon::kError);
      return false;
    }
  }
  BeVersion version;
  adapter_->beVersion(&version);
  return true;
}

void Mp3EncoderLibrary::Unload() {
  // The adapter goes first because its destructor calls lame_close through pointers into the
  // library, and dlclose would leave those pointers invalid.
  adapter_.reset();
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace mervo

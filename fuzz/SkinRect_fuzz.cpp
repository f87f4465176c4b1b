// A skin rectangle's text, "x,y,width,height", as any skin file may give it.
#include "skin/SkinLoader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)mervo::ParseSkinRect(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}

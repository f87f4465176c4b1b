// The settings store over any file: every byte goes back unchanged, and a value that was set reads
// back as it was set.
#include "core/IniDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  mervo::IniDocument doc = mervo::IniDocument::FromBytes(bytes);
  if (doc.ToBytes() != bytes) std::abort();
  for (const char* section : {"Mervo", "Path", "proxy", ""})
    for (const char* key : {"NetTimeout", "Insert", "Path1", ""}) (void)doc.Value(section, key);
  // The first line's text as a section and key name exercises names the file itself holds.
  const std::string_view firstLine = bytes.substr(0, bytes.find('\n'));
  for (const std::string_view section : {std::string_view("Mervo"), firstLine}) {
    if (doc.SetValue(section, "NetTimeout", "30")) {
      const auto back = doc.Value(section, "NetTimeout");
      if (!back || *back != "30") std::abort();
    }
  }
  (void)mervo::IniDocument::FromBytes(doc.ToBytes()).Value("Mervo", "NetTimeout");
  return 0;
}

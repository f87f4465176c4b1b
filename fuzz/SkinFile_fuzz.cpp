// A whole skin file, read through the skin index of a program directory as at start-up.
#include "skin/SkinLoader.h"
#include "support/ScriptedPrompts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool Write(const std::string& path, const void* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && ok;
}

// A program directory of its own, in memory where the system has it.
const std::string& ProgramDir() {
  static const std::string dir = [] {
    std::string path = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    path += "/mervo-skin-fuzz-XXXXXX";
    if (!mkdtemp(path.data())) std::abort();
    const std::string index = "[Path]\r\nInsert=1\r\nPath1=Skin\\skin1.ini\r\n";
    const std::string config = "[Help]\r\nhelp1=x\r\n";
    std::string skinFolder = path + "/Skin";
    if (mkdir(skinFolder.c_str(), 0700) != 0 ||
        !Write(path + "/SkinSeting.ini", index.data(), index.size()) ||
        !Write(path + "/config.ini", config.data(), config.size()))
      std::abort();
    return path;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!Write(ProgramDir() + "/Skin/skin1.ini", data, size)) std::abort();
  mervo::test::ScriptedPrompts prompts;
  (void)mervo::LoadSkin(ProgramDir(), prompts);
  return 0;
}

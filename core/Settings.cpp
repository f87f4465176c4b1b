/*
 * Locates config.ini and reads the MP3 encoder library name, with the built-in default when the
 * key is missing.
 */
#include "core/Settings.h"

#include "core/Paths.h"
#include "core/Profile.h"

namespace mervo {

std::string ConfigFilePath() { return ProgramPath(kConfigFileName); }

std::string ReadMp3EncoderLibraryName(const std::string& configFile) {
  return ProfileReadString(configFile, kProductSection, kMp3EncoderLibraryKey,
                           kDefaultMp3EncoderLibrary, kMaxSettingChars);
}

}  // namespace mervo

#pragma once

#include "platform/camera/CameraSystem.h"

#include <optional>
#include <string>

namespace mervo {

// Writes a picture as a device-independent bitmap file (.bmp): 24 bits per pixel, or 8 with a
// grey palette for a grey picture; rows bottom up, each padded to four bytes. False when the
// file cannot be written whole.
bool WriteDibFile(const std::string& path, const CameraPicture& picture);

// Reads an uncompressed bitmap file of 24 bits per pixel or 8 with a palette. A picture whose
// palette is all grey stays grey (8 bits); any other palette is raised to 24 bits. Nothing for
// a file that is missing, cut short or of another kind.
std::optional<CameraPicture> ReadDibFile(const std::string& path);

}  // namespace mervo

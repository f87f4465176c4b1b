#pragma once

#include <ctime>
#include <string>

namespace mervo {

class CVideoRecordCapture;

// The quality of an avatar's JPEG copy.
constexpr int kAvatarJpegQuality = 99;

// "\YYYY-MM-DD hh-mm-ss.bmp" for a local time: the name a photo taken then is given.
std::string AvatarPhotoName(const std::tm& local);

// Writes a bitmap file as JPEG at `quality`: grey pictures as grey, every other one in 24-bit
// colour. False (and no file) when the bitmap cannot be read or the JPEG not written.
bool ConvertDibToJpeg(const std::string& bmpPath, const std::string& jpegPath, int quality);

// Takes one avatar photo: the capture's current picture into `folder`, named for `local`,
// then its JPEG copy beside it (".jpg"). The path of the bitmap; the files are missing when the
// grab or the conversion failed.
std::string TakeAvatarPhoto(CVideoRecordCapture& capture, const std::string& folder,
                            const std::tm& local);

}  // namespace mervo

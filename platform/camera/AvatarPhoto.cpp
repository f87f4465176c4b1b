/*
 * Takes avatar photos: it names a photo after a local time, grabs the capture's picture into a
 * bitmap file and writes a JPEG copy beside it with libjpeg. libjpeg's errors come back through
 * setjmp and longjmp, so a failed compression returns false and the partial JPEG is deleted.
 */
#include "platform/camera/AvatarPhoto.h"

#include "core/Paths.h"
#include "platform/camera/CVideoRecordCapture.h"
#include "platform/camera/DibFile.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace mervo {

std::string AvatarPhotoName(const std::tm& local) {
  char text[64];
  // tm_year counts from 1900 and tm_mon from 0, hence the additions.
  std::snprintf(text, sizeof text, "%04i-%02i-%02i %02i:%02i:%02i", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  std::string name = std::string("\\") + text + ".bmp";
  // The colons of the time become dashes, so the time reads hh-mm-ss.
  for (char& c : name)
    if (c == ':') c = '-';
  return name;
}

namespace {

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf escape;
};

// libjpeg's own error exit ends the process; this one jumps back. Only plain C data lives in
// this frame, so the jump skips no destructor.
[[noreturn]] void LeaveOnError(j_common_ptr jpeg) {
  std::longjmp(reinterpret_cast<JpegErrors*>(jpeg->err)->escape, 1);
}

bool Compress(FILE* file, const CameraPicture& picture, int quality) {
  jpeg_compress_struct jpeg{};
  JpegErrors errors{};
  jpeg.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = &LeaveOnError;
  // setjmp returns 0 on the first pass; a nonzero return means LeaveOnError jumped back from
  // inside libjpeg, so the compressor is destroyed and false returned.
  if (setjmp(errors.escape)) {
    jpeg_destroy_compress(&jpeg);
    return false;
  }
  jpeg_create_compress(&jpeg);
  jpeg_stdio_dest(&jpeg, file);
  jpeg.image_width = JDIMENSION(picture.width);
  jpeg.image_height = JDIMENSION(picture.height);
  // 8-bit pictures go out as one grey channel; any other depth is read as three bytes per pixel in
  // blue-green-red order.
  const bool grey = picture.bitsPerPixel == 8;
  jpeg.input_components = grey ? 1 : 3;
  jpeg.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_set_defaults(&jpeg);
  jpeg_set_quality(&jpeg, quality, TRUE);
  jpeg_start_compress(&jpeg, TRUE);
  const size_t stride = size_t(picture.width) * jpeg.input_components;
  while (jpeg.next_scanline < jpeg.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(picture.pixels.data() + jpeg.next_scanline * stride);
    jpeg_write_scanlines(&jpeg, &row, 1);
  }
  jpeg_finish_compress(&jpeg);
  jpeg_destroy_compress(&jpeg);
  return true;
}

}  // namespace

bool ConvertDibToJpeg(const std::string& bmpPath, const std::string& jpegPath, int quality) {
  const auto picture = ReadDibFile(bmpPath);
  if (!picture) return false;
  FILE* file = std::fopen(jpegPath.c_str(), "wb");
  if (!file) return false;
  const bool compressed = Compress(file, *picture, quality);
  const bool written = std::ferror(file) == 0;
  // fclose runs even after a failure, and any failed step deletes the JPEG.
  if (std::fclose(file) != 0 || !compressed || !written) {
    std::remove(jpegPath.c_str());
    return false;
  }
  return true;
}

std::string TakeAvatarPhoto(CVideoRecordCapture& capture, const std::string& folder,
                            const std::tm& local) {
  const std::string bmp = ResolvePath(folder, AvatarPhotoName(local));
  capture.GrabToFile(bmp);
  // Dropping the last four characters removes the ".bmp" AvatarPhotoName added; the grab's and
  // conversion's results are not checked.
  ConvertDibToJpeg(bmp, bmp.substr(0, bmp.size() - 4) + ".jpg", kAvatarJpegQuality);
  return bmp;
}

}  // namespace mervo

/*
 * Writes a drawn skin into a program folder. Each image becomes a 24-bit BMP under image/Skin1,
 * the skin file receives every skin key plus the slider colours, and last comes the index file
 * that points at the skin file. Every file goes through ReplaceFileAtomically. The first failure
 * stops the run with a message in error, and files already written stay in place.
 */
#include "tools/skingen/SkinWriter.h"

#include "core/FileIo.h"
#include "core/IniDocument.h"
#include "skin/SkinKeys.h"
#include "tools/skingen/Theme.h"

#include <QBuffer>
#include <QDir>

namespace mervo::skingen {
namespace {

constexpr char kSkinFileName[] = "Skin1.ini";
constexpr char kImageFolder[] = "image/Skin1";

// Windows 3.x bitmap, 24 bits per pixel, uncompressed: what the skin's loaders expect.
std::string BmpBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // An empty result signals failure; a saved BMP always has a header, so WriteSkin can test for
  // empty.
  if (!image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP")) return {};
  return bytes.toStdString();
}

bool Write(const QString& path, std::string_view bytes, std::string& error) {
  if (ReplaceFileAtomically(path.toStdString(), bytes)) return true;
  error = "cannot write " + path.toStdString();
  return false;
}

bool SetValue(IniDocument& ini, std::string_view section, std::string_view key,
              std::string_view value, std::string& error) {
  if (ini.SetValue(section, key, value)) return true;
  error = "cannot store " + std::string(key) + "=" + std::string(value);
  return false;
}

// Only .bmp files are looked at. Any bitmap in the folder whose name is not among the drawn
// images' file names is deleted.
void RemoveStaleImages(QDir& folder, const DrawnSkin& skin) {
  for (const QString& name : folder.entryList({"*.bmp"}, QDir::Files))
    if (!skin.images.contains(name.toStdString())) folder.remove(name);
}

}  // namespace

bool WriteSkin(const QString& programDir, const DrawnSkin& skin, std::string& error) {
  QDir dir(programDir);
  if (!dir.exists()) {
    error = programDir.toStdString() + " is not a folder";
    return false;
  }
  // mkpath also succeeds when the folder already exists.
  if (!dir.mkpath(kImageFolder)) {
    error = "cannot make " + dir.filePath(kImageFolder).toStdString();
    return false;
  }
  QDir images(dir.filePath(kImageFolder));
  for (const auto& [name, image] : skin.images) {
    const std::string bytes = BmpBytes(image);
    if (bytes.empty()) {
      error = "cannot encode " + name + " as BMP";
      return false;
    }
    if (!Write(images.filePath(QString::fromStdString(name)), bytes, error)) return false;
  }
  // Runs only after every image was written, so a failed write deletes nothing.
  RemoveStaleImages(images, skin);

  IniDocument skinFile;
  // values.at throws when a skin key has no value, so every key must have one. CheckCoverage
  // reports exactly those gaps.
  for (const SkinKey& key : SkinKeys())
    if (!SetValue(skinFile, key.section, key.name, skin.values.at(std::string(key.name)), error))
      return false;
  // Each slider key gets one integer from Theme, in matching order, which the static_assert there
  // keeps equal in count.
  for (size_t i = 0; i < std::size(kSliderColourKeys); ++i)
    if (!SetValue(skinFile, kSliderColourSection, kSliderColourKeys[i],
                  std::to_string(kSliderColourValues[i]), error))
      return false;
  if (!Write(dir.filePath(kSkinFileName), skinFile.ToBytes(), error)) return false;

  IniDocument index;
  // Insert 1 and Path1 point the index at the single skin file.
  if (!SetValue(index, kSkinIndexSection, "Insert", "1", error) ||
      !SetValue(index, kSkinIndexSection, "Path1", kSkinFileName, error))
    return false;
  // Built from the data pointer and the size, so no terminating zero is needed.
  const QString indexName = QString::fromLatin1(kSkinIndexFileName.data(), kSkinIndexFileName.size());
  return Write(dir.filePath(indexName), index.ToBytes(), error);
}

}  // namespace mervo::skingen

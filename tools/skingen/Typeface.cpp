#include "tools/skingen/Typeface.h"

#include <QFontDatabase>
#include <QRawFont>
#include <QStringList>

namespace mervo::skingen {
namespace {

constexpr char kPreferredFamily[] = "WenQuanYi Micro Hei";

// Characters of the labels, so that a family covering only part of the script is refused.
const QString kSample = QStringLiteral("录音播放暂停停止保存首页视频头像拍摄发布帮助交流登陆");

bool DrawsChinese(const QString& family) {
  if (!QFontDatabase::hasFamily(family)) return false;
  // QRawFont falls back to another family when the asked one is missing; the name check
  // keeps that fallback from passing for the family asked about.
  const QRawFont raw = QRawFont::fromFont(QFont(family), QFontDatabase::SimplifiedChinese);
  if (!raw.isValid() || raw.familyName() != family) return false;
  for (const QChar c : kSample)
    if (!raw.supportsCharacter(c)) return false;
  return true;
}

struct StyleMetrics {
  int pixelSize;
  bool bold;
};

StyleMetrics MetricsOf(TextStyle style) {
  switch (style) {
    case TextStyle::kCaption: return {13, false};
    case TextStyle::kFrameTitle: return {13, true};
    case TextStyle::kAppTitle: return {19, true};
    case TextStyle::kHeading: return {16, true};
    case TextStyle::kHint: return {13, false};
    case TextStyle::kSmall: return {12, false};
    case TextStyle::kButton: return {14, false};
    case TextStyle::kControl: return {14, false};
  }
  return {13, false};
}

}  // namespace

std::optional<Typeface> Typeface::Find() {
  QStringList candidates{kPreferredFamily};
  candidates += QFontDatabase::families(QFontDatabase::SimplifiedChinese);
  candidates += QFontDatabase::families(QFontDatabase::TraditionalChinese);
  for (const QString& family : candidates)
    if (DrawsChinese(family)) return Typeface(family);
  return std::nullopt;
}

QFont Typeface::Font(TextStyle style) const {
  const StyleMetrics metrics = MetricsOf(style);
  QFont font(family_);
  font.setPixelSize(metrics.pixelSize);
  font.setBold(metrics.bold);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

}  // namespace mervo::skingen

#pragma once

#include <QApplication>
#include <QImage>
#include <QString>

#include <string>

namespace mervo::test {

// The one QApplication of a test process, made on first use. It is never destroyed: tearing
// Qt down among the other static objects at exit would outlive the widgets' own statics.
inline QApplication& QtTestApp() {
  static int argc = 1;
  static char name[] = "mervo-test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// A bitmap of one colour written as a BMP file, for skins made by tests.
inline std::string WriteSolidBitmap(const std::string& path, QSize size, QColor colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  image.save(QString::fromStdString(path), "BMP");
  return path;
}

}  // namespace mervo::test

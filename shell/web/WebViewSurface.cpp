#include "shell/web/WebViewSurface.h"

#include <QOpenGLWidget>

namespace mervo {

void PrepareForWebViews(QWidget& window) {
  // A window holding a widget that draws through OpenGL is composed through OpenGL as a whole,
  // and Qt makes its native window for that from the start. The widget stays hidden, so it
  // never makes a context of its own.
  auto* surface = new QOpenGLWidget(&window);
  surface->setObjectName("webViewSurface");
  surface->hide();
}

}  // namespace mervo

#pragma once

class QWidget;

namespace mervo {

// Gives `window` the kind of drawing surface an embedded browser needs, at once and without
// loading the browser engine. Otherwise the window's native window is made again the moment
// the first web page appears: it vanishes for a moment and the clicks of that moment are lost.
void PrepareForWebViews(QWidget& window);

}  // namespace mervo

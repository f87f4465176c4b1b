/*
 * Drawing helpers for the skinned slider: skin colour values are cut to bytes, FillShaded paints
 * nested rounded rectangles that each get lighter, and ProgressMarkEnd turns a position into a
 * pixel along the channel.
 */
#include "skin/SliderShading.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace mervo {

int SkinColourComponent(int32_t value) { return static_cast<int>(value & 0xFF); }

int LightenComponent(int component, std::optional<int> firstStep) {
  if (firstStep) return std::min(component + *firstStep, 255);
  return component <= 245 ? component + 10 : component;
}

void FillShaded(QPainter& painter, QRect rect, QColor colour, std::optional<int> firstStep,
                bool firstInset, Qt::Orientation orientation) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  bool first = true;
  // A horizontal rect 6 high fills at heights 6, 4 and 2 and stops at 0, where isValid turns
  // false.
  while (rect.isValid()) {
    QPainterPath path;
    path.addRoundedRect(rect, 1, 1);
    painter.fillPath(path, colour);
    if (first && firstInset) rect.adjust(1, 1, -1, -1);
    if (!first || !firstInset) {
      if (orientation == Qt::Horizontal)
        rect.adjust(0, 1, 0, -1);
      else
        rect.adjust(1, 0, -1, 0);
    }
    const std::optional<int> step = first ? firstStep : std::nullopt;
    colour = QColor(LightenComponent(colour.red(), step), LightenComponent(colour.green(), step),
                    LightenComponent(colour.blue(), step));
    first = false;
  }
  painter.restore();
}

int ProgressMarkEnd(int channelLength, int32_t position, int32_t maximum) {
  if (maximum == 0) return kProgressMarkStart;
  // The 64-bit product keeps channelLength x position from overflowing; 200 x 30 / 60 gives 9 +
  // 100 = 109.
  return kProgressMarkStart +
         static_cast<int>(static_cast<int64_t>(channelLength) * position / maximum);
}

}  // namespace mervo

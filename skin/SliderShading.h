#pragma once

#include <QColor>
#include <QRect>

#include <cstdint>
#include <optional>

class QPainter;

namespace mervo {

// A skin colour component: only its low byte counts, so -1 (no value) acts as 255.
int SkinColourComponent(int32_t value);

// One component one level lighter. The first level of a fill with a `firstStep` rises by that
// step (capped at 255); every other level rises by 10 unless the component is already above 245.
int LightenComponent(int component, std::optional<int> firstStep);

// Fills `rect` with rounded corners, lighter towards the middle: each level shrinks one pixel
// across the slider (and once on both axes first when `firstInset`), until nothing is left.
void FillShaded(QPainter& painter, QRect rect, QColor colour, std::optional<int> firstStep,
                bool firstInset, Qt::Orientation orientation);

// Where the progress mark ends along the channel: it starts at 9 and covers
// `channelLength` x position / maximum; a maximum of 0 leaves only the start.
int ProgressMarkEnd(int channelLength, int32_t position, int32_t maximum);
inline constexpr int kProgressMarkStart = 9;

}  // namespace mervo

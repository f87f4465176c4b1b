#pragma once

#include "platform/mixer/MixerSystem.h"
#include "platform/wave/WaveSystem.h"

#include <QCoreApplication>
#include <QStringList>

namespace mervo {

// `simple DIR SECONDS [--stereo | --split-left | --split-right | --split-both]`: records a take
// through the simple engine into DIR as the simple page does, 44100 Hz 16-bit: record.wav and
// record.mp3, or in split mode record_Left.* and record_right.* for the channels asked for.
int RecordSimple(QCoreApplication& app, WaveSystem& waves, MixerSystem& mixers,
                 const QStringList& args);

}  // namespace mervo

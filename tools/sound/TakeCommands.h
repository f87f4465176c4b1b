#pragma once

#include "platform/mixer/MixerSystem.h"
#include "platform/wave/WaveSystem.h"

#include <QCoreApplication>
#include <QStringList>

namespace mervo {

// `take FILE.wav SECONDS [effect options] [--stereo]`: records a take through the professional
// engine with the effects mervo-fx takes, 44100 Hz 16-bit, mono unless --stereo.
int RecordTake(QCoreApplication& app, WaveSystem& waves, MixerSystem& mixers,
               const QStringList& args);
// `take-play FILE.wav`: plays a take through the professional engine.
int PlayTake(QCoreApplication& app, WaveSystem& waves, MixerSystem& mixers,
             const QStringList& args);

}  // namespace mervo

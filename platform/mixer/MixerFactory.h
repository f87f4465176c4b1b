/*
 * Declares the factory that turns an audio backend choice into the mixer system serving it.
 */
#pragma once

#include "platform/AudioBackend.h"
#include "platform/mixer/MixerSystem.h"

#include <memory>

namespace mervo {

std::unique_ptr<MixerSystem> CreateMixerSystem(AudioBackend backend);

}  // namespace mervo

/*
 * Builds the mixer model for a sound server from one snapshot of its sinks and sources, and
 * alongside it a list of bindings that tie each model control to a server object. Controls are
 * added line by line and each one is bound right after it is added, so the binding list stays in
 * step with the ids Finish() hands out. The recording destination also yields recordSources, the
 * source names in line order, which the device later uses to map selector items back to sources.
 */
#include "platform/mixer/pulse/PulseMixerMap.h"

#include <algorithm>
#include <cctype>

namespace mervo {
namespace {

MixerControl Volume(const std::string& lineName) {
  return MixerVolumeControl(lineName, kPulseVolumeMax);
}

// Channel counts are clamped to one or two: a six-channel sink gives a stereo line, and a count of
// zero gives a mono one.
MixerModelLine Line(uint32_t type, uint32_t channels, const std::string& name,
                    std::vector<MixerControl> controls) {
  MixerModelLine line;
  line.line.componentType = type;
  line.line.channels = std::clamp<uint32_t>(channels, 1, 2);
  line.line.shortName = name;
  line.line.name = name;
  line.controls = std::move(controls);
  return line;
}

// Each byte goes through unsigned char so that bytes above 127 in UTF-8 descriptions do not reach
// tolower as negative values.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Servers name line inputs by their port ("analog-input-linein") or description ("Line In").
bool IsLineInput(const PulseDevice& source) {
  return Lower(source.activePort).find("line") != std::string::npos ||
         Lower(source.description).find("line in") != std::string::npos;
}

}  // namespace

PulseMixerMap MapPulseMixer(const PulseSnapshot& snapshot, bool chineseNames) {
  PulseMixerMap map;
  map.model.name = "Sound server mixer (" + snapshot.serverName + ")";
  // The binding of each control, in the order Finish() numbers the controls.
  const auto bind = [&](PulseBinding::Kind kind, const std::string& object, uint32_t index) {
    // Ids start at 1 and rise by one per call, so every bind must follow the control it describes;
    // a control added without a bind would shift every later id.
    map.bindings.push_back({static_cast<uint32_t>(map.bindings.size() + 1), kind, object, index});
  };

  // The last sink named as the default wins. Without a match the first sink stands in, and without
  // any sink the lines bind to an empty name with two channels and the label "Speakers".
  const PulseDevice* sink = nullptr;
  for (const PulseDevice& candidate : snapshot.sinks)
    if (candidate.name == snapshot.defaultSink) sink = &candidate;
  if (!sink && !snapshot.sinks.empty()) sink = &snapshot.sinks.front();
  const std::string sinkName = sink ? sink->name : std::string();
  const uint32_t sinkIndex = sink ? sink->index : 0;
  const uint32_t sinkChannels = sink ? sink->channels : 2;
  const std::string speakers = sink ? sink->description : "Speakers";

  MixerModelDestination out;
  out.line = Line(kMixerDstSpeakers, sinkChannels, speakers,
                  {Volume(speakers), MixerMuteControl(speakers)});
  out.line.line.shortName = "Volume";
  bind(PulseBinding::Kind::kSinkVolume, sinkName, sinkIndex);
  bind(PulseBinding::Kind::kSinkMute, sinkName, sinkIndex);
  out.sources.push_back(
      Line(kMixerSrcWaveOut, sinkChannels, "Wave", {Volume("Wave"), MixerMuteControl("Wave")}));
  bind(PulseBinding::Kind::kSinkVolume, sinkName, sinkIndex);
  bind(PulseBinding::Kind::kSinkMute, sinkName, sinkIndex);
  out.sources.push_back(Line(kMixerSrcMicrophone, 1, "Microphone",
                             {Volume("Microphone"), MixerMuteControl("Microphone")}));
  // The speakers' Microphone line has no server object, since its volume and mute act on the
  // loopback module, so its binding carries an empty name and index 0.
  bind(PulseBinding::Kind::kLoopbackVolume, {}, 0);
  bind(PulseBinding::Kind::kLoopbackMute, {}, 0);
  map.model.destinations.push_back(std::move(out));

  std::vector<const PulseDevice*> inputs;
  std::vector<const PulseDevice*> monitors;
  for (const PulseDevice& source : snapshot.sources)
    (source.monitorOf.empty() ? inputs : monitors).push_back(&source);
  // Monitors of other sinks move to the front and the default sink's monitor to the back, keeping
  // the server's order within each group. The comparison uses descriptions because Snapshot stores
  // the monitored sink's description in monitorOf.
  std::stable_partition(monitors.begin(), monitors.end(), [&](const PulseDevice* monitor) {
    return monitor->monitorOf != speakers;
  });

  MixerModelDestination recording;
  recording.line = Line(kMixerDstWaveIn, 2, "Recording Control", {});
  recording.line.line.shortName = "Recording";
  const uint32_t lineCount = static_cast<uint32_t>(inputs.size() + monitors.size());
  // With no sources at all there is neither a selector nor a bind for it, so the ids of the later
  // lines stay aligned.
  if (lineCount > 0) {
    MixerControl selector;
    selector.type = kMixerControlMux;
    selector.flags = kMixerFlagUniform | kMixerFlagMultiple;
    selector.multipleItems = lineCount;
    selector.shortName = "Mux";
    selector.name = "Recording Source";
    // For three lines the selector runs from 0 to 2 in three steps, one item per line.
    selector.maximum = lineCount - 1;
    selector.steps = lineCount;
    recording.line.controls.push_back(selector);
    // The selector is bound after the speakers' lines and before the recording source lines, which
    // is the order in which their controls appear.
    bind(PulseBinding::Kind::kSelector, {}, 0);
  }
  for (const PulseDevice* source : inputs) {
    recording.sources.push_back(Line(IsLineInput(*source) ? kMixerSrcLine : kMixerSrcMicrophone,
                                     source->channels, source->description,
                                     {Volume(source->description)}));
    bind(PulseBinding::Kind::kSourceVolume, source->name, source->index);
    map.recordSources.push_back(source->name);
  }
  for (const PulseDevice* monitor : monitors) {
    // For example, the monitor of a sink described as "Built-in Audio" becomes "Stereo Mix
    // (Built-in Audio)".
    const std::string name =
        std::string(chineseNames ? "混音" : "Stereo Mix") + " (" + monitor->monitorOf + ")";
    recording.sources.push_back(Line(kMixerSrcAnalog, monitor->channels, name, {Volume(name)}));
    bind(PulseBinding::Kind::kSourceVolume, monitor->name, monitor->index);
    map.recordSources.push_back(monitor->name);
  }
  map.model.destinations.push_back(std::move(recording));

  map.model.Finish();
  return map;
}

}  // namespace mervo

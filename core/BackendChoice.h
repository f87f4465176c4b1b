#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mervo {

// One backend of a device family and the name a MERVO_* variable gives it.
template <typename Kind>
struct BackendName {
  Kind kind;
  std::string_view name;
};

template <typename Kind>
struct BackendChoice {
  Kind kind;
  // Why the choice is not plainly what was asked for (an unknown name, a fallback); empty
  // otherwise.
  std::string report;
};

// The one rule for every device family. `backends` lists the family's backends in order of
// preference; the last is the virtual one, which always works. An explicit, known name in
// `requested` wins as it is. An unknown name is reported and counts as no choice. Without a
// choice the first backend that `works` is taken, and taking any but the first is reported.
// Names match exactly: "ALSA" is not "alsa".
struct IndexChoice {
  size_t index;
  std::string report;
};
IndexChoice ChooseBackendIndex(std::string_view variable, std::string_view requested,
                               const std::vector<std::string_view>& names,
                               const std::function<bool(size_t)>& works);

template <typename Kind>
BackendChoice<Kind> ChooseBackend(std::string_view variable, std::string_view requested,
                                  std::span<const BackendName<Kind>> backends,
                                  const std::function<bool(Kind)>& works) {
  std::vector<std::string_view> names;
  for (const auto& backend : backends) names.push_back(backend.name);
  IndexChoice choice = ChooseBackendIndex(variable, requested, names,
                                          [&](size_t i) { return works(backends[i].kind); });
  return {backends[choice.index].kind, std::move(choice.report)};
}

// The backend's name in `backends`; empty when it has none.
template <typename Kind>
std::string_view NameOfBackend(std::span<const BackendName<Kind>> backends, Kind kind) {
  for (const auto& backend : backends)
    if (backend.kind == kind) return backend.name;
  return {};
}

// The value of an environment variable; empty when unset.
std::string EnvironmentValue(const char* variable);

}  // namespace mervo

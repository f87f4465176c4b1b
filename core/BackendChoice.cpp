/*
 * Applies the header's selection rule over plain names and builds its report. A known requested
 * name returns at once, with no report and no probe; an unknown one only adds to the report.
 */
#include "core/BackendChoice.h"

#include <cstdlib>

namespace mervo {

IndexChoice ChooseBackendIndex(std::string_view variable, std::string_view requested,
                               const std::vector<std::string_view>& names,
                               const std::function<bool(size_t)>& works) {
  std::string report;
  if (!requested.empty()) {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == requested) return {i, {}};
    std::string known;
    for (std::string_view name : names) known += (known.empty() ? "" : ", ") + std::string(name);
    report =
        std::string(variable) + "=" + std::string(requested) + " names no backend (" + known + ")";
  }
  // The last backend is taken without calling works when no other works; with names {a, b, v}, a
  // failing and b working, chosen is 1 and the report reads "no a device for VAR: using b".
  size_t chosen = names.size() - 1;
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    if (works(i)) {
      chosen = i;
      break;
    }
  }
  if (chosen != 0) {
    if (!report.empty()) report += "; ";
    report += "no " + std::string(names[0]) + " device for " + std::string(variable) + ": using " +
              std::string(names[chosen]);
  } else if (!report.empty()) {
    report += ": using " + std::string(names[0]);
  }
  return {chosen, report};
}

std::string EnvironmentValue(const char* variable) {
  const char* value = std::getenv(variable);
  return value ? value : "";
}

}  // namespace mervo

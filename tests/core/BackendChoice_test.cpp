#include "core/BackendChoice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mervo {
namespace {

enum class Kind { kServer, kAlsa, kVirtual };
constexpr BackendName<Kind> kBackends[] = {
    {Kind::kServer, "pulse"}, {Kind::kAlsa, "alsa"}, {Kind::kVirtual, "virtual"}};

TEST(BackendChoice, ExplicitNameWinsOtherwiseTheFirstThatWorksAndFallbacksAreReported) {
  const struct {
    const char* requested;
    std::vector<Kind> working;
    Kind chosen;
    std::vector<Kind> probed;
    std::string report;
  } cases[] = {
      // A known name is taken as it is, working or not, and nothing is probed.
      {"alsa", {}, Kind::kAlsa, {}, ""},
      {"virtual", {Kind::kServer}, Kind::kVirtual, {}, ""},
      // No choice: the preference order, reporting anything but the first.
      {"", {Kind::kServer, Kind::kAlsa}, Kind::kServer, {Kind::kServer}, ""},
      {"",
       {Kind::kAlsa},
       Kind::kAlsa,
       {Kind::kServer, Kind::kAlsa},
       "no pulse device for MERVO_X: using alsa"},
      {"",
       {},
       Kind::kVirtual,
       {Kind::kServer, Kind::kAlsa},
       "no pulse device for MERVO_X: using virtual"},
      // Unknown names, letter case included, count as no choice and are reported.
      {"jack",
       {Kind::kServer},
       Kind::kServer,
       {Kind::kServer},
       "MERVO_X=jack names no backend (pulse, alsa, virtual): using pulse"},
      {"ALSA",
       {},
       Kind::kVirtual,
       {Kind::kServer, Kind::kAlsa},
       "MERVO_X=ALSA names no backend (pulse, alsa, virtual); no pulse device for MERVO_X: "
       "using virtual"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requested);
    std::vector<Kind> probed;
    const BackendChoice<Kind> choice =
        ChooseBackend<Kind>("MERVO_X", c.requested, kBackends, [&](Kind kind) {
          probed.push_back(kind);
          return std::find(c.working.begin(), c.working.end(), kind) != c.working.end();
        });
    EXPECT_EQ(choice.kind, c.chosen);
    EXPECT_EQ(probed, c.probed);
    EXPECT_EQ(choice.report, c.report);
  }
  EXPECT_EQ(NameOfBackend<Kind>(kBackends, Kind::kAlsa), "alsa");
}

}  // namespace
}  // namespace mervo

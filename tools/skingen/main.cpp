// Draws the default skin into the program directory at build time: the skin index, the skin
// file and its bitmaps.

#include "tools/skingen/LayoutCheck.h"
#include "tools/skingen/Layouts.h"
#include "tools/skingen/SkinDrawing.h"
#include "tools/skingen/SkinWriter.h"
#include "tools/skingen/Typeface.h"

#include <QGuiApplication>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Prints each problem behind the tool's prefix and gives status 1, so a whole list and a single
// error take the same exit path.
int Fail(const std::vector<std::string>& problems) {
  for (const std::string& p : problems) std::fprintf(stderr, "mervo-skingen: %s\n", p.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace mervo::skingen;
  QGuiApplication app(argc, argv);
  const QStringList args = QGuiApplication::arguments();
  // Exactly one argument, the program directory; a usage error exits with 2, which keeps it apart
  // from the status 1 of a failed build.
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: mervo-skingen PROGRAM_DIR\n");
    return 2;
  }

  const auto typeface = Typeface::Find();
  if (!typeface)
    return Fail({"no installed font can draw Chinese text (install fonts-wqy-microhei)"});

  const std::vector<Window> windows = SkinWindows();
  if (auto problems = CheckLayout(windows, *typeface); !problems.empty()) return Fail(problems);

  std::vector<std::string> problems;
  const DrawnSkin skin = DrawSkin(windows, *typeface, problems);
  // Coverage is checked only when drawing reported nothing, so the list printed holds one stage's
  // problems.
  if (problems.empty()) problems = CheckCoverage(skin);
  if (!problems.empty()) return Fail(problems);

  std::string error;
  // The skin is written only after the layout and coverage checks have both passed.
  if (!WriteSkin(args[1], skin, error)) return Fail({error});
  return 0;
}

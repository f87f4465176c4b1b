#include "core/Paths.h"

#include "core/AsciiCase.h"
#include "core/ProgramDir.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace mervo {
namespace {

// The name of the entry of `dir` that `component` reaches: the exact name when it exists,
// otherwise the alphabetically first entry equal to it without regard to case, otherwise
// `component` itself.
std::string MatchComponent(const std::string& dir, const std::string& component) {
  if (component == "." || component == "..") return component;
  if (PathExists(dir + "/" + component)) return component;
  std::unique_ptr<DIR, int (*)(DIR*)> handle(::opendir(dir.c_str()), &::closedir);
  if (!handle) return component;
  std::string best;
  while (const dirent* entry = ::readdir(handle.get())) {
    const std::string_view name(entry->d_name);
    if (EqualsIgnoringAsciiCase(name, component) && (best.empty() || name < best))
      best.assign(name);
  }
  return best.empty() ? component : best;
}

}  // namespace

bool PathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::string ResolvePath(std::string_view base, std::string_view relative) {
  std::string path(base);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = relative.size();
    const std::string component(relative.substr(start, end - start));
    start = end + 1;
    if (component.empty() || component == ".") continue;
    const std::string name = MatchComponent(path, component);
    if (path != "/") path += '/';
    path += name;
  }
  return path;
}

std::string ProgramPath(std::string_view relative) {
  return ResolvePath(ProgramDirectory(), relative);
}

}  // namespace mervo

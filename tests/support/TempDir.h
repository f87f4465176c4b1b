#pragma once

#include <string>
#include <string_view>

namespace mervo::test {

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes. `hint` becomes part of its name (spaces and Chinese are welcome).
class TempDir {
 public:
  explicit TempDir(std::string_view hint = "mervo");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// Small file helpers for fixtures.
void WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);
// UTF-8 text as GBK bytes; the test fails when it cannot be converted.
std::string Gbk(std::string_view utf8);

}  // namespace mervo::test

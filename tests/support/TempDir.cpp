/*
 * Makes and removes per-test temporary folders and reads, writes and converts fixture bytes.
 * Failures are reported as non-fatal test failures, so the test goes on with whatever value
 * results.
 */
#include "support/TempDir.h"

#include "core/GbkCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace mervo::test {

TempDir::TempDir(std::string_view hint) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / (std::string(hint) + "-XXXXXX")).string();
  // On failure path_ still takes the pattern with its XXXXXX, and the test carries on.
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make " << pattern;
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Errors are swallowed so the destructor never throws, even for a folder that was never made.
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

// A file that cannot be opened reads as an empty string and reports no failure.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string Gbk(std::string_view utf8) {
  const auto gbk = Utf8ToGbk(utf8);
  if (!gbk) ADD_FAILURE() << "not GBK: " << utf8;
  // Text that cannot be converted yields an empty string alongside the failure.
  return gbk.value_or("");
}

}  // namespace mervo::test

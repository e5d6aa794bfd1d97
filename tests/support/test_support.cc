// SPDX-License-Identifier: MIT
#include "support/test_support.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <thread>

namespace brindlex::testing {

// Gives tests their directories and files on disk, plus small text and polling helpers. Both
// public constructors delegate to one that tries random names until it creates a directory, and
// the destructor removes the tree. The file helpers work on raw bytes, so line ends stay as
// written.
TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path().generic_string(), false) {}

TempDir::TempDir(const std::string& parent) : TempDir(parent, true) {}

TempDir::TempDir(const std::string& parent, bool dos_name) {
  // create_directory() is false for a name that exists already, so a name
  // another test or process took is never shared.
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::filesystem::path base = parent;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // 100000 + (0 to 899999) always has six digits, so "bt" and the number fill exactly the eight
    // characters of a DOS name.
    const std::filesystem::path candidate =
        base / (dos_name ? "bt" + std::to_string(100000 + random() % 900000)
                         : "brindlex-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate.generic_string();
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
  // Errors go here instead of being thrown, as a destructor must not throw during cleanup.
  std::error_code ignored;
  // Make everything writable again so that read-only fixtures go too.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // nofollow keeps a symbolic link in the tree from changing the permissions of its target,
    // which may lie outside.
    std::filesystem::permissions(
        it->path(), std::filesystem::perms::owner_all,
        std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) {
  std::error_code ignored;
  // The link itself is looked at, so a dangling symbolic link counts as existing.
  return std::filesystem::symlink_status(path, ignored).type() !=
         std::filesystem::file_type::not_found;
}

std::string WithWords(std::string text,
                      const std::vector<std::pair<std::string, std::string>>& words) {
  for (const auto& [word, value] : words) {
    // The search resumes behind the inserted value, so a value containing its own word is not
    // expanded again: "A-A" with A as "AB" gives "AB-AB". Later words do see values inserted
    // earlier.
    for (std::size_t at = text.find(word); at != std::string::npos;
         at = text.find(word, at + value.size())) {
      text.replace(at, word.size(), value);
    }
  }
  return text;
}

std::string SourcePath(std::string_view relative) {
  return std::string(BRINDLEX_SOURCE_DIR) + "/" + std::string(relative);
}

bool WaitUntil(const std::function<bool()>& condition, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The condition is tested before the clock, so it gets at least one try even with zero seconds.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace brindlex::testing

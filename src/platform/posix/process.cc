// SPDX-License-Identifier: MIT
#include "platform/posix/platform.h"

#include <elf.h>
#include <link.h>

#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

// Handles signals, environment lookups and a 16-bit number for the build. Constructing a platform
// ignores SIGPIPE and SIGXFSZ for the whole process, and destroying it leaves them so. SIGINT is
// ignored only from IgnoreBreak() to RestoreBreak(), which share the saved action and a flag, and
// the destructor restores it as well. The build number is folded from the executable's build-id
// note, or from the version string when no note is found, and is then kept.
extern char** environ;

namespace brindlex::platform::posix {
namespace {

void IgnoreSignal(int signal_number, struct sigaction* previous) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(signal_number, &ignore, previous);
}

// Folds bytes into 16 bits (32-bit FNV-1a, high half xor low half).
std::uint16_t Fold16(std::span<const unsigned char> bytes) {
  std::uint32_t hash = 2166136261U;
  // The xor comes before the multiplication, as FNV-1a demands, and the product wraps modulo 2^32.
  // Empty input keeps the start value 0x811C9DC5, which folds to 0x1CD9.
  for (const unsigned char byte : bytes) hash = (hash ^ byte) * 16777619U;
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
}

// Linux: the GNU build-id note of the executable, which the linker derives from the
// program's content: the same for every run of one build on any machine.
std::span<const unsigned char> ExecutableBuildId() {
  std::span<const unsigned char> found;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto* build_id = static_cast<std::span<const unsigned char>*>(data);
        for (ElfW(Half) index = 0; index < info->dlpi_phnum; ++index) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[index];
          if (segment.p_type != PT_NOTE) continue;
          const std::size_t align = segment.p_align == 8 ? 8 : 4;
          const auto round = [align](std::size_t size) {
            // Rounds up to a multiple of align, which must be a power of two: with 4, a size of 5
            // becomes 8 and 20 stays 20.
            return (size + align - 1) & ~(align - 1);
          };
          const auto* notes =
              reinterpret_cast<const unsigned char*>(info->dlpi_addr + segment.p_vaddr);
          std::size_t offset = 0;
          while (offset + sizeof(ElfW(Nhdr)) <= segment.p_memsz) {
            ElfW(Nhdr) header;
            std::memcpy(&header, notes + offset, sizeof header);
            const std::size_t name_at = offset + sizeof header;
            const std::size_t desc_at = name_at + round(header.n_namesz);
            const std::size_t next = desc_at + round(header.n_descsz);
            // The sizes come from the note's own header, so the note must fit in the segment
            // before its name or content is read.
            if (next > segment.p_memsz) break;
            // The name's size of 4 counts the closing NUL of "GNU", and memcmp() compares that
            // byte too.
            if (header.n_type == NT_GNU_BUILD_ID && header.n_namesz == 4 &&
                std::memcmp(notes + name_at, "GNU", 4) == 0) {
              *build_id = {notes + desc_at, header.n_descsz};
              return 1;
            }
            offset = next;
          }
        }
        return 1;  // the first object is the executable; the libraries do not count
      },
      &found);
  return found;
}

}  // namespace

PosixPlatform::PosixPlatform() {
  IgnoreSignal(SIGPIPE, nullptr);
  IgnoreSignal(SIGXFSZ, nullptr);
}

PosixPlatform::~PosixPlatform() {
  RestoreBreak();
}

std::optional<std::string> PosixPlatform::Environment(std::string_view name) {
  if (environ == nullptr) return std::nullopt;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    // The '=' test keeps "PATH" from matching "PATHEXT=x", and the size test makes sure there is a
    // byte to look at. An entry "NAME=" gives an empty string, not nullopt.
    if (text.size() > name.size() && text.starts_with(name) && text[name.size()] == '=') {
      return std::string(text.substr(name.size() + 1));
    }
  }
  return std::nullopt;
}

// Linux's: options begin with '-' only, text files end their lines in LF.
HostConventions PosixPlatform::Conventions() {
  return HostConventions{false, "\n"};
}

// The shell reads a path back as the bytes it was written in.
std::optional<std::string> PosixPlatform::ShellPath(const std::string& host_path) {
  return host_path;
}

void PosixPlatform::IgnoreBreak() {
  // A second call would save the ignoring action over the original one, and RestoreBreak() could
  // no longer bring that back.
  if (break_ignored_) return;
  IgnoreSignal(SIGINT, &saved_break_);
  break_ignored_ = true;
}

void PosixPlatform::RestoreBreak() {
  // Without a saved action there is nothing to put back; this lets the destructor call it
  // unconditionally.
  if (!break_ignored_) return;
  sigaction(SIGINT, &saved_break_, nullptr);
  break_ignored_ = false;
}

std::uint16_t PosixPlatform::BuildNumber() {
  // The optional, not a zero value, marks the number as not yet computed, since a fold may itself
  // be 0.
  if (!build_number_) {
    const std::span<const unsigned char> build_id = ExecutableBuildId();
    const std::string_view version = BRINDLEX_VERSION;
    build_number_ =
        Fold16(!build_id.empty() ? build_id
                                 : std::span(reinterpret_cast<const unsigned char*>(version.data()),
                                             version.size()));
  }
  return *build_number_;
}

}  // namespace brindlex::platform::posix

// SPDX-License-Identifier: MIT
#include "runtime/run_time_error.h"

namespace brindlex {

// Turns an error number into its message and a call site into a 16-bit number. Raise joins the
// two: it hashes the site with CallSiteId, which first cuts the path down with SourceRelativePath,
// and throws both as one RunTimeError. what() looks the message up again from the stored number.
std::string_view ErrorText(int number) {
  switch (number) {
    case 5: return "Illegal function call";
    case 6: return "Overflow";
    case 7: return "Out of memory";
    case 13: return "Type mismatch";
    case 14: return "Out of string space";
    case 24: return "Device timeout";
    case 25: return "Device fault";
    case 27: return "Out of paper";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 54: return "Bad file mode";
    case 55: return "File already open";
    case 57: return "Device I/O error";
    case 61: return "Disk full";
    case 62: return "Input past end of file";
    case 64: return "Bad file name";
    case 67: return "Too many files";
    case 68: return "Device unavailable";
    case 70: return "Permission denied";
    case 71: return "Disk not ready";
    case 72: return "Disk-media error";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    default: return "Unprintable error";
  }
}

std::string_view SourceRelativePath(std::string_view file) {
  // The last "src/" that begins the path or follows a separator; a compiler
  // may spell the separator either way.
  for (std::size_t at = file.rfind("src"); at != std::string_view::npos;
       at = at == 0 ? std::string_view::npos : file.rfind("src", at - 1)) {
    // Both ends are tested so that "mysrc/" or "src2/" does not count as the component; a rejected
    // match resumes the search one byte to its left.
    const bool starts = at == 0 || file[at - 1] == '/' || file[at - 1] == '\\';
    const bool ends = at + 3 < file.size() && (file[at + 3] == '/' || file[at + 3] == '\\');
    if (starts && ends) return file.substr(at);
  }
  return file;
}

std::uint16_t CallSiteId(CallSite site) {
  // FNV-1a over the file's path within the source tree and the line.
  const std::string_view file = SourceRelativePath(site.file);
  std::uint32_t hash = 2166136261u;
  auto mix = [&hash](unsigned char byte) {
    hash ^= byte;
    hash *= 16777619u;
  };
  for (const char c : file) mix(static_cast<unsigned char>(c));
  const auto line = static_cast<std::uint32_t>(site.line);
  for (int shift = 0; shift < 32; shift += 8) mix(static_cast<unsigned char>(line >> shift));
  // Folds the upper half into the lower, so all 32 bits affect the result.
  return static_cast<std::uint16_t>(hash ^ (hash >> 16));
}

const char* RunTimeError::what() const noexcept {
  // data() ends in a NUL only because ErrorText returns whole string literals.
  return ErrorText(number()).data();
}

void Raise(ErrorCode code, CallSite site) {
  throw RunTimeError(code, CallSiteId(site));
}

}  // namespace brindlex

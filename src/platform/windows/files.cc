// SPDX-License-Identifier: MIT
// Drives, each drive's current directory, the host mapping and files.
#include <string>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "platform/host_name.h"
#include "platform/windows/platform.h"

namespace brindlex::platform::windows {
namespace {

constexpr DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;

// The drive of a full path ("C:\x", "\\?\C:\x"); 0 for one without a letter.
Drive DriveOf(std::wstring_view path) {
  if (path.starts_with(L"\\\\?\\")) path.remove_prefix(4);
  if (path.size() < 2 || path[1] != L':') return 0;
  const char letter = Capital(static_cast<char>(path[0] < 0x80 ? path[0] : 0));
  return letter >= 'A' && letter <= 'Z' ? letter : '\0';
}

// A host path as the system is given it: a path on a drive ("C:\x") with the
// "\\?\" prefix, so that the system adds no name rules of its own (trailing
// dots and spaces, device names in folders) behind the DOS rules' back; a
// device path as it is.
std::wstring SystemPath(const std::string& host_path) {
  std::wstring path = WideFromUtf8(host_path);
  if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') path.insert(0, L"\\\\?\\");
  return path;
}

// The directories of a full path below its drive's root.
std::vector<HostName> DirectoriesOf(std::wstring_view path) {
  if (path.starts_with(L"\\\\?\\")) path.remove_prefix(4);
  path.remove_prefix(path.size() >= 2 ? 2 : path.size());
  std::vector<HostName> directories;
  std::size_t begin = 0;
  while (begin < path.size()) {
    std::size_t end = path.find(L'\\', begin);
    if (end == std::wstring_view::npos) end = path.size();
    if (end > begin) {
      const std::wstring_view name = path.substr(begin, end - begin);
      directories.push_back(HostName{Utf8FromWide(name), Cp437FromWide(name)});
    }
    begin = end + 1;
  }
  return directories;
}

std::wstring CurrentDirectoryPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = win32::GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data());
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length);
  }
}

// The identity of the file an open handle names: the volume serial number
// and the 128-bit file id, or the older 64-bit index where that is missing.
bool IdentityOf(HANDLE handle, FileIdentity* identity) {
  FILE_ID_INFO id{};
  if (win32::GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id) != 0) {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    for (int i = 0; i < 8; ++i) {
      low |= static_cast<std::uint64_t>(id.FileId.Identifier[i]) << (8 * i);
      high |= static_cast<std::uint64_t>(id.FileId.Identifier[8 + i]) << (8 * i);
    }
    *identity = FileIdentity{id.VolumeSerialNumber, {low, high}};
    return true;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (win32::GetFileInformationByHandle(handle, &information) == 0) return false;
  *identity = FileIdentity{
      information.dwVolumeSerialNumber,
      {(static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow,
       0}};
  return true;
}

// Whether another process holds a byte-range lock that refuses this access
// anywhere in the file. Nothing is kept; a file that cannot be locked at
// all has no locks.
Condition ProbeLocks(HANDLE handle, bool for_writing) {
  OVERLAPPED whole{};
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (for_writing ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  if (win32::LockFileEx(handle, flags, 0, MAXDWORD, MAXDWORD, &whole) == 0) {
    const DWORD error = GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_SHARING_VIOLATION
               ? Condition::kLockConflict
               : Condition::kOk;
  }
  OVERLAPPED release{};
  win32::UnlockFileEx(handle, 0, MAXDWORD, MAXDWORD, &release);
  return Condition::kOk;
}

// Whether Windows keeps the name for a device of its own that the DOS
// device names do not stand for: COM0, COM5 to COM9, LPT0, LPT4 to LPT9,
// the superscript forms COM¹ COM² COM³ LPT¹ LPT² LPT³, CONIN$ and CONOUT$,
// in any case, alone or before a point. A file of such a name, made through
// the "\\?\" prefix, is one that Explorer and del cannot remove.
bool WindowsReserves(std::wstring_view name) {
  std::wstring base(name.substr(0, name.find(L'.')));
  while (!base.empty() && base.back() == L' ') base.pop_back();
  for (wchar_t& c : base) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  if (base == L"CONIN$" || base == L"CONOUT$") return true;
  if (base.size() != 4 || (!base.starts_with(L"COM") && !base.starts_with(L"LPT"))) return false;
  const wchar_t last = base[3];
  const bool com = base[0] == L'C';
  return last == L'0' || (last >= (com ? L'5' : L'4') && last <= L'9') || last == L'\u00B9' ||
         last == L'\u00B2' || last == L'\u00B3';
}

// The folder that holds the last component of a path, without a separator
// at its end.
std::wstring ParentOf(std::wstring path) {
  while (!path.empty() && path.back() == L'\\') path.pop_back();
  const std::size_t separator = path.rfind(L'\\');
  path.resize(separator == std::wstring::npos ? 0 : separator);
  if (path.size() == 6 && path.starts_with(L"\\\\?\\")) path += L'\\';  // a drive's root
  return path;
}

}  // namespace

Condition WindowsPlatform::CurrentDrive(Drive* drive) {
  const Drive current = DriveOf(CurrentDirectoryPath());
  if (current == 0) return Condition::kDeviceUnavailable;
  *drive = current;
  return Condition::kOk;
}

Condition WindowsPlatform::QueryDrive(Drive drive) {
  const wchar_t root[] = {static_cast<wchar_t>(drive), L':', L'\\', L'\0'};
  ULARGE_INTEGER free_bytes{};
  return win32::GetDiskFreeSpaceExW(root, &free_bytes, nullptr, nullptr) != 0
             ? Condition::kOk
             : Condition::kDeviceUnavailable;
}

Condition WindowsPlatform::CurrentDirectory(Drive drive, std::vector<HostName>* directories) {
  const std::wstring current = CurrentDirectoryPath();
  if (current.empty()) return Condition::kDeviceUnavailable;
  if (DriveOf(current) == drive) {
    *directories = DirectoriesOf(current);
    return Condition::kOk;
  }
  // The command shell keeps each other drive's directory in "=X:".
  const wchar_t name[] = {L'=', static_cast<wchar_t>(drive), L':', L'\0'};
  std::wstring value(MAX_PATH, L'\0');
  DWORD length =
      win32::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
  if (length >= value.size()) {
    value.resize(length);
    length = win32::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
  }
  value.resize(length < value.size() ? length : 0);
  directories->clear();
  if (DriveOf(value) == drive && value.size() > 2 && value[2] == L'\\') {
    *directories = DirectoriesOf(value);
  }
  return Condition::kOk;
}

Condition WindowsPlatform::HostPath(Drive drive, std::span<const PathComponent> components,
                                    PathUse /*use*/, std::string* host_path) {
  // The file system ignores letter case, so a name needs no lookup, and a new
  // file gets the spelling as written, without trailing points and spaces.
  std::wstring path(1, static_cast<wchar_t>(drive));
  path += L":\\";
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (i > 0) path += L'\\';
    const PathComponent& component = components[i];
    if (component.host) {
      path += WideFromUtf8(*component.host);
      continue;
    }
    if (component.written.empty()) continue;  // only ever the last: a name that ends in '\'
    const std::wstring name = WideFromCp437(HostSpelling(component.written));
    if (name.empty() || WindowsReserves(name)) return Condition::kBadName;
    path += name;
  }
  *host_path = Utf8FromWide(path);
  return Condition::kOk;
}

std::string WindowsPlatform::DevicePath(HostDevice device, Access access) {
  switch (device) {
    case HostDevice::kNull: return "\\\\.\\NUL";
    case HostDevice::kConsole: return access == Access::kRead ? "CONIN$" : "CONOUT$";
    case HostDevice::kSerial1: return "\\\\.\\COM1";
    case HostDevice::kSerial2: return "\\\\.\\COM2";
    case HostDevice::kSerial3: return "\\\\.\\COM3";
    case HostDevice::kSerial4: return "\\\\.\\COM4";
    case HostDevice::kPrinter1: return "\\\\.\\LPT1";
    case HostDevice::kPrinter2: return "\\\\.\\LPT2";
    case HostDevice::kPrinter3: return "\\\\.\\LPT3";
  }
  return "\\\\.\\NUL";
}

std::optional<std::string> WindowsPlatform::ShortName(const std::string& host_path) {
  const std::wstring path = SystemPath(host_path);
  std::wstring short_path(MAX_PATH, L'\0');
  DWORD length = 0;
  for (;;) {
    length = win32::GetShortPathNameW(path.c_str(), short_path.data(),
                                      static_cast<DWORD>(short_path.size()));
    if (length == 0) return std::nullopt;
    if (length < short_path.size()) break;
    short_path.resize(length);
  }
  short_path.resize(length);
  const auto last = [](std::wstring_view full) {
    const std::size_t separator = full.rfind(L'\\');
    return separator == std::wstring_view::npos ? full : full.substr(separator + 1);
  };
  const std::wstring_view name = last(short_path);
  if (name.empty() || name == last(path)) return std::nullopt;
  return Cp437FromWide(name);
}

Condition WindowsPlatform::Identify(const std::string& host_path, FileIdentity* identity) {
  OwnedHandle file(win32::CreateFileW(SystemPath(host_path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return ConditionOf(GetLastError(), FailedCall::kOpen);
  return IdentityOf(file.get(), identity) ? Condition::kOk : Condition::kIoError;
}

Condition WindowsPlatform::OpenForReading(const std::string& host_path, OpenedFile* file) {
  return OpenExisting(host_path, false, file);
}

Condition WindowsPlatform::OpenForWriting(const std::string& host_path, OpenedFile* file) {
  return OpenExisting(host_path, true, file);
}

Condition WindowsPlatform::OpenExisting(const std::string& host_path, bool for_writing,
                                        OpenedFile* file) {
  const std::wstring path = SystemPath(host_path);
  // The attributes first: a directory is no file, and a read-only file is
  // refused for writing to every account, administrators included.
  const DWORD attributes = win32::GetFileAttributesW(path.c_str());
  if (attributes != kNoAttributes) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Condition::kIsDirectory;
    if (for_writing && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return Condition::kAccessDenied;
    }
  }
  // Reading shares reading and writing (a board may go on appending to its
  // log); writing shares reading only. A device is shared both ways, and the
  // console is opened for both directions, which its mode calls need.
  const bool device = !path.starts_with(L"\\\\?\\");
  const bool console = path == L"CONIN$" || path == L"CONOUT$";
  DWORD access = for_writing ? GENERIC_WRITE : GENERIC_READ;
  if (console) access = GENERIC_READ | GENERIC_WRITE;
  const DWORD share = for_writing && !device ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE;
  OwnedHandle handle(win32::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) return ConditionOf(GetLastError(), FailedCall::kOpen);
  DWORD type = FILE_TYPE_UNKNOWN;
  if (const Condition typed = FileTypeOf(handle.get(), &type); typed != Condition::kOk) {
    return typed;
  }
  if (type == FILE_TYPE_DISK) {
    if (const Condition lock = ProbeLocks(handle.get(), for_writing); lock != Condition::kOk) {
      return lock;
    }
  }
  OpenedFile opened;
  opened.character_device = type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
  if (!IdentityOf(handle.get(), &opened.identity)) opened.identity = FileIdentity{};
  opened.handle = Adopt(std::move(handle), type);
  *file = opened;
  return Condition::kOk;
}

Condition WindowsPlatform::HoldWriteLock(Handle /*handle*/) {
  // A disk file opened for writing shares reading only: the open itself
  // refuses every other writer, and no lock is kept.
  return Condition::kOk;
}

Condition WindowsPlatform::CreateFile(const std::string& host_path) {
  OwnedHandle handle(win32::CreateFileW(SystemPath(host_path).c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                        nullptr));
  if (!handle.valid()) return ConditionOf(GetLastError(), FailedCall::kCreate);
  return handle.Close() ? Condition::kOk : Condition::kIoError;
}

Condition WindowsPlatform::ProbeWriting(const std::string& host_path) {
  const std::wstring path = SystemPath(host_path);
  const DWORD attributes = win32::GetFileAttributesW(path.c_str());
  if (attributes == kNoAttributes) {
    const Condition missing = ConditionOf(GetLastError(), FailedCall::kOpen);
    if (missing != Condition::kFileNotFound) return missing;
    const DWORD folder = win32::GetFileAttributesW(ParentOf(path).c_str());
    if (folder == kNoAttributes || (folder & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return Condition::kPathNotFound;
    }
    return Condition::kFileNotFound;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Condition::kIsDirectory;
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return Condition::kAccessDenied;
  return Condition::kOk;
}

Condition WindowsPlatform::ReadFileStart(const std::string& host_path, std::size_t limit,
                                         FileStart* start) {
  *start = FileStart{};
  const std::wstring path = SystemPath(host_path);
  // A device's path has no "\\?\" prefix.
  if (!path.starts_with(L"\\\\?\\")) return Condition::kOk;
  const DWORD attributes = win32::GetFileAttributesW(path.c_str());
  if (attributes == kNoAttributes) return ConditionOf(GetLastError(), FailedCall::kOpen);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Condition::kOk;
  // Shared every way: another program may hold the file open.
  OwnedHandle handle(win32::CreateFileW(path.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) return ConditionOf(GetLastError(), FailedCall::kOpen);
  if (win32::GetFileType(handle.get()) != FILE_TYPE_DISK) return Condition::kOk;
  std::string bytes(limit, '\0');
  std::size_t got = 0;
  while (got < limit) {
    DWORD count = 0;
    const std::size_t left = limit - got;
    const DWORD wanted = left > MAXDWORD ? MAXDWORD : static_cast<DWORD>(left);
    if (win32::ReadFile(handle.get(), bytes.data() + got, wanted, &count, nullptr) == 0) {
      return ConditionOf(GetLastError(), FailedCall::kRead);
    }
    if (count == 0) break;
    got += count;
  }
  bytes.resize(got);
  FileIdentity identity;
  if (!IdentityOf(handle.get(), &identity)) identity = FileIdentity{};
  *start = FileStart{true, std::move(bytes), identity};
  return Condition::kOk;
}

ReadResult WindowsPlatform::Read(Handle handle, std::span<char> into) {
  OpenHandle* open = Find(handle);
  if (open == nullptr) return {Condition::kIoError, 0};
  DWORD count = 0;
  const DWORD wanted = into.size() > MAXDWORD ? MAXDWORD : static_cast<DWORD>(into.size());
  if (win32::ReadFile(open->handle.get(), into.data(), wanted, &count, nullptr) == 0) {
    const DWORD error = GetLastError();
    // A pipe whose writer has gone is at its end.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {};
    return {ConditionOf(error, FailedCall::kRead), 0};
  }
  return {Condition::kOk, count};
}

Condition WindowsPlatform::Write(Handle handle, std::span<const char> bytes, std::size_t* stored) {
  *stored = 0;
  OpenHandle* open = Find(handle);
  if (open == nullptr) return Condition::kIoError;
  // On a disk, one write that stores fewer bytes than given is a full disk;
  // a device or pipe may take its bytes in parts.
  while (*stored < bytes.size()) {
    const std::size_t left = bytes.size() - *stored;
    const DWORD size = left > MAXDWORD ? MAXDWORD : static_cast<DWORD>(left);
    DWORD count = 0;
    if (win32::WriteFile(open->handle.get(), bytes.data() + *stored, size, &count, nullptr) == 0) {
      return ConditionOf(GetLastError(), FailedCall::kWrite);
    }
    *stored += count;
    if (count < size && (open->type == FILE_TYPE_DISK || count == 0)) return Condition::kDiskFull;
  }
  return Condition::kOk;
}

Condition WindowsPlatform::Truncate(Handle handle) {
  OpenHandle* open = Find(handle);
  if (open == nullptr) return Condition::kIoError;
  if (open->type != FILE_TYPE_DISK) return Condition::kOk;
  const LARGE_INTEGER start{};
  if (win32::SetFilePointerEx(open->handle.get(), start, nullptr, FILE_BEGIN) == 0 ||
      win32::SetEndOfFile(open->handle.get()) == 0) {
    return ConditionOf(GetLastError(), FailedCall::kWrite);
  }
  return Condition::kOk;
}

Condition WindowsPlatform::Close(Handle handle) {
  const auto found = handles_.find(handle);
  if (found == handles_.end()) return Condition::kIoError;
  OpenHandle& open = found->second;
  if (open.saved_console_mode) win32::SetConsoleMode(open.handle.get(), *open.saved_console_mode);
  if (open.saved_serial) RestoreSerialLine(open.handle.get(), *open.saved_serial);
  const bool closed = open.handle.Close();
  handles_.erase(found);
  return closed ? Condition::kOk : Condition::kIoError;
}

Condition FileTypeOf(HANDLE handle, DWORD* type) {
  *type = win32::GetFileType(handle);
  if (*type == FILE_TYPE_UNKNOWN) {
    const DWORD error = GetLastError();
    if (error != NO_ERROR) return ConditionOf(error, FailedCall::kOpen);
  }
  return Condition::kOk;
}

Handle WindowsPlatform::Adopt(OwnedHandle handle, DWORD type) {
  const Handle number = next_handle_++;
  OpenHandle open;
  open.type = type;
  open.handle = std::move(handle);
  handles_.emplace(number, std::move(open));
  return number;
}

WindowsPlatform::OpenHandle* WindowsPlatform::Find(Handle handle) {
  const auto found = handles_.find(handle);
  return found == handles_.end() ? nullptr : &found->second;
}

}  // namespace brindlex::platform::windows

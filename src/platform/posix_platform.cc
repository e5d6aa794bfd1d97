// The Platform of Linux and other POSIX systems. PosixCondition() is the one
// place where errno becomes a Condition; everything else only asks whether a
// call was interrupted.
#include "platform/ascii.h"
#include "platform/case_sensitive_host.h"
#include "platform/platform.h"
#include "platform/posix_retry.h"

#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <langinfo.h>
#include <link.h>
#include <locale.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <vector>

extern char** environ;

namespace brindlex::platform {
namespace {

// The kinds of call whose failures are told apart differently.
enum class Call {
  kOpen,            // opening or identifying an existing file
  kCreate,          // creating a new file
  kStandardStream,  // duplicating a standard stream
  kLockProbe,       // flock() without waiting
  kRead,
  kWrite,  // write() and ftruncate()
};

// Whether the directory that would hold the last component of path exists,
// which tells "file not found" from "path not found" after an ENOENT.
bool ParentIsDirectory(const std::string& path) {
  std::string_view name = path;
  while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
  const std::size_t slash = name.rfind('/');
  const std::string parent(slash == std::string_view::npos
                               ? std::string_view(".")
                               : name.substr(0, slash == 0 ? 1 : slash));
  struct stat status {};
  return RetryInterrupted([&] { return stat(parent.c_str(), &status); }) == 0 &&
         S_ISDIR(status.st_mode);
}

Condition PosixCondition(Call call, int error_number, const std::string& path = {}) {
  switch (call) {
    case Call::kLockProbe:
      // Any other refusal means the file system cannot lock, so nobody holds a lock.
      return error_number == EWOULDBLOCK ? Condition::kLockConflict : Condition::kOk;
    case Call::kRead:
      return error_number == EAGAIN ? Condition::kLockConflict : Condition::kIoError;
    case Call::kWrite:
      switch (error_number) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return Condition::kDiskFull;
        case EROFS: return Condition::kWriteProtected;
        case EAGAIN: return Condition::kLockConflict;
        default: return Condition::kIoError;
      }
    case Call::kStandardStream:
      switch (error_number) {
        case EMFILE:
        case ENFILE: return Condition::kTooManyFiles;
        default: return Condition::kDeviceUnavailable;
      }
    case Call::kOpen:
    case Call::kCreate:
      switch (error_number) {
        case ENOENT:
          return ParentIsDirectory(path) ? Condition::kFileNotFound : Condition::kPathNotFound;
        case ENOTDIR: return Condition::kPathNotFound;
        case EMFILE:
        case ENFILE: return Condition::kTooManyFiles;
        case EACCES:
        case EPERM: return Condition::kAccessDenied;
        case EISDIR: return Condition::kIsDirectory;
        case EROFS: return Condition::kWriteProtected;
        case ENXIO:
        case ENODEV:
        case ENOTTY: return Condition::kDeviceUnavailable;
        case EAGAIN: return Condition::kLockConflict;  // a lease or a mandatory lock
        case ENOSPC:
        case EDQUOT: return call == Call::kCreate ? Condition::kDirectoryFull : Condition::kIoError;
        default: return Condition::kIoError;
      }
  }
  return Condition::kIoError;
}

// Closes a descriptor. On Linux the descriptor is released even when close()
// is interrupted, so EINTR is a completed close and is never repeated.
bool CloseDescriptor(int fd) {
  return close(fd) == 0 || errno == EINTR;
}

bool IsTerminalDescriptor(int fd) {
  return RetryInterrupted([&] { return isatty(fd) == 1 ? 1 : -1; }) == 1;
}

// A regular file whose permission bits grant write to nobody: the read-only
// attribute, which refuses writing to every user, root included.
bool IsReadOnlyFile(const struct stat& status) {
  return S_ISREG(status.st_mode) && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Folds bytes into 16 bits (32-bit FNV-1a, high half xor low half).
std::uint16_t Fold16(std::span<const unsigned char> bytes) {
  std::uint32_t hash = 2166136261U;
  for (const unsigned char byte : bytes) hash = (hash ^ byte) * 16777619U;
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
}

// The GNU build-id note of the executable, which the linker derives from the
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
            if (next > segment.p_memsz) break;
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

void IgnoreSignal(int signal_number, struct sigaction* previous) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(signal_number, &ignore, previous);
}

FileIdentity IdentityOf(const struct stat& status) {
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      {static_cast<std::uint64_t>(status.st_ino), 0}};
}

constexpr tcflag_t Flags(int flags) {
  return static_cast<tcflag_t>(flags);
}

// Whether another process holds a lock that refuses this access: a write
// lock refuses reading, any lock refuses writing. Both kinds of advisory
// lock are asked; nothing is kept.
Condition ProbeLocks(int fd, bool for_writing) {
  struct flock range {};
  range.l_type = static_cast<short>(for_writing ? F_WRLCK : F_RDLCK);
  range.l_whence = SEEK_SET;
  // An open-file-description query sees the locks of every other open,
  // including record locks; older kernels only know the per-process query.
  if (RetryInterrupted([&] { return fcntl(fd, F_OFD_GETLK, &range); }) != 0) {
    range = {};
    range.l_type = static_cast<short>(for_writing ? F_WRLCK : F_RDLCK);
    range.l_whence = SEEK_SET;
    if (RetryInterrupted([&] { return fcntl(fd, F_GETLK, &range); }) != 0) range.l_type = F_UNLCK;
  }
  if (range.l_type != F_UNLCK) return Condition::kLockConflict;

  if (RetryInterrupted([&] { return flock(fd, (for_writing ? LOCK_EX : LOCK_SH) | LOCK_NB); }) !=
      0) {
    return PosixCondition(Call::kLockProbe, errno);
  }
  RetryInterrupted([&] { return flock(fd, LOCK_UN); });
  return Condition::kOk;
}

// The terminal behind a handle: /dev/tty and the terminal's own node are
// one terminal.
std::uint64_t TerminalOf(int fd) {
  unsigned int device = 0;
  if (RetryInterrupted([&] { return ioctl(fd, TIOCGDEV, &device); }) == 0) return device;
  struct stat status {};
  if (RetryInterrupted([&] { return fstat(fd, &status); }) == 0) {
    return static_cast<std::uint64_t>(status.st_rdev);
  }
  return 0;
}

// The termios speed of a line speed in bits per second; B0 when there is none.
speed_t SpeedOf(int bits_per_second) {
  switch (bits_per_second) {
    case 75: return B75;
    case 110: return B110;
    case 150: return B150;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
  }
}

// The directories of the host, for the lookup of a name's letter case.
class PosixDirectories final : public DirectoryReader {
 public:
  bool EntryExists(const std::string& path) override {
    struct stat status {};
    return RetryInterrupted([&] { return lstat(path.c_str(), &status); }) == 0;
  }

  bool ListDirectory(const std::string& directory, std::vector<std::string>* names) override {
    DIR* dir = RetryInterrupted([&] { return opendir(directory.c_str()); });
    if (dir == nullptr) return false;
    names->clear();
    int error_number = 0;
    for (;;) {
      const dirent* entry = RetryInterrupted([&] { return readdir(dir); });
      if (entry == nullptr) {
        error_number = errno;
        break;
      }
      const std::string_view name(entry->d_name);
      if (name != "." && name != "..") names->emplace_back(name);
    }
    closedir(dir);
    return error_number == 0;
  }
};

class PosixPlatform final : public Platform {
 public:
  PosixPlatform() {
    // A closed pipe or a file-size limit turns into a failed write, never
    // into the end of the process.
    IgnoreSignal(SIGPIPE, nullptr);
    IgnoreSignal(SIGXFSZ, nullptr);
  }

  ~PosixPlatform() override {
    if (break_ignored_) RestoreBreak();
  }

  std::optional<std::string> Environment(std::string_view name) override {
    if (environ == nullptr) return std::nullopt;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string_view text(*entry);
      if (text.size() > name.size() && text.starts_with(name) && text[name.size()] == '=') {
        return std::string(text.substr(name.size() + 1));
      }
    }
    return std::nullopt;
  }

  bool IsTerminal(StandardStream stream) override {
    return IsTerminalDescriptor(stream == StandardStream::kInput ? STDIN_FILENO : STDOUT_FILENO);
  }

  int TerminalColumns() override {
    if (!IsTerminalDescriptor(STDOUT_FILENO)) return 0;
    winsize size{};
    if (RetryInterrupted([&] { return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size); }) != 0) return 0;
    return size.ws_col;
  }

  bool LocaleIsCp437() override {
    if (!locale_is_cp437_) locale_is_cp437_ = QueryLocaleIsCp437();
    return *locale_is_cp437_;
  }

  bool WriteStandardOutput(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t written =
          RetryInterrupted([&] { return write(STDOUT_FILENO, bytes.data(), bytes.size()); });
      if (written <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
  }

  void IgnoreBreak() override {
    if (break_ignored_) return;
    IgnoreSignal(SIGINT, &saved_break_);
    break_ignored_ = true;
  }

  void RestoreBreak() override {
    if (!break_ignored_) return;
    sigaction(SIGINT, &saved_break_, nullptr);
    break_ignored_ = false;
  }

  void WaitForKey() override {
    timespec pause{0, 100'000'000};
    RetryInterrupted([&] { return nanosleep(&pause, &pause); });
    RetryInterrupted([] { return tcflush(STDIN_FILENO, TCIFLUSH); });
    termios saved{};
    if (RetryInterrupted([&] { return tcgetattr(STDIN_FILENO, &saved); }) != 0) return;
    termios key = saved;
    key.c_lflag &= ~Flags(ICANON | ECHO | ISIG);
    key.c_cc[VMIN] = 1;
    key.c_cc[VTIME] = 0;
    if (RetryInterrupted([&] { return tcsetattr(STDIN_FILENO, TCSANOW, &key); }) == 0) {
      char bytes[64];
      RetryInterrupted([&] { return read(STDIN_FILENO, bytes, 1); });
      // The rest of a key that sends several bytes arrives at once; a pause
      // of a tenth of a second ends it.
      key.c_cc[VMIN] = 0;
      key.c_cc[VTIME] = 1;
      if (RetryInterrupted([&] { return tcsetattr(STDIN_FILENO, TCSANOW, &key); }) == 0) {
        for (int reads = 0; reads < 1024; ++reads) {
          if (RetryInterrupted([&] { return read(STDIN_FILENO, bytes, sizeof bytes); }) <= 0) {
            break;
          }
        }
      }
    }
    RetryInterrupted([&] { return tcsetattr(STDIN_FILENO, TCSANOW, &saved); });
  }

  std::uint16_t BuildNumber() override {
    if (!build_number_) {
      const std::span<const unsigned char> build_id = ExecutableBuildId();
      const std::string_view version = BRINDLEX_VERSION;
      build_number_ = Fold16(
          !build_id.empty()
              ? build_id
              : std::span(reinterpret_cast<const unsigned char*>(version.data()), version.size()));
    }
    return *build_number_;
  }

  // Drive C: is the root directory, and the only drive.
  Condition CurrentDrive(Drive* drive) override {
    *drive = 'C';
    return Condition::kOk;
  }

  Condition QueryDrive(Drive drive) override {
    if (drive != 'C') return Condition::kDeviceUnavailable;
    struct statvfs status {};
    return RetryInterrupted([&] { return statvfs("/", &status); }) == 0
               ? Condition::kOk
               : Condition::kDeviceUnavailable;
  }

  Condition CurrentDirectory(Drive drive, std::vector<HostName>* directories) override {
    if (drive != 'C') return Condition::kDeviceUnavailable;
    std::string host_path;
    if (const Condition found = WorkingDirectory(&host_path); found != Condition::kOk) return found;
    directories->clear();
    std::size_t begin = 0;
    while (begin < host_path.size()) {
      std::size_t end = host_path.find('/', begin);
      if (end == std::string::npos) end = host_path.size();
      if (end > begin) {
        const std::string name = host_path.substr(begin, end - begin);
        directories->push_back(HostName{name, name});
      }
      begin = end + 1;
    }
    return Condition::kOk;
  }

  std::string HostPath(Drive /*drive*/, std::span<const PathComponent> components,
                       PathUse use) override {
    PosixDirectories directories;
    return CaseSensitiveHostPath(directories, "/", components, use);
  }

  std::string DevicePath(HostDevice device, Access /*access*/) override {
    switch (device) {
      case HostDevice::kNull: return "/dev/null";
      case HostDevice::kConsole: return "/dev/tty";
      case HostDevice::kSerial1: return "/dev/ttyS0";
      case HostDevice::kSerial2: return "/dev/ttyS1";
      case HostDevice::kSerial3: return "/dev/ttyS2";
      case HostDevice::kSerial4: return "/dev/ttyS3";
      case HostDevice::kPrinter1: return "/dev/lp0";
      case HostDevice::kPrinter2: return "/dev/lp1";
      case HostDevice::kPrinter3: return "/dev/lp2";
    }
    return "/dev/null";
  }

  Condition Identify(const std::string& host_path, FileIdentity* identity) override {
    struct stat status {};
    if (RetryInterrupted([&] { return stat(host_path.c_str(), &status); }) != 0) {
      return PosixCondition(Call::kOpen, errno, host_path);
    }
    *identity = IdentityOf(status);
    return Condition::kOk;
  }

  Condition OpenForReading(const std::string& host_path, OpenedFile* file) override {
    return OpenExisting(host_path, false, file);
  }

  Condition OpenForWriting(const std::string& host_path, OpenedFile* file) override {
    return OpenExisting(host_path, true, file);
  }

  Condition CreateFile(const std::string& host_path) override {
    const int fd = RetryInterrupted([&] {
      return open(host_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    });
    if (fd < 0) return PosixCondition(Call::kCreate, errno, host_path);
    return CloseDescriptor(fd) ? Condition::kOk : Condition::kIoError;
  }

  Condition ProbeWriting(const std::string& host_path) override {
    struct stat status {};
    if (RetryInterrupted([&] { return stat(host_path.c_str(), &status); }) != 0) {
      const Condition missing = PosixCondition(Call::kOpen, errno, host_path);
      if (missing != Condition::kFileNotFound) return missing;
      std::string parent = host_path;
      while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
      const std::size_t slash = parent.rfind('/');
      parent = slash == std::string::npos ? "." : parent.substr(0, slash == 0 ? 1 : slash);
      if (RetryInterrupted([&] { return access(parent.c_str(), W_OK | X_OK); }) != 0) {
        return PosixCondition(Call::kCreate, errno, host_path);
      }
      return Condition::kFileNotFound;
    }
    if (S_ISDIR(status.st_mode)) return Condition::kIsDirectory;
    if (IsReadOnlyFile(status)) return Condition::kAccessDenied;
    if (RetryInterrupted([&] { return access(host_path.c_str(), W_OK); }) != 0) {
      return PosixCondition(Call::kOpen, errno, host_path);
    }
    return Condition::kOk;
  }

  Condition OpenStandardStream(StandardStream stream, OpenedFile* file) override {
    const int source = stream == StandardStream::kInput ? STDIN_FILENO : STDOUT_FILENO;
    const int fd = RetryInterrupted([&] { return fcntl(source, F_DUPFD_CLOEXEC, 0); });
    if (fd < 0) return PosixCondition(Call::kStandardStream, errno);
    struct stat status {};
    if (RetryInterrupted([&] { return fstat(fd, &status); }) != 0) {
      CloseDescriptor(fd);
      return Condition::kDeviceUnavailable;
    }
    *file = OpenedFile{fd, true, IdentityOf(status)};
    return Condition::kOk;
  }

  Condition SetRawMode(Handle handle) override {
    if (!IsTerminalDescriptor(handle) || raw_handles_.contains(handle)) return Condition::kOk;
    const std::uint64_t terminal = TerminalOf(handle);
    if (auto found = raw_terminals_.find(terminal); found != raw_terminals_.end()) {
      ++found->second.users;
      raw_handles_.emplace(handle, terminal);
      return Condition::kOk;
    }
    termios saved{};
    if (RetryInterrupted([&] { return tcgetattr(handle, &saved); }) != 0)
      return Condition::kIoError;
    termios raw = saved;
    raw.c_lflag &= ~Flags(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    raw.c_iflag &= ~Flags(ICRNL | INLCR | IGNCR | ISTRIP);
    raw.c_oflag &= ~Flags(OPOST);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (RetryInterrupted([&] { return tcsetattr(handle, TCSADRAIN, &raw); }) != 0) {
      return Condition::kIoError;
    }
    raw_terminals_.emplace(terminal, RawTerminal{saved, 1});
    raw_handles_.emplace(handle, terminal);
    return Condition::kOk;
  }

  Condition ConfigureSerialLine(Handle handle, const SerialSettings& settings) override {
    if (!IsTerminalDescriptor(handle)) return Condition::kOk;
    termios line{};
    if (RetryInterrupted([&] { return tcgetattr(handle, &line); }) != 0) return Condition::kIoError;
    if (settings.speed != 0) {
      const speed_t speed = SpeedOf(settings.speed);
      if (speed == B0 || cfsetispeed(&line, speed) != 0 || cfsetospeed(&line, speed) != 0) {
        return Condition::kIoError;
      }
    }
    if (settings.parity == 'N') line.c_cflag &= ~Flags(PARENB);
    if (settings.parity == 'E') line.c_cflag = (line.c_cflag | Flags(PARENB)) & ~Flags(PARODD);
    if (settings.parity == 'O') line.c_cflag |= Flags(PARENB | PARODD);
    if (settings.data_bits != 0) {
      static constexpr tcflag_t kSizes[] = {Flags(CS5), Flags(CS6), Flags(CS7), Flags(CS8)};
      line.c_cflag =
          (line.c_cflag & ~Flags(CSIZE)) | kSizes[static_cast<std::size_t>(settings.data_bits - 5)];
    }
    if (settings.stop_bits == 1) line.c_cflag &= ~Flags(CSTOPB);
    if (settings.stop_bits == 2) line.c_cflag |= Flags(CSTOPB);
    if (RetryInterrupted([&] { return tcsetattr(handle, TCSADRAIN, &line); }) != 0) {
      return Condition::kIoError;
    }
    return Condition::kOk;
  }

  Condition Read(Handle handle, std::span<char> into, std::size_t* got) override {
    *got = 0;
    const ssize_t count = RetryInterrupted([&] { return read(handle, into.data(), into.size()); });
    if (count < 0) return PosixCondition(Call::kRead, errno);
    *got = static_cast<std::size_t>(count);
    return Condition::kOk;
  }

  Condition Write(Handle handle, std::span<const char> bytes, std::size_t* stored) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t count =
          RetryInterrupted([&] { return write(handle, bytes.data() + done, bytes.size() - done); });
      if (count < 0) {
        *stored = done;
        return PosixCondition(Call::kWrite, errno);
      }
      if (count == 0) break;
      done += static_cast<std::size_t>(count);
    }
    *stored = done;
    return done == bytes.size() ? Condition::kOk : Condition::kDiskFull;
  }

  Condition Truncate(Handle handle) override {
    struct stat status {};
    if (RetryInterrupted([&] { return fstat(handle, &status); }) != 0) return Condition::kIoError;
    if (!S_ISREG(status.st_mode)) return Condition::kOk;
    if (RetryInterrupted([&] { return ftruncate(handle, 0); }) != 0) {
      return PosixCondition(Call::kWrite, errno);
    }
    return RetryInterrupted([&] { return lseek(handle, 0, SEEK_SET); }) == 0 ? Condition::kOk
                                                                             : Condition::kIoError;
  }

  Condition Close(Handle handle) override {
    if (auto raw = raw_handles_.find(handle); raw != raw_handles_.end()) {
      // The terminal returns to its own mode when the last raw handle on it goes.
      if (auto terminal = raw_terminals_.find(raw->second); terminal != raw_terminals_.end()) {
        if (--terminal->second.users == 0) {
          RetryInterrupted([&] { return tcsetattr(handle, TCSADRAIN, &terminal->second.saved); });
          raw_terminals_.erase(terminal);
        }
      }
      raw_handles_.erase(raw);
    }
    // The descriptor is released even when close() reports a failure.
    return CloseDescriptor(handle) ? Condition::kOk : Condition::kIoError;
  }

 private:
  struct RawTerminal {
    termios saved;
    int users;
  };

  // The host's current directory, as an absolute host path ("/srv/bbs").
  static Condition WorkingDirectory(std::string* host_path) {
    // A buffer that grows: getcwd(NULL, 0) aborts inside the C library on
    // some failures instead of reporting them.
    constexpr std::size_t kLargestPath = std::size_t{1} << 20;
    std::string buffer(256, '\0');
    while (RetryInterrupted([&] { return getcwd(buffer.data(), buffer.size()); }) == nullptr) {
      if (errno != ERANGE || buffer.size() >= kLargestPath) return Condition::kDeviceUnavailable;
      buffer.resize(buffer.size() * 2);
    }
    *host_path = buffer.c_str();
    return Condition::kOk;
  }

  static bool QueryLocaleIsCp437() {
    // A locale object of its own leaves the process's C locale alone, so no
    // byte handling elsewhere starts to depend on the user's locale.
    const locale_t locale = newlocale(LC_CTYPE_MASK, "", locale_t{});
    if (locale == locale_t{}) return false;
    std::string codeset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    for (char& c : codeset) c = Capital(c);
    return codeset == "IBM437" || codeset == "CP437";
  }

  Condition OpenExisting(const std::string& host_path, bool for_writing, OpenedFile* file) {
    // A FIFO is opened as every reader and writer opens one: reading waits
    // for a writer, writing for a reader. Anything else is opened
    // non-blocking, so that a serial line without carrier cannot hold the
    // open forever.
    struct stat named {};
    const bool named_exists =
        RetryInterrupted([&] { return stat(host_path.c_str(), &named); }) == 0;
    if (named_exists && for_writing && IsReadOnlyFile(named)) return Condition::kAccessDenied;
    const bool waits = named_exists && S_ISFIFO(named.st_mode);
    const int mode = (for_writing ? O_WRONLY : O_RDONLY) | O_CLOEXEC | O_NOCTTY;
    const int fd =
        RetryInterrupted([&] { return open(host_path.c_str(), waits ? mode : mode | O_NONBLOCK); });
    if (fd < 0) return PosixCondition(Call::kOpen, errno, host_path);
    struct stat status {};
    if (RetryInterrupted([&] { return fstat(fd, &status); }) != 0) {
      CloseDescriptor(fd);
      return Condition::kIoError;
    }
    if (S_ISDIR(status.st_mode)) {
      CloseDescriptor(fd);
      return Condition::kIsDirectory;
    }
    const int flags = RetryInterrupted([&] { return fcntl(fd, F_GETFL); });
    if (flags == -1 ||
        RetryInterrupted([&] { return fcntl(fd, F_SETFL, flags & ~O_NONBLOCK); }) == -1) {
      CloseDescriptor(fd);
      return Condition::kIoError;
    }
    if (const Condition lock = ProbeLocks(fd, for_writing); lock != Condition::kOk) {
      CloseDescriptor(fd);
      return lock;
    }
    *file = OpenedFile{fd, S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode), IdentityOf(status)};
    return Condition::kOk;
  }

  std::map<std::uint64_t, RawTerminal> raw_terminals_;  // by terminal
  std::map<Handle, std::uint64_t> raw_handles_;         // handle -> its terminal
  struct sigaction saved_break_ {};
  bool break_ignored_ = false;
  std::optional<bool> locale_is_cp437_;
  std::optional<std::uint16_t> build_number_;
};

}  // namespace

std::unique_ptr<Platform> NewPlatform() {
  return std::make_unique<PosixPlatform>();
}

}  // namespace brindlex::platform

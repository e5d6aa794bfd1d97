// SPDX-License-Identifier: MIT
// without_ptrace COMMAND [ARGUMENT...]: runs COMMAND with ptrace refused (EPERM) to it
// and to every process it starts, as on a build machine whose policy refuses tracing
// (`without_ptrace ctest ...` shows the tests that need it skip). The refusal is a
// seccomp filter of this process alone, which its children inherit: no setting of the
// machine changes.
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

#if defined(__x86_64__)
constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#elif defined(__arm__)
constexpr std::uint32_t kArch = AUDIT_ARCH_ARM;
#else
#error "without_ptrace: no seccomp architecture for this processor"
#endif

constexpr sock_filter Statement(unsigned code, std::uint32_t k) {
  return {static_cast<std::uint16_t>(code), 0, 0, k};
}
constexpr sock_filter Jump(unsigned code, std::uint32_t k, std::uint8_t if_true,
                           std::uint8_t if_false) {
  return {static_cast<std::uint16_t>(code), if_true, if_false, k};
}

constexpr std::uint32_t kRefuse = SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA);

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: without_ptrace COMMAND [ARGUMENT...]\n", stderr);
    return 2;
  }
  // A call of another ABI than the native one (x86-64's x32 calls among them) is refused
  // too, so that no ptrace goes through one.
  sock_filter filter[] = {
    Statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
    Jump(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
    Statement(BPF_RET | BPF_K, kRefuse),
    Statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#if defined(__x86_64__)
    Jump(BPF_JMP | BPF_JGE | BPF_K, __X32_SYSCALL_BIT, 1, 0),
#endif
    Jump(BPF_JMP | BPF_JEQ | BPF_K, __NR_ptrace, 0, 1),
    Statement(BPF_RET | BPF_K, kRefuse),
    Statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0) {
    std::fprintf(stderr, "without_ptrace: the seccomp filter could not be set: %s\n",
                 std::strerror(errno));
    return 2;
  }
  execvp(argv[1], argv + 1);
  std::fprintf(stderr, "without_ptrace: %s: %s\n", argv[1], std::strerror(errno));
  return 127;
}

// brindlex: reads "brindlex.dat" in the current directory, scans the caller
// log it names and writes the report of the last callers. Arguments are
// ignored.
#include "app/program.h"
#include "platform/posix_platform.h"

int main() {
  const auto platform = brindlex::platform::NewPosixPlatform();
  return brindlex::RunProgram(*platform);
}

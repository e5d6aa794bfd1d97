// brindlex: reads "brindlex.dat" in the current directory, scans the caller
// log it names and writes the report of the last callers. Arguments are
// ignored.
#include "app/program.h"
#include "platform/platform.h"

int main() {
  const auto platform = brindlex::platform::NewPlatform();
  return brindlex::RunProgram(*platform);
}

// The program's run: the fixed sequence of steps from the banner to the end.
#ifndef BRINDLEX_APP_PROGRAM_H_
#define BRINDLEX_APP_PROGRAM_H_

#include "platform/platform.h"

namespace brindlex {

// The banner, the first console text: 0xFE, then the program's name.
inline constexpr char kBanner[] = "\xFE Brindlex - last callers list generator";

// Runs the program on the platform and returns the process's exit status:
// 0 after a complete run, 255 after an error.
int RunProgram(platform::Platform& os);

}  // namespace brindlex

#endif  // BRINDLEX_APP_PROGRAM_H_

// The serial lines of the POSIX platform: a line's settings applied through
// termios.
#ifndef BRINDLEX_PLATFORM_POSIX_SERIAL_H_
#define BRINDLEX_PLATFORM_POSIX_SERIAL_H_

#include "platform/platform.h"

namespace brindlex::platform::posix {

Condition ConfigureSerialLine(Handle handle, const SerialSettings& settings);

}  // namespace brindlex::platform::posix

#endif  // BRINDLEX_PLATFORM_POSIX_SERIAL_H_

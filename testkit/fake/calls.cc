// SPDX-License-Identifier: MIT
#include "testkit/fake/calls.h"

namespace brindlex::platform {

// Turns a call kind into its name, with one case for each row of the call list; a value outside
// the list gives "UnknownCall".
std::string_view CallName(Call call) {
  switch (call) {
#define BRINDLEX_FAKE_CALL_NAME(Result, Name, Parameters, Arguments, Record) \
  case Call::k##Name: return #Name;
    BRINDLEX_PLATFORM_CALLS(BRINDLEX_FAKE_CALL_NAME)
#undef BRINDLEX_FAKE_CALL_NAME
  }
  return "UnknownCall";
}

}  // namespace brindlex::platform

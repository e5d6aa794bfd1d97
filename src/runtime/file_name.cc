#include "runtime/file_name.h"
#include "runtime/run_time_error.h"

namespace brindlex {
ResolvedName ResolveFileName(platform::Platform&, std::string_view) { Raise(ErrorCode::kBadFileName); }
std::string HostPathForOpen(platform::Platform&, const ResolvedName&) { return {}; }
std::string HostPathForCreate(platform::Platform&, const ResolvedName&) { return {}; }
std::optional<std::string> ReservedDeviceHostPath(const ResolvedName&) { return std::nullopt; }
}  // namespace brindlex

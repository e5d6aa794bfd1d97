// The files of the POSIX platform: identities, opens and their refusals, the
// creation of a missing file, the probe of the dry run, reads, writes, the
// cut and the close, the reasons a directory cannot be listed. PosixCondition() in posix/files.cc
// is the one place where errno becomes a Condition.
#ifndef BRINDLEX_PLATFORM_POSIX_FILES_H_
#define BRINDLEX_PLATFORM_POSIX_FILES_H_

#include <cstddef>
#include <span>
#include <string>

#include "platform/platform.h"

namespace brindlex::platform::posix {

Condition Identify(const std::string& host_path, FileIdentity* identity);
Condition OpenExisting(const std::string& host_path, Access access, OpenedFile* file);
Condition CreateFile(const std::string& host_path);
Condition ProbeWriting(const std::string& host_path);
Condition ReadFileStart(const std::string& host_path, std::size_t limit, FileStart* start);
Condition OpenStandardStream(StandardStream stream, OpenedFile* file);
ReadResult Read(Handle handle, std::span<char> into);
Condition Write(Handle handle, std::span<const char> bytes, std::size_t* stored);
Condition Truncate(Handle handle);

// Why a directory could not be listed, from the errno of opendir() or, once
// it is open, of readdir(): kPathNotFound when there is no such directory.
Condition DirectoryReadCondition(int error_number, bool opened);

// Closes a descriptor. On Linux the descriptor is released even when close()
// is interrupted, so EINTR is a completed close and is never repeated.
bool CloseDescriptor(int fd);

}  // namespace brindlex::platform::posix

#endif  // BRINDLEX_PLATFORM_POSIX_FILES_H_

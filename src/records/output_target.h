// What a name given for an output is, and so how it is written: a regular
// file (or a new name) is replaced whole; anything else is written in place,
// through its links, and never renamed over.
#pragma once

#include <filesystem>

namespace fragtraj {

// How a target that is a link is taken. A user's own output name may be a
// link to a device or a pipe (/dev/stdout), written in place; a name the
// program chooses (summary.json) is never followed, so a link planted there
// is replaced, not written through.
enum class LinkAtTarget { replaced, followedToStream };

enum class TargetKind {
  replacedFile,   // a regular file, a new name, or a link to either: temporary file, then rename
  ownDescriptor,  // "-", or one of this process's descriptors by name (/dev/stdout, /proc/self/fd/N)
  inPlace,        // a device, a FIFO, a socket, another process's descriptor
  directory,      // refused
};

struct OutputTarget {
  TargetKind kind = TargetKind::replacedFile;
  int descriptor = -1;    // for ownDescriptor
  bool truncate = false;  // for inPlace: a regular file reached through another process's descriptor
};

OutputTarget classifyOutputTarget(const std::filesystem::path& target, LinkAtTarget links);

}  // namespace fragtraj

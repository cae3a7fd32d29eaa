#pragma once
// The class records of the file layer, for the module that registers them.

#include <vector>

namespace core {
struct ClassInfo;
}

namespace io {

// Appends, in this order: the file manager, the file-change manager, the
// disk file system, the zip archive handler, the memory stream, the buffered
// stream and the asynchronous multi-streamer.
void appendFileClasses(std::vector<core::ClassInfo>& classes);

} // namespace io

#pragma once
// An asynchronous request that completed when it was made.

#include "IO/File/Stream.h"

namespace io {

// A request holding the byte count of an operation already done (the caller
// owns the reference).
IAsyncRequest* makeCompletedRequest(std::uint32_t bytes);
// The byte count of a request made by makeCompletedRequest; false for any
// other request.
bool completedRequestBytes(IAsyncRequest* request, std::uint32_t& bytes);

} // namespace io

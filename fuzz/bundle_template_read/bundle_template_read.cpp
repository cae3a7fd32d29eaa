// Fuzz target: the binary form of a bundle template (the template base, then
// the explode switch and the child records), read through
// BundleTemplate::read from a memory stream.

#include "Game/Objects/Base/BundleTemplate.h"
#include "IO/File/MemStream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto* stream = new io::MemStream();
    stream->write(data, static_cast<std::uint32_t>(size));
    stream->seek(io::SeekSet, 0);
    auto* bundle = new world::BundleTemplate();
    bundle->setName("fuzz");
    while (stream->getAvailableBytes() > 0 && bundle->read(*stream)) {
    }
    bundle->release();
    stream->release();
    return 0;
}

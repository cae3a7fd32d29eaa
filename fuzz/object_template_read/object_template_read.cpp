// Fuzz target: the binary form of an object template, read through
// ObjectTemplate::read from a memory stream.

#include "IO/File/MemStream.h"
#include "Scene/Object/ObjectTemplate.h"

#include <cstddef>
#include <cstdint>

namespace {

class FuzzTemplate : public core::RefCounted<world::ObjectTemplate> {
public:
    world::IObject* createObject() override { return nullptr; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto* stream = new io::MemStream();
    stream->write(data, static_cast<std::uint32_t>(size));
    stream->seek(io::SeekSet, 0);
    auto* objectTemplate = new FuzzTemplate();
    // Records follow each other as the kinds append theirs.
    while (stream->getAvailableBytes() > 0 && objectTemplate->read(*stream)) {
    }
    objectTemplate->release();
    stream->release();
    return 0;
}

#pragma once
// Zip archives: the handler that opens them and (in ZipArchive.cpp) the
// mounted archive and its entry streams.
//
// Entries are read only. Small entries (at most 65535 bytes) are inflated
// whole into a memory stream; larger ones are streamed through a pooled zip
// handle. An entry whose checksum does not match fails its open, or the
// read that reaches its end. A damaged archive is refused with one log line.

#include "Core/IRefCounted.h"
#include "IO/File/IArchive.h"

namespace io {

constexpr const char* kClassZipArchiveHandler = "vosk.zum.io.ArchiveHandler.ZIP";
constexpr int kClassIdZipArchiveHandler = static_cast<int>(0xffb1a6fau);

class ZipArchiveHandler final : public core::RefCounted<IArchiveHandler> {
public:
    // Entries up to this size are inflated whole into memory.
    static constexpr std::uint32_t kMaxMemoryEntry = 65535;

    void* queryInterface(int interfaceId) override;
    // The file system resolves the archive's name on disk (getFullFileName);
    // the flag is not used.
    IArchive* openArchive(const std::string& path, IFileSystem* fileSystem, bool flag) override;
    std::string getExtensions() override;
    bool createArchive() override;
};

void* createZipArchiveHandler(int interfaceId, core::IRefCounted* outer);

} // namespace io

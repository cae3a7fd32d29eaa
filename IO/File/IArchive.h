#pragma once
// Archives mounted into the file manager's name space, and the handlers
// that open them by file extension.

#include "IO/File/IFileSystem.h"

namespace io {

constexpr int kIdArchive = 0x63653afe;
constexpr int kIdArchiveHandler = static_cast<int>(0xa483d7fcu);

class IArchiveHandler;

// An archive is a read-only file system; its names are relative to its
// mount point.
class IArchive : public IFileSystem {
public:
    // The handler that opened it (no reference added).
    virtual IArchiveHandler* getHandler() = 0;
    // The path the archive was opened with.
    virtual const std::string& getName() = 0;
    virtual void setMountPoint(const std::string& mountPoint) = 0;
    virtual void setMountFlag(bool flag) = 0;
    virtual bool getMountFlag() = 0;

protected:
    ~IArchive() override = default;
};

class IArchiveHandler : public core::IRefCounted {
public:
    // A new archive (the caller owns it), or null.
    virtual IArchive* openArchive(const std::string& path, IFileSystem* fileSystem, bool flag) = 0;
    // Blank-separated extensions, e.g. "ZIP PK3".
    virtual std::string getExtensions() = 0;
    virtual bool createArchive() = 0;

protected:
    ~IArchiveHandler() override = default;
};

} // namespace io

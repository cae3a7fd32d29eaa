/*
 * Adds one record per file-layer class to a caller's list, giving its id, name and creation
 * function; nothing is created here.
 */
#include "IO/File/FileClasses.h"

#include "Core/ClassManager.h"
#include "IO/File/AsyncMultiStreamer.h"
#include "IO/File/BufferedStream.h"
#include "IO/File/FileChangeManager.h"
#include "IO/File/FileManager.h"
#include "IO/File/LinuxFileSystem.h"
#include "IO/File/MemStream.h"
#include "IO/File/ZipArchive.h"

namespace io {

void appendFileClasses(std::vector<core::ClassInfo>& classes)
{
    // Records go behind those already in the list, and the fields follow the order of
    // core::ClassInfo, so a change to that struct has to be mirrored here.
    classes.push_back({kClassIdFileManager, kClassFileManager, createFileManager});
    classes.push_back({kClassIdFileChangeManager, kClassFileChangeManager, createFileChangeManager});
    classes.push_back({kClassIdFileSystem, kClassFileSystem, createLinuxFileSystem});
    classes.push_back({kClassIdZipArchiveHandler, kClassZipArchiveHandler, createZipArchiveHandler});
    classes.push_back({kClassIdMemStream, kClassMemStream, createMemStream});
    classes.push_back({kClassIdBufferedStream, kClassBufferedStream, createBufferedStream});
    classes.push_back({kClassIdAsyncMultiStreamer, kClassAsyncMultiStreamer, createAsyncMultiStreamer});
}

} // namespace io

#pragma once
// Starts what a program outside the application needs to read a mod's
// files: the system, the settings repository (with the mod folder as
// "GSModDirectory") and a file manager over the disk file system with the
// zip handler and the mod folder as its search path, published as
// g_fileManager. The test client program and the fuzz targets use it.

#include "Core/SettingsRepository.h"
#include "Core/System.h"
#include "IO/File/FileManager.h"
#include "IO/File/IArchive.h"
#include "IO/File/LinuxFileSystem.h"
#include "IO/File/ZipArchive.h"

#include <string>

namespace iotest {

inline void startDiskFileServices(const std::string& modFolder)
{
    core::g_system = new core::System();
    core::g_system->init();
    core::createSettingsRepository();
    core::g_settingsRepository->setString("GSModDirectory", modFolder);
    auto* files = static_cast<io::IFileManager*>(io::createFileManager(io::kIdFileManager, nullptr));
    auto* disk = static_cast<io::IFileSystem*>(io::createLinuxFileSystem(io::kIdFileSystem, nullptr));
    files->setFileSystem(disk);
    disk->release();
    auto* zip = static_cast<io::IArchiveHandler*>(io::createZipArchiveHandler(io::kIdArchiveHandler, nullptr));
    files->addArchiveHandler(zip);
    zip->release();
    files->addSearchPath(modFolder);
    io::g_fileManager = files;
}

} // namespace iotest

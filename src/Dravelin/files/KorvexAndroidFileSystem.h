#pragma once

#include "files/AndroidFileSystem.h"

#include <korvex/FileSystem.h>

#include <boost/shared_ptr.hpp>

#include <memory>
#include <string>

/// The object behind IKorvexFileSystem, which documents the operations. Call SetDevice before any of them.
class CKorvexAndroidFileSystem final : public IKorvexFileSystem {
public:
    /// Takes a share in `device`, which a boost::shared_ptr must own.
    void SetDevice(CKorvexAndroidDevice* device);

    XErrorcode CreateDir(std::string& parent, std::string& name, std::string& entry) override;
    XErrorcode GetFileType(std::string& path, Korvex_FileType* type) override;
    XErrorcode GetFileInfo(std::string& path, std::string& entry) override;
    XErrorcode GetFileList(std::string& path, int deep, std::string& listing) override;
    XErrorcode DeleteFile(std::string& path) override;
    XErrorcode CopyFileToDevice(std::string& files, std::string& phoneFolder, std::string& entries, int* cancel,
                                boost::shared_ptr<IProgressCallback> progress) override;
    XErrorcode CopyFileToLocal(std::string& files, int* cancel, boost::shared_ptr<IProgressCallback> progress) override;

private:
    boost::shared_ptr<CKorvexAndroidDevice> m_device;
    std::unique_ptr<CAndroidFileSystem> m_files;
};

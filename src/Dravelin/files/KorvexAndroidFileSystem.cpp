#include "files/KorvexAndroidFileSystem.h"

#include "Guarded.h"
#include "TimeCovert.h"
#include "device/KorvexAndroidDevice.h"
#include "device/PathList.h"
#include "files/LocalCopy.h"
#include "filesystem/path_utility.h"
#include "json/JsonText.h"
#include "records/JsonCovert.h"

#include <boost/make_shared.hpp>

using ku::filesystem::path_utility;

namespace {

/// The folder levels of a deep listing.
constexpr int kListingDepth = 128;

/// An empty reply leaves `listing` as it was.
XErrorcode FetchListing(CKorvexAndroidDevice& device, CommandType type, const std::string& argument,
                        std::string& listing)
{
    std::string reply;
    const XErrorcode result = device.SendSimpleCommand(type, argument, reply);
    if (!reply.empty())
        listing = std::move(reply);
    return result;
}

} // namespace

boost::shared_ptr<IKorvexFileSystem> CKorvexAndroidDevice::GetFileSystemInstance(const std::string&)
{
    return GuardedOr(boost::shared_ptr<CKorvexAndroidFileSystem>(), [&] {
        auto fileSystem = boost::make_shared<CKorvexAndroidFileSystem>();
        fileSystem->SetDevice(this);
        return fileSystem;
    });
}

XErrorcode CKorvexAndroidDevice::GetRootDirectory(std::string& roots)
{
    return Guarded([&] { return FetchListing(*this, CommandType_GetRootDirectory, "", roots); });
}

void CKorvexAndroidFileSystem::SetDevice(CKorvexAndroidDevice* device)
{
    m_device = device->shared_from_this();
    m_files = std::make_unique<CAndroidFileSystem>(device);
}

XErrorcode CKorvexAndroidFileSystem::CreateDir(std::string& parent, std::string& name, std::string& entry)
{
    return Guarded([&] {
        const auto folder = boost::make_shared<Korvex_FileInfo>();
        folder->Path = path_utility::combine(parent.c_str(), name.c_str(), "/");
        const XErrorcode result = m_files->CreateDirTree(folder->Path);
        if (result != XErrorcode_Success)
            return result;
        folder->FileType = FileType_Folder;
        folder->ShowName = path_utility::get_file_name(folder->Path.c_str());
        folder->ModifyTime = CTimeCovert::LocalTimeSpanToString();
        CJsonConvert::JsonConvert(folder, entry);
        return XErrorcode_Success;
    });
}

XErrorcode CKorvexAndroidFileSystem::GetFileType(std::string& path, Korvex_FileType* type)
{
    return Guarded([&] {
        Korvex_FileInfo info;
        const XErrorcode result = m_files->GetFileInfo(path, info);
        if (result == XErrorcode_Success && type)
            *type = info.FileType;
        return result;
    });
}

XErrorcode CKorvexAndroidFileSystem::GetFileInfo(std::string& path, std::string& entry)
{
    return Guarded([&] {
        const auto info = boost::make_shared<Korvex_FileInfo>();
        const XErrorcode result = m_files->GetFileInfo(path, *info);
        if (result == XErrorcode_Success)
            CJsonConvert::JsonConvert(info, entry);
        return result;
    });
}

XErrorcode CKorvexAndroidFileSystem::GetFileList(std::string& path, int deep, std::string& listing)
{
    return Guarded([&] {
        const std::string argument = json::objectText({{"Deep", deep != 0 ? kListingDepth : 0}, {"Path", path}});
        return FetchListing(*m_device, CommandType_GetFileList, argument, listing);
    });
}

XErrorcode CKorvexAndroidFileSystem::DeleteFile(std::string& path)
{
    return Guarded([&] { return m_files->DeleteFile(MediaFileType_File, "", path); });
}

XErrorcode CKorvexAndroidFileSystem::CopyFileToDevice(std::string& files, std::string& phoneFolder,
                                                      std::string& entries, int* cancel,
                                                      boost::shared_ptr<IProgressCallback> progress)
{
    return m_device->InterImportFile(MediaFileType_File, files, phoneFolder, progress, cancel, entries, "");
}

XErrorcode CKorvexAndroidFileSystem::CopyFileToLocal(std::string& files, int* cancel,
                                                     boost::shared_ptr<IProgressCallback> progress)
{
    return Guarded([&] {
        RecordList<CommonPathParam> entries;
        if (!ReadPathList(files, entries))
            return XErrorcode_BadJson;
        const auto asGiven = [](const std::string& id) { return id; };
        StepResults results;
        if (!LocalCopy(*m_files, cancel, progress).Run(entries, asGiven, PendingFile::Growth::InPlace, results))
            return XErrorcode_Cancelled;
        return results.LastOrFirstFailure();
    });
}

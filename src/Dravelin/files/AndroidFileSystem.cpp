#include "files/AndroidFileSystem.h"

#include "device/KorvexAndroidDevice.h"
#include "files/MediaRecord.h"
#include "files/TransferProgress.h"
#include "filesystem/FileContent.h"
#include "filesystem/file_utility.h"
#include "filesystem/path_utility.h"
#include "json/JsonText.h"
#include "records/JsonCovert.h"

#include <optional>

namespace {

std::string PathArgument(const std::string& path)
{
    return json::objectText({{"Path", path}});
}

/// The request itself travels in the form.
std::string TransferAddress(const CKorvexAndroidDevice& device)
{
    return device.BaseAddress() + "/file?";
}

/// For a request that the phone confirms with kReplyDone.
XErrorcode SendConfirmed(CKorvexAndroidDevice& device, CommandType type, const std::string& argument)
{
    std::string reply;
    const XErrorcode result = device.SendSimpleCommand(type, argument, reply);
    if (result != XErrorcode_Success || reply == kReplyDone)
        return result;
    return reply == kReplyUnauthorized ? XErrorcode_Unauthorized : XErrorcode_Failure;
}

XErrorcode RefusalInFile(const std::string& path, std::uint64_t announcedSize)
{
    constexpr auto kLongestWord = static_cast<std::int64_t>(kReplyBadRequest.size());
    const std::int64_t size = ku::filesystem::file_utility::get_filesize(path.c_str());
    if (size <= 0 || size > kLongestWord || static_cast<std::uint64_t>(size) == announcedSize)
        return XErrorcode_Success;

    std::string content;
    return ReadWholeFile(path, content) ? RefusalIn(content) : XErrorcode_Failure;
}

} // namespace

XErrorcode DownloadInto(const std::string& destination, std::uint64_t announcedSize, PendingFile::Growth growth,
                        Unfinished unfinished, const std::function<XErrorcode(const std::string& path)>& download)
{
    PendingFile file(destination, growth);
    const XErrorcode result = download(file.Path());
    if (result == XErrorcode_Success) {
        if (const XErrorcode refusal = RefusalInFile(file.Path(), announcedSize); refusal != XErrorcode_Success)
            return refusal;
        // A host that opens the file when the first data arrives leaves none for an empty body.
        if (!EntryExists(file.Path()) && !file.Write(""))
            return XErrorcode_Failure;
    } else if (unfinished == Unfinished::Removed) {
        return result;
    }
    if (!file.Commit() && result == XErrorcode_Success)
        return XErrorcode_Failure;
    return result;
}

XErrorcode CAndroidFileSystem::CopyFileToComputer(boost::shared_ptr<CopyFileParam>& job, std::uint64_t announcedSize,
                                                  PendingFile::Growth growth)
{
    INetAccessEvent::Form form = CKorvexAndroidDevice::FileForm(CommandType_DownloadFile, PathArgument(job->SrcPath));
    InterCallbackParam progress(*job);
    return DownloadInto(job->DestPath, announcedSize, growth, Unfinished::Removed, [&](const std::string& path) {
        return m_device->CallNetService([&](INetAccessEvent& net) {
            return net.DownloadFile(TransferAddress(*m_device), path, InterFileTransferCallback, &progress, job->Cancel,
                                    0, &form);
        });
    });
}

XErrorcode CAndroidFileSystem::CopyFileToDevice(boost::shared_ptr<CopyFileParam>& job)
{
    const std::string path = ku::filesystem::path_utility::combine(job->PhoneDir.c_str(), job->DestPath.c_str(), "/");
    const std::string argument =
        json::objectText({{"AlbumID", job->AlbumID}, {"Path", path}, {"Type", job->MediaFileType}});
    INetAccessEvent::Form form = CKorvexAndroidDevice::FileForm(CommandType_UploadFile, argument);
    InterCallbackParam progress(*job);
    std::optional<std::string> reply;
    const XErrorcode result = m_device->CallNetService([&](INetAccessEvent& net) {
        char* response = nullptr;
        const int error = net.UploadFile(TransferAddress(*m_device), job->SrcPath, &response, InterFileTransferCallback,
                                         &progress, job->Cancel, &form);
        if (response)
            reply = response;
        return error;
    });
    if (!reply)
        return result;
    if (const XErrorcode refusal = RefusalIn(*reply); refusal != XErrorcode_Success)
        return refusal;
    if (job->Result) {
        WithNewRecord(job->MediaFileType, [&](auto record) {
            CJsonConvert::JsonConvert(*reply, record);
            job->Result = record;
        });
    }
    return result;
}

XErrorcode CAndroidFileSystem::DeleteFile(MediaFileType type, std::string id, const std::string& path)
{
    const std::string argument = json::objectText({{"ID", id}, {"Path", path}, {"Type", static_cast<int>(type)}});
    return SendConfirmed(*m_device, CommandType_DeleteFile, argument);
}

XErrorcode CAndroidFileSystem::DeleteDir(const std::string& path)
{
    return DeleteFile(MediaFileType_File, "", path);
}

bool CAndroidFileSystem::FileExist(const std::string& path)
{
    return SendConfirmed(*m_device, CommandType_FileExist, PathArgument(path)) == XErrorcode_Success;
}

XErrorcode CAndroidFileSystem::GetFileInfo(const std::string& path, Korvex_FileInfo& out)
{
    std::string reply;
    if (const XErrorcode result = m_device->FetchJudged(CommandType_GetFileInfo, PathArgument(path), reply))
        return result;
    auto record = boost::make_shared<Korvex_FileInfo>();
    CJsonConvert::JsonConvert(reply, record);
    out = *record;
    return XErrorcode_Success;
}

XErrorcode CAndroidFileSystem::CreateDir(const std::string& path)
{
    return SendConfirmed(*m_device, CommandType_CreateDir, PathArgument(path));
}

XErrorcode CAndroidFileSystem::CreateDirTree(const std::string& path)
{
    return CreateDir(path);
}

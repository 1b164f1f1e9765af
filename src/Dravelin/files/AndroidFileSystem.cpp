#include "files/AndroidFileSystem.h"

#include "UniqueFd.h"
#include "device/KorvexAndroidDevice.h"
#include "files/MediaRecord.h"
#include "files/TransferProgress.h"
#include "filesystem/file_utility.h"
#include "filesystem/path_utility.h"
#include "json/JsonText.h"
#include "records/JsonCovert.h"

#include <algorithm>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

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
    if (result != XErrorcode_Success || StatusWordIn(reply) == StatusWord::Done)
        return result;
    return FailureIn(reply);
}

/// Reads the file only as far as it may still be a status word with white space around it, into `content`, which
/// StatusWordIn then judges as it would the whole. False if it cannot be read.
bool ReadAsStatusWord(const std::string& path, std::string& content)
{
    content.clear();
    const UniqueFd file(TEMP_FAILURE_RETRY(open(path.c_str(), O_RDONLY | O_CLOEXEC)));
    if (!file)
        return false;
    char buffer[256];
    ssize_t count = 0;
    while ((count = TEMP_FAILURE_RETRY(read(file.Get(), buffer, sizeof buffer))) > 0) {
        content.append(buffer, static_cast<std::size_t>(count));
        content.erase(0, std::min(content.find_first_not_of(kSpaceAroundWords), content.size()));
        const std::size_t end = content.find_last_not_of(kSpaceAroundWords) + 1;
        if (end > kLongestStatusWord)
            return true;
        // Past this much white space anything more would make it too long a word.
        content.resize(std::min(content.size(), kLongestStatusWord + 1));
    }
    return count == 0;
}

XErrorcode RefusalInFile(const std::string& path, std::uint64_t announcedSize)
{
    const std::int64_t size = ku::filesystem::file_utility::get_filesize(path.c_str());
    if (size <= 0 || static_cast<std::uint64_t>(size) == announcedSize)
        return XErrorcode_Success;

    std::string content;
    return ReadAsStatusWord(path, content) ? RefusalIn(content) : XErrorcode_Failure;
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

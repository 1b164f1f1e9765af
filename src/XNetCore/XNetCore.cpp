#include "XNetCore.h"

#include "format_utility.h"
#include "string_utility.h"

#include <cstdlib>
#include <vector>

namespace {

using Strings = ku::text::string_utility_t<char>;

constexpr int kNoEngine = -1;
constexpr std::chrono::milliseconds kReportInterval(250);

std::size_t Append(const void* data, std::size_t count, void* text)
{
    static_cast<std::string*>(text)->append(static_cast<const char*>(data), count);
    return count;
}

// 0 if the header does not give one.
std::uint64_t ContentLength(const std::string& header)
{
    std::vector<std::string> lines;
    Strings::split_string(header, "\r\n", lines, false);
    for (const std::string& line : lines) {
        std::vector<std::string> parts;
        if (Strings::split_string(line, ":", parts, false) != 2 ||
            Strings::compare_nocase(parts[0].c_str(), "Content-Length") != 0)
            continue;
        if (const std::uint64_t length = ku::text::format_utility_t<char>::str_to_uint64(parts[1].c_str()))
            return length;
    }
    return 0;
}

void Advance(NetCore_Transfer& transfer, std::size_t count)
{
    transfer.done += count;
    const auto time = std::chrono::system_clock::now();
    if (transfer.progress == nullptr || time - transfer.lastReport < kReportInterval)
        return;
    transfer.progress(NetCore_State_Progress, transfer.total, transfer.done, count, transfer.user);
    transfer.lastReport = time;
}

} // namespace

int NetCore_Init()
{
    return 0;
}

void NetCore_UnInit() {}

int NetCore_HttpRequest(const std::string&, const std::string&, std::string&, std::map<std::string, std::string>*, int,
                        int)
{
    return kNoEngine;
}

int NetCore_UploadFile(const std::string&, const std::string&, char**, NetCore_ProgressFunction, void*, int*,
                       std::map<std::string, std::string>*)
{
    return kNoEngine;
}

int NetCore_DownloadFile(const std::string&, const std::string&, NetCore_ProgressFunction, void*, int*, int,
                         std::map<std::string, std::string>*)
{
    return kNoEngine;
}

void NetCore_Free(char* text)
{
    std::free(text);
}

std::size_t OnHttpHead(void* data, std::size_t /*size*/, std::size_t count, void* text)
{
    return Append(data, count, text);
}

std::size_t OnRequestWriteData(void* data, std::size_t /*size*/, std::size_t count, void* text)
{
    return Append(data, count, text);
}

std::size_t OnUploadData(void* buffer, std::size_t /*size*/, std::size_t count, void* transfer)
{
    auto& upload = *static_cast<NetCore_Transfer*>(transfer);
    if (upload.cancel != nullptr && __atomic_load_n(upload.cancel, __ATOMIC_RELAXED) != 0)
        return kNetCoreAbortRead;

    const long taken = upload.file->Read(buffer, count);
    if (taken < 0)
        return kNetCoreAbortRead; // To answer 0 would pass a short file off as a whole one.
    Advance(upload, taken);
    return taken;
}

std::size_t OnDownloadFile(void* data, std::size_t /*size*/, std::size_t count, void* transfer)
{
    auto& download = *static_cast<NetCore_Transfer*>(transfer);
    if (download.total == 0)
        download.total = ContentLength(download.header);

    std::size_t written = 0;
    while (written < count) {
        const long step = download.file->Write(static_cast<const char*>(data) + written, count - written);
        if (step <= 0)
            break;
        written += step;
    }
    Advance(download, written);
    return written;
}

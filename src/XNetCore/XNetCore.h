#pragma once

#include <korvex/Types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// The utility library's HTTP client. It has no transfer engine on this platform, where the host's service carries
// all requests: the three request functions give -1 and touch nothing.

int NetCore_Init();
void NetCore_UnInit();

int NetCore_HttpRequest(const std::string& url, const std::string& body, std::string& response,
                        std::map<std::string, std::string>* headers, int, int);
int NetCore_UploadFile(const std::string& url, const std::string& filePath, char** response,
                       NetCore_ProgressFunction progress, void* user, int* cancel,
                       std::map<std::string, std::string>* headers);
int NetCore_DownloadFile(const std::string& url, const std::string& filePath, NetCore_ProgressFunction progress,
                         void* user, int* cancel, int, std::map<std::string, std::string>* headers);

/// Releases a text that this library allocated.
void NetCore_Free(char* text);

/// The local end of a transfer. Both operations give the number of bytes moved, or -1.
class INetCoreFile {
public:
    virtual ~INetCoreFile() = default;
    virtual long Read(void* buffer, std::size_t count) = 0;
    virtual long Write(const void* bytes, std::size_t count) = 0;
};

/// What OnUploadData and OnDownloadFile work on. It owns nothing that it points to.
struct NetCore_Transfer {
    INetCoreFile* file = nullptr;
    std::uint64_t total = 0; ///< For a download, 0 until `header` gives it.
    std::uint64_t done = 0;
    int* cancel = nullptr; ///< Any value but 0 stops an upload.
    NetCore_ProgressFunction progress = nullptr;
    void* user = nullptr;
    std::string positionFile; ///< Not used: no download position is stored.
    std::string header;
    std::chrono::system_clock::time_point lastReport;
};

/// What OnUploadData answers to make the engine give up.
constexpr std::size_t kNetCoreAbortRead = 0x10000000;

// What a transfer engine calls. Each moves up to `count` bytes, whatever `size` is, and gives the number moved.

/// These two append to the std::string that `text` points to.
std::size_t OnHttpHead(void* data, std::size_t size, std::size_t count, void* text);
std::size_t OnRequestWriteData(void* data, std::size_t size, std::size_t count, void* text);

/// `transfer` points to a NetCore_Transfer. Progress is reported at most four times a second.
std::size_t OnUploadData(void* buffer, std::size_t size, std::size_t count, void* transfer);
/// Gives less than `count` if the file takes no more.
std::size_t OnDownloadFile(void* data, std::size_t size, std::size_t count, void* transfer);

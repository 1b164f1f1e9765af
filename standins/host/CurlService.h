#pragma once

#include <korvex/HostServices.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

/// The host's HTTP service. Its transport errors are libcurl's own numbers; an HTTP status from 400 on is error 22.
/// Any number of threads may call it at once. It keeps connections for the next request and never uses a proxy.
class CurlService final : public INetAccessEvent {
public:
    CurlService();

    /// A download that fails leaves what has arrived of the file.
    int DownloadFile(const std::string& url, const std::string& localPath, NetCore_ProgressFunction progress,
                     void* user, int* cancel, int reserved, Form* form) override;

    int HttpRequest(const std::string& url, const std::string& body, std::string& response, Form* headers, int post,
                    int timeout) override;

    /// The file is the body of a POST. `*response` is valid until the calling thread's next upload.
    int UploadFile(const std::string& url, const std::string& localPath, char** response,
                   NetCore_ProgressFunction progress, void* user, int* cancel, Form* form) override;

private:
    class Transfer;
    using Handle = std::unique_ptr<void, void (*)(void*)>;

    Handle Borrow();
    void GiveBack(Handle handle);

    std::mutex m_mutex;
    std::vector<Handle> m_idle; ///< Each holds the connections of its earlier requests.
};

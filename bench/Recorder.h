#pragma once

#include "CurlService.h"

#include <functional>
#include <string>
#include <vector>

/// The host's HTTP service, able to note what the add-in asks of it and to do just that again without the add-in.
class Recorder final : public INetAccessEvent {
public:
    /// Makes the requests again, leaves the last text reply in its argument, and throws if one fails.
    using Replay = std::function<void(std::string& reply)>;

    /// The requests that `work` makes, which must all come from this thread.
    Replay Record(const std::function<void()>& work);

    int DownloadFile(const std::string& url, const std::string& localPath, NetCore_ProgressFunction progress,
                     void* user, int* cancel, int reserved, Form* form) override;
    int HttpRequest(const std::string& url, const std::string& body, std::string& response, Form* headers, int post,
                    int timeout) override;
    int UploadFile(const std::string& url, const std::string& localPath, char** response,
                   NetCore_ProgressFunction progress, void* user, int* cancel, Form* form) override;

private:
    CurlService m_service;
    bool m_recording = false;
    std::vector<std::function<int(std::string& reply)>> m_requests;
};

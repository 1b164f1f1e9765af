#include "Recorder.h"

#include <stdexcept>
#include <utility>

Recorder::Replay Recorder::Record(const std::function<void()>& work)
{
    m_recording = true;
    work();
    m_recording = false;
    return [requests = std::exchange(m_requests, {})](std::string& reply) {
        for (const auto& request : requests) {
            if (const int error = request(reply))
                throw std::runtime_error("a replayed request failed with error " + std::to_string(error));
        }
    };
}

int Recorder::DownloadFile(const std::string& url, const std::string& localPath, NetCore_ProgressFunction progress,
                           void* user, int* cancel, int reserved, Form* form)
{
    if (m_recording) {
        m_requests.emplace_back([this, url, localPath, reserved, copy = *form](std::string&) mutable {
            return m_service.DownloadFile(url, localPath, nullptr, nullptr, nullptr, reserved, &copy);
        });
    }
    return m_service.DownloadFile(url, localPath, progress, user, cancel, reserved, form);
}

int Recorder::HttpRequest(const std::string& url, const std::string& body, std::string& response, Form* headers,
                          int post, int timeout)
{
    if (m_recording) {
        m_requests.emplace_back([this, url, body, post, timeout](std::string& reply) {
            return m_service.HttpRequest(url, body, reply, nullptr, post, timeout);
        });
    }
    return m_service.HttpRequest(url, body, response, headers, post, timeout);
}

int Recorder::UploadFile(const std::string& url, const std::string& localPath, char** response,
                         NetCore_ProgressFunction progress, void* user, int* cancel, Form* form)
{
    if (m_recording) {
        m_requests.emplace_back([this, url, localPath, copy = *form](std::string&) mutable {
            return m_service.UploadFile(url, localPath, nullptr, nullptr, nullptr, nullptr, &copy);
        });
    }
    return m_service.UploadFile(url, localPath, response, progress, user, cancel, form);
}

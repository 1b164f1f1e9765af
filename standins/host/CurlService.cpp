#include "CurlService.h"

#include <curl/curl.h>

#include <cstdio>
#include <new>
#include <stdexcept>

#include <sys/stat.h>

namespace {

constexpr long kBufferSize = 128 * 1024;

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

/// What the caller of a file transfer wants to hear, and how it can stop it.
struct Watcher {
    NetCore_ProgressFunction progress;
    void* user;
    const int* cancel;
    bool upload;
    curl_off_t reported = 0;
};

int OnTransferInfo(void* context, curl_off_t downTotal, curl_off_t downDone, curl_off_t upTotal, curl_off_t upDone)
{
    Watcher& watcher = *static_cast<Watcher*>(context);
    const curl_off_t done = watcher.upload ? upDone : downDone;
    if (watcher.progress && done > watcher.reported) {
        watcher.progress(NetCore_State_Progress, watcher.upload ? upTotal : downTotal, done, done - watcher.reported,
                         watcher.user);
        watcher.reported = done;
    }
    return watcher.cancel && __atomic_load_n(watcher.cancel, __ATOMIC_RELAXED) == 1;
}

std::size_t AppendTo(char* data, std::size_t, std::size_t size, void* text)
{
    try {
        static_cast<std::string*>(text)->append(data, size);
        return size;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

std::string Escape(const std::string& text)
{
    const std::unique_ptr<char, void (*)(void*)> escaped(
        curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size())), curl_free);
    if (!escaped)
        throw std::bad_alloc();
    return escaped.get();
}

std::string WithQuery(std::string url, const INetAccessEvent::Form* form)
{
    if (!form || url.empty() || url.back() != '?')
        return url;
    for (const auto& [name, value] : *form)
        url += Escape(name) + '=' + Escape(value) + '&';
    url.pop_back();
    return url;
}

} // namespace

/// One request, on a handle borrowed from the service.
class CurlService::Transfer {
public:
    Transfer(CurlService& service, const std::string& url) : m_service(service), m_handle(service.Borrow())
    {
        Set(CURLOPT_URL, url.c_str());
        Set(CURLOPT_PROXY, "");
        Set(CURLOPT_NOSIGNAL, 1L);
        Set(CURLOPT_FAILONERROR, 1L);
        Set(CURLOPT_BUFFERSIZE, kBufferSize);
        AddHeader("Expect:"); // Asking leave to send a large body costs a round trip, or a second if nobody answers.
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() { curl_slist_free_all(m_headers); }

    template <class Value>
    void Set(CURLoption option, Value value)
    {
        curl_easy_setopt(m_handle.get(), option, value);
    }

    void AddHeader(const char* header)
    {
        if (curl_slist* longer = curl_slist_append(m_headers, header))
            m_headers = longer;
    }

    void ReplyInto(std::string& text)
    {
        text.clear();
        Set(CURLOPT_WRITEFUNCTION, AppendTo);
        Set(CURLOPT_WRITEDATA, &text);
    }

    void Watch(Watcher& watcher)
    {
        Set(CURLOPT_XFERINFOFUNCTION, OnTransferInfo);
        Set(CURLOPT_XFERINFODATA, &watcher);
        Set(CURLOPT_NOPROGRESS, 0L);
    }

    int Perform()
    {
        Set(CURLOPT_HTTPHEADER, m_headers);
        const CURLcode result = curl_easy_perform(m_handle.get());
        curl_easy_reset(m_handle.get());
        m_service.GiveBack(std::move(m_handle));
        return result;
    }

private:
    CurlService& m_service;
    Handle m_handle;
    curl_slist* m_headers = nullptr;
};

CurlService::CurlService()
{
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK)
        throw std::runtime_error(curl_easy_strerror(initialised));
}

int CurlService::DownloadFile(const std::string& url, const std::string& localPath, NetCore_ProgressFunction progress,
                              void* user, int* cancel, int, Form* form)
{
    File file(std::fopen(localPath.c_str(), "wbe"), std::fclose);
    if (!file)
        return CURLE_WRITE_ERROR;

    Watcher watcher{progress, user, cancel, false};
    Transfer transfer(*this, WithQuery(url, form));
    transfer.Set(CURLOPT_WRITEDATA, file.get());
    transfer.Watch(watcher);
    if (const int error = transfer.Perform())
        return error;
    return std::fclose(file.release()) == 0 ? CURLE_OK : CURLE_WRITE_ERROR;
}

int CurlService::HttpRequest(const std::string& url, const std::string& body, std::string& response, Form*, int,
                             int timeout)
{
    Transfer transfer(*this, url);
    transfer.Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    transfer.Set(CURLOPT_POSTFIELDS, body.data());
    if (timeout > 0)
        transfer.Set(CURLOPT_TIMEOUT, static_cast<long>(timeout));
    transfer.ReplyInto(response);
    return transfer.Perform();
}

int CurlService::UploadFile(const std::string& url, const std::string& localPath, char** response,
                            NetCore_ProgressFunction progress, void* user, int* cancel, Form* form)
{
    const File file(std::fopen(localPath.c_str(), "rbe"), std::fclose);
    struct stat status = {};
    if (!file || fstat(fileno(file.get()), &status) != 0 || !S_ISREG(status.st_mode))
        return CURLE_READ_ERROR;

    thread_local std::string reply;
    Watcher watcher{progress, user, cancel, true};
    Transfer transfer(*this, WithQuery(url, form));
    transfer.AddHeader("Content-Type: application/octet-stream");
    transfer.Set(CURLOPT_POST, 1L);
    transfer.Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(status.st_size));
    transfer.Set(CURLOPT_READDATA, file.get());
    transfer.ReplyInto(reply);
    transfer.Watch(watcher);
    const int error = transfer.Perform();
    if (response && !reply.empty())
        *response = reply.data();
    return error;
}

CurlService::Handle CurlService::Borrow()
{
    const std::lock_guard lock(m_mutex);
    if (m_idle.empty())
        return {curl_easy_init(), curl_easy_cleanup};
    Handle handle = std::move(m_idle.back());
    m_idle.pop_back();
    return handle;
}

void CurlService::GiveBack(Handle handle)
{
    const std::lock_guard lock(m_mutex);
    if (handle)
        m_idle.push_back(std::move(handle));
}

#pragma once

// The host's side, in memory, for the tests of libDravelin's classes.

#include <korvex/Korvex.h>

#include <boost/make_shared.hpp>

#include <chrono>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

class CKorvexAndroidDevice;

/// What several threads add to while a test reads it.
template <class Entry>
class Recorded {
public:
    void Add(Entry entry)
    {
        const std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }

    std::vector<Entry> All() const
    {
        const std::lock_guard lock(m_mutex);
        return m_entries;
    }

    std::vector<Entry> Take()
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_entries, {});
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

struct Request {
    enum Kind {
        Post,
        Download,
        Upload
    };

    Kind kind = Post;
    std::string url;
    std::string body;      ///< Of a post, as sent; of an upload, the file's content.
    int type = 0;          ///< From the body or the form.
    std::string data;      ///< Likewise, decoded.
    std::string localPath; ///< Of a transfer.
    int timeout = 0;       ///< Of a post.
    int* cancel = nullptr; ///< Of a transfer.
};

/// The phone's answer. A download writes `text` to its file even with an `error`, as a broken transfer would.
struct Answer {
    std::string text;
    int error = 0;
};

class FakeNet final : public INetAccessEvent {
public:
    /// Set before the requests start. By default every reply is empty.
    std::function<Answer(const Request&)> answer = [](const Request&) { return Answer{}; };
    Recorded<Request> requests;
    /// False for a host that opens the file only when data arrives, so that an empty body leaves no file at all.
    bool writesEmptyFiles = true;

    void AlwaysAnswer(const std::string& text, int error = 0);

    /// Takes the requests made so far, each as "type data".
    std::vector<std::string> TakeCommands();

    // A transfer reports its progress once, when it is complete.
    int DownloadFile(const std::string& url, const std::string& localPath, NetCore_ProgressFunction progress,
                     void* user, int* cancel, int reserved, Form* form) override;
    int HttpRequest(const std::string& url, const std::string& body, std::string& response, Form* headers, int post,
                    int timeout) override;
    int UploadFile(const std::string& url, const std::string& localPath, char** response,
                   NetCore_ProgressFunction progress, void* user, int* cancel, Form* form) override;
};

struct Report {
    int total;
    int current;
    std::string argument; ///< "(null)" for a null pointer, "(user)" for RecordingProgress::user.
    float scale;
    float position;
};
bool operator==(const Report& a, const Report& b);
std::ostream& operator<<(std::ostream& out, const Report& report);

class RecordingProgress final : public IProgressCallback {
public:
    /// An opaque value for Backup and Restore. Reading it as a text would crash.
    static void* const user;
    Recorded<Report> reports;

    void OnProgress(int total, int current, const char* argument, float scale, float position) override;
};

class RecordingList final : public IGetInfoListCallback {
public:
    /// The list and the user text of each call.
    std::vector<std::pair<std::string, std::string>> calls;

    void OnGetInfoList(std::string& json, std::string& userText) override { calls.emplace_back(json, userText); }
};

struct DeviceEvent {
    boost::shared_ptr<IKorvexDevice> device;
    Korvex_DeviceChange change;
};

class RecordingEvents final : public IKorvexDeviceEvent {
public:
    Recorded<DeviceEvent> events;
    /// Runs inside each call, once it is recorded.
    std::function<void(const DeviceEvent&)> then;

    void OnDeviceChanged(boost::shared_ptr<IKorvexDevice> device, Korvex_DeviceChange change) override;
};

/// Turns the log on and collects its lines, without their prefix, until the end of the scope.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();

    std::vector<std::string> Lines() const;
    bool Has(const std::string& line) const;
};

/// Until the end of the scope the library's pauses are recorded, in milliseconds, and take no time.
class SkippedPauses {
public:
    SkippedPauses();
    ~SkippedPauses();

    std::vector<int> Take();
};

/// A device as a pairing from `ip` would make it; in USB mode if that is empty. A `serial` is the phone's, as USB
/// discovery knows it.
boost::shared_ptr<CKorvexAndroidDevice> MakeDevice(boost::shared_ptr<INetAccessEvent> net,
                                                   const std::string& ip = "192.168.1.5",
                                                   const std::string& serial = "");

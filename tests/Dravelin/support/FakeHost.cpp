#include "FakeHost.h"

#include "DravelinModule.h"
#include "GUIDHelp.h"
#include "Pause.h"
#include "TestSupport.h"
#include "USBDevice.h"
#include "device/KorvexAndroidDevice.h"
#include "writelog.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <sys/mman.h>

namespace {

constexpr int kWriteError = 23;
constexpr int kReadError = 26;

Recorded<std::string> g_logLines;
Recorded<int> g_pauses;

std::string PercentDecode(const std::string& text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

Request Transfer(Request::Kind kind, const std::string& url, const std::string& localPath, int* cancel,
                 const INetAccessEvent::Form& form)
{
    return {kind, url, "", std::stoi(form.at("type")), form.at("data"), localPath, 0, cancel};
}

void ReportDone(NetCore_ProgressFunction progress, void* user, std::size_t bytes)
{
    if (progress)
        progress(NetCore_State_Progress, bytes, bytes, bytes, user);
}

} // namespace

void FakeNet::AlwaysAnswer(const std::string& text, int error)
{
    answer = [=](const Request&) { return Answer{text, error}; };
}

std::vector<std::string> FakeNet::TakeCommands()
{
    std::vector<std::string> commands;
    for (const Request& request : requests.Take())
        commands.push_back(std::to_string(request.type) + " " + request.data);
    return commands;
}

int FakeNet::DownloadFile(const std::string& url, const std::string& localPath, NetCore_ProgressFunction progress,
                          void* user, int* cancel, int, Form* form)
{
    const Request request = Transfer(Request::Download, url, localPath, cancel, *form);
    requests.Add(request);
    const Answer given = answer(request);
    if (given.text.empty() && !writesEmptyFiles)
        return given.error;
    std::ofstream file(localPath, std::ios::binary);
    if (!(file << given.text).flush())
        return kWriteError;
    ReportDone(progress, user, given.text.size());
    return given.error;
}

int FakeNet::HttpRequest(const std::string& url, const std::string& body, std::string& response, Form*, int,
                         int timeout)
{
    Request request{Request::Post, url, body, 0, "", "", timeout, nullptr};
    const std::string typeKey = "type=";
    const std::string dataKey = "&data=";
    if (body.rfind(typeKey, 0) == 0) {
        request.type = std::stoi(body.substr(typeKey.size()));
        request.data = PercentDecode(body.substr(body.find(dataKey) + dataKey.size()));
    }
    requests.Add(request);
    const Answer given = answer(request);
    response = given.text;
    return given.error;
}

int FakeNet::UploadFile(const std::string& url, const std::string& localPath, char** response,
                        NetCore_ProgressFunction progress, void* user, int* cancel, Form* form)
{
    Request request = Transfer(Request::Upload, url, localPath, cancel, *form);
    // As a host would, it reports a file that it cannot read, whatever the reason, by a result: a name too long for
    // the file system included.
    std::ifstream file(localPath, std::ios::binary);
    std::error_code error;
    const bool readable = file && std::filesystem::is_regular_file(localPath, error);
    if (readable)
        request.body.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    requests.Add(request);
    if (!readable)
        return kReadError;
    thread_local Answer given;
    given = answer(request);
    ReportDone(progress, user, request.body.size());
    if (!given.text.empty())
        *response = given.text.data();
    return given.error;
}

bool operator==(const Report& a, const Report& b)
{
    return a.total == b.total && a.current == b.current && a.argument == b.argument && a.scale == b.scale &&
           std::abs(a.position - b.position) < 0.01F;
}

std::ostream& operator<<(std::ostream& out, const Report& report)
{
    return out << '(' << report.total << ", " << report.current << ", " << report.argument << ", " << report.scale
               << ", " << report.position << ')';
}

void* const RecordingProgress::user = mmap(nullptr, 1, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

void RecordingProgress::OnProgress(int total, int current, const char* argument, float scale, float position)
{
    const char* text = !argument ? "(null)" : argument == user ? "(user)" : argument;
    reports.Add({total, current, text, scale, position});
}

void RecordingEvents::OnDeviceChanged(boost::shared_ptr<IKorvexDevice> device, Korvex_DeviceChange change)
{
    events.Add({device, change});
    if (then)
        then({device, change});
}

LogCapture::LogCapture()
{
    g_logLines.Take();
    CWriteLog::Get()->InitLog("", 1);
    CWriteLog::Get()->SetObserver(
        [](const std::string& line) { g_logLines.Add(line.substr(std::string("Dravelin---").size())); });
}

LogCapture::~LogCapture()
{
    CWriteLog::Get()->SetObserver(nullptr);
}

std::vector<std::string> LogCapture::Lines() const
{
    return g_logLines.All();
}

bool LogCapture::Has(const std::string& line) const
{
    const std::vector<std::string> lines = Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

SkippedPauses::SkippedPauses()
{
    g_pauses.Take();
    ReplacePauses([](std::chrono::milliseconds duration) { g_pauses.Add(static_cast<int>(duration.count())); });
}

SkippedPauses::~SkippedPauses()
{
    ReplacePauses(nullptr);
}

std::vector<int> SkippedPauses::Take()
{
    return g_pauses.Take();
}

boost::shared_ptr<CKorvexAndroidDevice> MakeDevice(boost::shared_ptr<INetAccessEvent> net, const std::string& ip,
                                                   const std::string& serial)
{
    _AtlModuleAndroid.Init();
    const auto descriptor = boost::make_shared<USBDevice>();
    descriptor->m_ip = ip;
    descriptor->m_phoneId = serial;
    descriptor->m_adbSerial = serial;
    descriptor->m_serial = CGUIDHelp::CreateGUID_N();
    auto device = boost::make_shared<CKorvexAndroidDevice>();
    device->SetNetAccessEvent(std::move(net));
    device->SetUsbDevice(descriptor);
    return device;
}

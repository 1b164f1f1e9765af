#include "AppUtil.h"
#include "Guarded.h"
#include "USBDevice.h"
#include "device/KorvexAndroidDevice.h"
#include "files/AndroidFileSystem.h"

namespace {

// The host's transport errors that mean a lost connection.
constexpr int kCannotConnect = 7;
constexpr int kCannotSend = 55;
constexpr int kCannotReceive = 56;

bool IsLostConnection(XErrorcode result)
{
    const int error = result - XErrorcode_Transport;
    return error == kCannotConnect || error == kCannotSend || error == kCannotReceive;
}

std::string EncodeForm(CommandType type, const std::string& json)
{
    std::string data;
    CAppUtil::URLEncode(json, data);
    return "type=" + std::to_string(type) + "&data=" + std::move(data);
}

} // namespace

std::string CKorvexAndroidDevice::BaseAddress() const
{
    const std::string host = m_connectMode == ConnectMode_Wifi ? m_descriptor->m_ip : kLoopback;
    return "http://" + host + ":" + std::to_string(m_httpPort);
}

XErrorcode CKorvexAndroidDevice::CallNetService(const std::function<int(INetAccessEvent&)>& call) const
{
    std::unique_lock lock(m_mutex);
    const boost::shared_ptr<INetAccessEvent> service = m_netService;
    lock.unlock();
    if (!service)
        return XErrorcode_Failure;
    return Guarded([&] {
        const int error = call(*service);
        return error == 0 ? XErrorcode_Success : XErrorcode_Transport + error;
    });
}

XErrorcode CKorvexAndroidDevice::Post(const char* path, const std::string& body, std::string& reply, int timeout) const
{
    const std::string url = BaseAddress() + path;
    return CallNetService([&](INetAccessEvent& net) { return net.HttpRequest(url, body, reply, nullptr, 1, timeout); });
}

XErrorcode CKorvexAndroidDevice::InterHttpPost(CommandType type, const std::string& json, std::string& reply,
                                               int timeout)
{
    const std::string body = EncodeForm(type, json);
    const XErrorcode result = Post("/msg", body, reply, timeout);
    if (!IsLostConnection(result) || !Reconnect())
        return result;
    // The address is formed anew: if the reconnect had to move a USB forward, the old port is another program's.
    return Post("/msg", body, reply, kNoTimeout);
}

XErrorcode CKorvexAndroidDevice::SendSimpleCommand(CommandType type, const std::string& json, std::string& reply)
{
    return InterHttpPost(type, json, reply, kNoTimeout);
}

XErrorcode CKorvexAndroidDevice::Fetch(CommandType type, const std::string& json, std::string& reply)
{
    reply.clear();
    return SendSimpleCommand(type, json, reply);
}

XErrorcode CKorvexAndroidDevice::FetchJudged(CommandType type, const std::string& json, std::string& out)
{
    std::string reply;
    const XErrorcode result = SendSimpleCommand(type, json, reply);
    if (const XErrorcode refusal = Judged(result, reply); refusal != result)
        return refusal;
    out = std::move(reply);
    return result;
}

XErrorcode CKorvexAndroidDevice::SendAndForget(CommandType type, const std::string& json)
{
    std::string reply;
    return SendSimpleCommand(type, json, reply);
}

XErrorcode CKorvexAndroidDevice::SendAndJudge(CommandType type, const std::string& json)
{
    std::string reply;
    return FetchJudged(type, json, reply);
}

XErrorcode CKorvexAndroidDevice::DeliverList(CommandType type, const std::string& json, const ListSink& sink,
                                             std::string& userText, const char* whenEmpty)
{
    std::string reply;
    const XErrorcode result = SendSimpleCommand(type, json, reply);
    if (result != XErrorcode_Success || !sink)
        return result;
    if (reply.empty())
        reply = whenEmpty;
    sink->OnGetInfoList(reply, userText);
    return XErrorcode_Success;
}

INetAccessEvent::Form CKorvexAndroidDevice::FileForm(CommandType type, const std::string& json)
{
    return {{"type", std::to_string(type)}, {"data", json}};
}

XErrorcode CKorvexAndroidDevice::InterHttpFile(CommandType type, const std::string& json, const std::string& localPath)
{
    const std::string url = BaseAddress() + "/file?" + EncodeForm(type, json);
    INetAccessEvent::Form form = FileForm(type, json);
    return DownloadInto(localPath, 0, PendingFile::Growth::InPlace, Unfinished::Kept, [&](const std::string& path) {
        return CallNetService(
            [&](INetAccessEvent& net) { return net.DownloadFile(url, path, nullptr, nullptr, nullptr, 0, &form); });
    });
}

XErrorcode CKorvexAndroidDevice::InterHttpFileNew(CommandType type, const std::string& json,
                                                  const std::string& localPath)
{
    return InterHttpFile(type, json, localPath);
}

#pragma once

// What the host implements. The add-in calls these from the host's own threads and from its pairing and notice threads,
// at times at once. The order of the operations is the binary contract. No interface has a virtual destructor, so make
// every boost::shared_ptr from the concrete class. An exception thrown here goes no further than the add-in.

#include <korvex/Types.h>

#include <boost/shared_ptr.hpp>

#include <map>
#include <string>

class IKorvexDevice;

/// The host's HTTP service, which carries all traffic to the companion application.
///
/// Each operation blocks, and returns 0 or a transport error n, which the caller of the add-in gets back as
/// XErrorcode_Transport + n. 7 (cannot connect), 55 (cannot send) and 56 (cannot receive) mean a lost connection: after
/// one of them from HttpRequest the device reconnects and sends the request once more.
class INetAccessEvent {
public:
    /// The variables "type" and "data", not encoded. They belong in the query if `url` ends in "?".
    using Form = std::map<std::string, std::string>;

    /// Writes the body of `url` to the file `localPath`; returns 0 only if all of it is there. An empty body needs no
    /// file: the add-in makes it. `progress` (to be called with `user`) and `cancel` may be null; `*cancel` becomes 1
    /// to stop the transfer. `reserved` is 0.
    virtual int DownloadFile(const std::string& url, const std::string& localPath, NetCore_ProgressFunction progress,
                             void* user, int* cancel, int reserved, Form* form) = 0;

    /// Posts the form-encoded `body` and puts the reply into `response`. `headers` is null and `post` is 1. `timeout`
    /// is in seconds, -1 for none.
    virtual int HttpRequest(const std::string& url, const std::string& body, std::string& response, Form* headers,
                            int post, int timeout) = 0;

    /// Sends the file `localPath`, and may point `*response` at the reply. That text stays the host's: the add-in
    /// copies it at once, on the same thread. The other arguments are those of DownloadFile.
    virtual int UploadFile(const std::string& url, const std::string& localPath, char** response,
                           NetCore_ProgressFunction progress, void* user, int* cancel, Form* form) = 0;

protected:
    ~INetAccessEvent() = default;
};

class IProgressCallback {
public:
    /// Step `current` of `total` has come to `position` of `scale`. `argument` is the caller's own value handed back:
    /// a text, null, or for Backup and Restore the `user` pointer. Each operation says what its numbers count.
    virtual void OnProgress(int total, int current, const char* argument, float scale, float position) = 0;

protected:
    ~IProgressCallback() = default;
};

class IGetInfoListCallback {
public:
    /// The whole list, once, on the thread that asked for it. `json` is valid during the call only.
    virtual void OnGetInfoList(std::string& json, std::string& userText) = 0;

protected:
    ~IGetInfoListCallback() = default;
};

class IKorvexDeviceEvent {
public:
    /// An arrival comes on the monitor's pairing thread, one at a time: the next phone is announced when this call has
    /// returned. Meanwhile up to 32 further pairings wait, and notices past them are dropped.
    /// It may call any operation of the device and the monitor, but not DestroyInstance, which would wait for it. A
    /// removal comes on the device's notice thread. The host may keep `device` for as long as it likes.
    virtual void OnDeviceChanged(boost::shared_ptr<IKorvexDevice> device, Korvex_DeviceChange change) = 0;

protected:
    ~IKorvexDeviceEvent() = default;
};

/// Accepted by IKorvexMonitorAddin::RegisterMonitorEvent; the Android add-in has no such events.
class IKorvexMonitorEvent {
protected:
    ~IKorvexMonitorEvent() = default;
};

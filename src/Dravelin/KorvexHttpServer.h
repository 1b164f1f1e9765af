#pragma once

#include <korvex/Export.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

struct HttpConnection;
struct MHD_Daemon;

/// What a data event tells of.
enum HttpDataType : int {
    HttpData_None = -1, ///< The record belongs to a request event.
    HttpData_WebSocket = 0,
    HttpData_Received = 1,
    HttpData_Closed = 2,
};

/// One event of the server, valid only during the observer's call.
struct HttpServerInfo {
    /// The decoded form variable, from the query or else the body. Names match in any letter case. Empty if missing.
    std::string GetParam(const char* name) const;
    std::string GetHead(const char* name) const;
    /// 0 for GET, 1 for any other method.
    int GetHttpType() const;
    /// Adds to the body of the reply.
    KORVEX_EXPORT void SendData(void* data, int length);

    HttpDataType type = HttpData_None;
    std::string uri;    ///< Only for a request event in range mode.
    int rangeStart = 0; ///< Likewise.
    HttpConnection* connection = nullptr;
};

/// An observer. Its calls come on the server's poll thread, one at a time; what it throws is dropped.
class KORVEX_EXPORT HttpServerListen {
public:
    /// A data event: one for each complete request, and one when a connection has closed.
    virtual void NotifyHttpMsg(HttpServerInfo* info) = 0;

    /// A request event, which follows the request's data event: the time to write the reply.
    virtual void HasDataSend(HttpServerInfo* info)
    {
        char reply[] = {'O', 'K'};
        info->SendData(reply, sizeof reply);
    }

protected:
    ~HttpServerListen() = default;
};

/// The server to which phones announce themselves, on every IPv4 address of the desktop. It refuses a body of more
/// than 64 KiB and drops a connection that stays silent for five seconds.
///
/// Init and AddObserver are for a server that is not listening.
class CKorvexHttpServer {
public:
    /// Requests are answered with status 200.
    static constexpr int kNotifyMode = 1;
    /// Requests are answered with status 206. The observers of every path get no data events, and get each request
    /// through NotifyHttpMsg, with its path and range.
    static constexpr int kRangeMode = 2;

    enum class Event {
        Request,
        DataReceived,
        Closed,
        WebSocket,
    };

    KORVEX_EXPORT CKorvexHttpServer();
    ~CKorvexHttpServer();

    /// Gives 1.
    int Init(int port, int mode);

    /// `key` is a path without its leading '/', or empty for every path. The server does not own `listener`.
    void AddObserver(const char* key, HttpServerListen* listener);

    /// False if the server cannot listen, or already does. After a failure it may be given another port.
    bool StartListen();

    /// Frees the port and forgets the observers, none of which is called afterwards. Not for an observer to call.
    void UnInit();

    /// Takes the web server's events, on the poll thread.
    static void ev_handler(HttpConnection& connection, Event event);

private:
    void PoolLoop();
    void InterCallback(HttpConnection& connection, HttpServerInfo* info, bool isRequest);
    void CallObservers(const std::string& key, void (HttpServerListen::*operation)(HttpServerInfo*),
                       HttpServerInfo* info);
    void DestroyWebServer();

    int m_port = 0;
    std::map<std::string, std::vector<HttpServerListen*>> m_observers;
    MHD_Daemon* m_webServer = nullptr;
    std::atomic<bool> m_stop{false};
    std::thread m_pollThread;
    int m_mode = kNotifyMode;
};

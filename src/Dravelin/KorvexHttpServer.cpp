#include "KorvexHttpServer.h"

#include "Guarded.h"
#include "HttpConnection.h"
#include "format_utility.h"

#include <microhttpd.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

namespace {

using Event = CKorvexHttpServer::Event;

constexpr int kPollMilliseconds = 30;
constexpr unsigned int kIdleSeconds = 5;
constexpr std::size_t kMaxBodySize = 64 * 1024;
// Half of a process's usual allowance of descriptors, so that a flood leaves the host some of its own.
constexpr unsigned int kMaxConnections = 512;

// The functions below are called by libmicrohttpd, through whose C frames no exception may pass.

/// Null if there was no memory for it.
HttpConnection* ConnectionOf(MHD_Connection* client)
{
    const MHD_ConnectionInfo* info = MHD_get_connection_info(client, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return static_cast<HttpConnection*>(info->socket_context);
}

void OnConnection(void* server, MHD_Connection*, void** context, MHD_ConnectionNotificationCode code)
{
    RunGuarded([&] {
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            auto connection = std::make_unique<HttpConnection>();
            connection->server = static_cast<CKorvexHttpServer*>(server);
            *context = connection.release();
        } else if (const std::unique_ptr<HttpConnection> connection{static_cast<HttpConnection*>(*context)}) {
            CKorvexHttpServer::ev_handler(*connection, Event::Closed);
        }
    });
}

/// Begins a request. Only here is the query still as the client sent it.
void* OnRequestLine(void*, const char* target, MHD_Connection* client)
{
    if (HttpConnection* connection = ConnectionOf(client)) {
        HttpConnection fresh;
        fresh.server = connection->server;
        if (const char* mark = target ? std::strchr(target, '?') : nullptr)
            RunGuarded([&] { fresh.query = mark + 1; });
        *connection = std::move(fresh);
    }
    return nullptr;
}

MHD_Result OnHeader(void* connection, MHD_ValueKind, const char* name, const char* value)
{
    return GuardedOr(MHD_NO, [&] {
        static_cast<HttpConnection*>(connection)->headers.emplace_back(name, value ? value : "");
        return MHD_YES;
    });
}

MHD_Result Reply(MHD_Connection* client, unsigned int status, std::string& body)
{
    const std::unique_ptr<MHD_Response, decltype(&MHD_destroy_response)> response(
        MHD_create_response_from_buffer(body.size(), body.data(), MHD_RESPMEM_MUST_COPY), MHD_destroy_response);
    return response ? MHD_queue_response(client, status, response.get()) : MHD_NO;
}

MHD_Result TakeHead(MHD_Connection* client, HttpConnection& connection, const char* method, const char* path)
{
    connection.method = method;
    connection.path = path;
    MHD_get_connection_values(client, MHD_HEADER_KIND, OnHeader, &connection);
    const std::string length = connection.Header(MHD_HTTP_HEADER_CONTENT_LENGTH);
    if (ku::text::format_utility_t<char>::str_to_uint64(length.c_str()) > kMaxBodySize)
        return Reply(client, MHD_HTTP_CONTENT_TOO_LARGE, connection.reply);
    return MHD_YES;
}

MHD_Result TakeBodyPiece(HttpConnection& connection, const char* piece, std::size_t size)
{
    // A chunked body announces no length, and in the middle of one the only way to refuse is to hang up.
    if (connection.body.size() + size > kMaxBodySize)
        return MHD_NO;
    connection.body.append(piece, size);
    return MHD_YES;
}

MHD_Result Answer(MHD_Connection* client, HttpConnection& connection)
{
    const bool upgrade = EqualsNoCase(connection.Header(MHD_HTTP_HEADER_UPGRADE), "websocket");
    CKorvexHttpServer::ev_handler(connection, upgrade ? Event::WebSocket : Event::DataReceived);
    CKorvexHttpServer::ev_handler(connection, Event::Request);
    return Reply(client, connection.status, connection.reply);
}

/// Called for a request's head, then for each piece of its body, then once more when it is complete.
MHD_Result OnRequest(void*, MHD_Connection* client, const char* path, const char* method, const char* /*version*/,
                     const char* piece, std::size_t* pieceSize, void** begun)
{
    HttpConnection* connection = ConnectionOf(client);
    if (!connection)
        return MHD_NO;
    return GuardedOr(MHD_NO, [&] {
        if (!std::exchange(*begun, connection))
            return TakeHead(client, *connection, method, path);
        if (*pieceSize > 0)
            return TakeBodyPiece(*connection, piece, std::exchange(*pieceSize, 0));
        return Answer(client, *connection);
    });
}

} // namespace

std::string HttpServerInfo::GetParam(const char* name) const
{
    return connection->Variable(name);
}

std::string HttpServerInfo::GetHead(const char* name) const
{
    return connection->Header(name);
}

int HttpServerInfo::GetHttpType() const
{
    return EqualsNoCase(connection->method, MHD_HTTP_METHOD_GET) ? 0 : 1;
}

void HttpServerInfo::SendData(void* data, int length)
{
    if (length > 0)
        connection->reply.append(static_cast<const char*>(data), length);
}

CKorvexHttpServer::CKorvexHttpServer() = default;

CKorvexHttpServer::~CKorvexHttpServer()
{
    UnInit();
}

int CKorvexHttpServer::Init(int port, int mode)
{
    m_port = port;
    m_mode = mode;
    m_stop = false;
    return 1;
}

void CKorvexHttpServer::AddObserver(const char* key, HttpServerListen* listener)
{
    m_observers[key].push_back(listener);
}

bool CKorvexHttpServer::StartListen()
{
    if (m_webServer || m_port <= 0 || m_port > std::numeric_limits<std::uint16_t>::max())
        return false;
    // Not select, which fails in a host that has descriptors above 1023.
    m_webServer = MHD_start_daemon(MHD_USE_EPOLL, m_port, nullptr, nullptr, OnRequest, nullptr, //
                                   MHD_OPTION_NOTIFY_CONNECTION, OnConnection, this,            //
                                   MHD_OPTION_URI_LOG_CALLBACK, OnRequestLine, nullptr,         //
                                   MHD_OPTION_CONNECTION_TIMEOUT, kIdleSeconds,                 //
                                   MHD_OPTION_CONNECTION_LIMIT, kMaxConnections, MHD_OPTION_END);
    if (m_webServer && !RunGuarded([this] { m_pollThread = std::thread(&CKorvexHttpServer::PoolLoop, this); }))
        DestroyWebServer();
    return m_webServer != nullptr;
}

void CKorvexHttpServer::UnInit()
{
    m_stop = true;
    if (m_pollThread.joinable())
        m_pollThread.join();
    // Forgotten first, or they would hear on this thread of the connections that are still open.
    m_observers.clear();
    DestroyWebServer();
}

void CKorvexHttpServer::DestroyWebServer()
{
    if (m_webServer)
        MHD_stop_daemon(std::exchange(m_webServer, nullptr));
}

void CKorvexHttpServer::PoolLoop()
{
    while (!m_stop)
        MHD_run_wait(m_webServer, kPollMilliseconds);
}

void CKorvexHttpServer::ev_handler(HttpConnection& connection, Event event)
{
    if (connection.method == MHD_HTTP_METHOD_OPTIONS) {
        connection.status = MHD_HTTP_OK;
        return;
    }
    CKorvexHttpServer& server = *connection.server;
    HttpServerInfo info;
    info.connection = &connection;
    switch (event) {
    case Event::Request:
        connection.status = server.m_mode == kNotifyMode ? MHD_HTTP_OK : MHD_HTTP_PARTIAL_CONTENT;
        break;
    case Event::DataReceived:
        info.type = HttpData_Received;
        break;
    case Event::Closed:
        info.type = HttpData_Closed;
        break;
    case Event::WebSocket:
        info.type = HttpData_WebSocket;
        break;
    }
    server.InterCallback(connection, &info, event == Event::Request);
}

void CKorvexHttpServer::InterCallback(HttpConnection& connection, HttpServerInfo* info, bool isRequest)
{
    const auto operation = isRequest ? &HttpServerListen::HasDataSend : &HttpServerListen::NotifyHttpMsg;
    if (isRequest && m_mode == kRangeMode) {
        info->uri = connection.path;
        info->rangeStart = connection.RangeStart();
        CallObservers("", &HttpServerListen::NotifyHttpMsg, info);
    } else if (isRequest || m_mode == kNotifyMode) {
        CallObservers("", operation, info);
    }

    const std::string key = connection.path.substr(connection.path.compare(0, 1, "/") == 0 ? 1 : 0);
    if (!key.empty())
        CallObservers(key, operation, info);
}

void CKorvexHttpServer::CallObservers(const std::string& key, void (HttpServerListen::*operation)(HttpServerInfo*),
                                      HttpServerInfo* info)
{
    const auto list = m_observers.find(key);
    if (list == m_observers.end())
        return;
    for (HttpServerListen* observer : list->second)
        RunGuarded([&] { (observer->*operation)(info); });
}

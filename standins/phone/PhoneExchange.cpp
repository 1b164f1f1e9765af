#include "PhoneExchange.h"

#include "PhoneSocket.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <tuple>

#include <fcntl.h>
#include <sys/socket.h>

namespace phone {
namespace {

constexpr std::size_t kPieceSize = 64 * 1024;
constexpr int kNoNews = 0;

std::string FormValue(const std::string& form, const std::string& name)
{
    for (std::size_t start = 0, end = 0; start < form.size(); start = end + 1) {
        end = std::min(form.find('&', start), form.size());
        if (form.compare(start, name.size() + 1, name + "=") != 0)
            continue;
        std::string value = form.substr(start + name.size() + 1, end - start - name.size() - 1);
        std::replace(value.begin(), value.end(), '+', ' ');
        value.resize(MHD_http_unescape(value.data()));
        return value;
    }
    return "";
}

std::string QueryValue(MHD_Connection* connection, const char* name)
{
    const char* value = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, name);
    return value ? value : "";
}

Command ToCommand(const std::string& number)
{
    return static_cast<Command>(std::atoi(number.c_str()));
}

} // namespace

Exchange::Exchange(Application& application, MHD_Connection* connection, const char* path)
    : m_application(application), m_connection(connection), m_request{path, ToCommand(QueryValue(connection, "type")),
                                                                      QueryValue(connection, "data")}
{
    if (m_request.path == "/file" && m_request.command == Command::Upload) {
        m_incoming = application.storage.NewIncoming();
        m_file.open(m_incoming, std::ios::out | std::ios::binary);
    }
}

Exchange::~Exchange()
{
    if (!m_incoming.empty())
        std::remove(m_incoming.c_str());
}

void Exchange::Receive(const char* piece, std::size_t size)
{
    if (m_incoming.empty())
        m_form.append(piece, size);
    else
        m_file.write(piece, size);
}

MHD_Result Exchange::Reply()
{
    auto& [identity, storage, controls] = m_application;
    if (m_request.path == "/msg")
        m_request = {m_request.path, ToCommand(FormValue(m_form, "type")), FormValue(m_form, "data")};
    m_mishap = controls.Admit(m_request);

    if (m_request.path == "/file" && m_incoming.empty())
        return SendFile(FindDownload(storage, m_request));
    if (!Survive())
        return Reset();
    if (m_mishap == Mishap::Refuse)
        return SendText(kUnauthorized);

    if (m_request.path == "/file") {
        m_file.close();
        return SendText(m_file ? AnswerUpload(storage, m_request, m_incoming) : kRefused);
    }
    if (m_request.path == "/notify") {
        const std::optional<std::string> notice = controls.WaitForNotice();
        return notice ? SendText(*notice) : Reset();
    }
    if (m_request.path != "/msg")
        return SendText(kBadRequest, MHD_HTTP_NOT_FOUND);
    if (m_request.command == Command::Farewell)
        controls.Notify(kNoNews); // The desktop cannot end its poll by itself.
    return SendText(AnswerMessage(storage, identity, m_request));
}

MHD_Result Exchange::SendText(const std::string& text, unsigned status)
{
    return Send(MHD_create_response_from_buffer(text.size(), const_cast<char*>(text.data()), MHD_RESPMEM_MUST_COPY),
                status);
}

MHD_Result Exchange::SendFile(const std::string& file)
{
    // The desktop saves whatever body comes with a good status.
    if (m_mishap == Mishap::Refuse)
        return SendText(kUnauthorized, MHD_HTTP_UNAUTHORIZED);
    Descriptor opened(open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (opened.Number() < 0)
        return SendText(kRefused, MHD_HTTP_NOT_FOUND);

    const std::uint64_t size = std::filesystem::file_size(file);
    if (m_mishap == Mishap::None)
        return Send(MHD_create_response_from_fd64(size, opened.Disown()), MHD_HTTP_OK);

    m_file.open(file, std::ios::in | std::ios::binary);
    m_halfway = size / 2;
    const auto read = [](void* exchange, std::uint64_t position, char* piece, std::size_t room) {
        return static_cast<Exchange*>(exchange)->ReadAroundMishap(position, piece, room);
    };
    return Send(MHD_create_response_from_callback(size, kPieceSize, read, this, nullptr), MHD_HTTP_OK);
}

MHD_Result Exchange::Send(MHD_Response* response, unsigned status)
{
    const MHD_Result queued = MHD_queue_response(m_connection, status, response);
    MHD_destroy_response(response);
    return queued;
}

ssize_t Exchange::ReadAroundMishap(std::uint64_t position, char* piece, std::size_t size)
{
    if (position < m_halfway)
        size = std::min<std::uint64_t>(size, m_halfway - position);
    if (position == m_halfway && !Survive())
        return MHD_CONTENT_READER_END_WITH_ERROR;
    m_file.seekg(position).read(piece, size);
    return m_file.gcount() > 0 ? m_file.gcount() : MHD_CONTENT_READER_END_WITH_ERROR;
}

bool Exchange::Survive()
{
    return m_mishap == Mishap::Stall ? m_application.controls.WaitForResume() : m_mishap != Mishap::Drop;
}

MHD_Result Exchange::Reset()
{
    // A client that has heard nothing at all on a connection that it reused takes it for stale, and silently retries.
    constexpr std::string_view kBeginning = "HTTP/1.1 200 OK\r\n";
    const int socket = MHD_get_connection_info(m_connection, MHD_CONNECTION_INFO_CONNECTION_FD)->connect_fd;
    send(socket, kBeginning.data(), kBeginning.size(), MSG_NOSIGNAL);
    const sockaddr nowhere{AF_UNSPEC, {}};
    std::ignore = connect(socket, &nowhere, sizeof nowhere); // Resets the connection, where closing would end it.
    return MHD_NO;
}

} // namespace phone

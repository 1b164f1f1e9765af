#pragma once

#include "PhoneExchange.h"
#include "PhoneSocket.h"

#include <memory>
#include <string>
#include <thread>

namespace phone {

/// Listens on the companion's two ports for as long as it lives, with a thread for each HTTP connection.
class Server {
public:
    /// Throws std::system_error if a port is taken.
    Server(Application& application, const Companion& companion, const std::string& address);
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    ~Server();

private:
    void AcceptAll();
    void Accept(int listener);

    Application& m_application;
    Descriptor m_servicePort;
    Descriptor m_httpPort;
    std::unique_ptr<MHD_Daemon, void (*)(MHD_Daemon*)> m_http;
    std::thread m_acceptor;
};

} // namespace phone

#pragma once

#include "PhoneAnswers.h"
#include "PhoneControls.h"
#include "PhoneStorage.h"

#include <microhttpd.h>

#include <fstream>
#include <string>

namespace phone {

/// The running companion application, as its requests see it.
struct Application {
    Identity identity;
    Storage storage;
    Controls controls{};
};

/// One HTTP request and its reply, on the thread of its connection.
class Exchange {
public:
    Exchange(Application& application, MHD_Connection* connection, const char* path);
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;
    ~Exchange();

    void Receive(const char* piece, std::size_t size);
    /// Once the whole body has been received.
    MHD_Result Reply();

private:
    MHD_Result SendText(const std::string& text, unsigned status = MHD_HTTP_OK);
    MHD_Result SendFile(const std::string& file);
    MHD_Result Send(MHD_Response* response, unsigned status);
    ssize_t ReadAroundMishap(std::uint64_t position, char* piece, std::size_t size);
    /// Has the mishap take its course. False if the connection is to end.
    bool Survive();
    MHD_Result Reset();

    Application& m_application;
    MHD_Connection* m_connection;
    Request m_request;
    Mishap m_mishap = Mishap::None;
    std::string m_form;
    std::string m_incoming;
    std::fstream m_file; ///< The body of an upload, or of a download that has a mishap coming.
    std::uint64_t m_halfway = 0;
};

} // namespace phone

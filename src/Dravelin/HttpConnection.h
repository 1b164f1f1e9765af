#pragma once

#include "Ascii.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CKorvexHttpServer;

/// A client of the desktop HTTP server, with its latest request and the reply to it.
struct HttpConnection {
    /// The form variable `name`, in whatever letter case, from the query or else from the body; empty if neither has
    /// it. The value is decoded as a form's: "+" is a space, "%" and two hexadecimal digits of either case are that
    /// byte, and any other "%" stands for itself. It ends at its first NUL or after 510 bytes.
    std::string Variable(std::string_view name) const;

    /// The first header called `name`, in whatever letter case; empty if there is none.
    std::string Header(std::string_view name) const;

    /// The N of the header "Range: bytes=N-"; 0 without one.
    int RangeStart() const;

    CKorvexHttpServer* server = nullptr;

    std::string method;
    std::string path;  ///< Decoded.
    std::string query; ///< As it was sent, without the '?'.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    unsigned int status = 0;
    std::string reply;
};

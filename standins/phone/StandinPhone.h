#pragma once

#include "PhoneAnswers.h"
#include "PhoneControls.h"
#include "PhoneProtocol.h"
#include "PhoneStorage.h"

#include <memory>
#include <string>

namespace phone {
struct Application;
class Server;
} // namespace phone

/// A phone that runs the companion application, on a loopback address that it has to itself. It has no screen to
/// capture or mirror and streams no media. Throws std::exception where something cannot be done.
class StandinPhone {
public:
    /// Listens at once. `folder` holds its content, as phone::Storage describes.
    explicit StandinPhone(const std::string& folder, const phone::Identity& identity = {},
                          const phone::Companion& companion = phone::kManager);
    ~StandinPhone();

    const std::string& Address() const { return m_address; }
    phone::Storage& Storage();
    /// For arranging mishaps, and seeing what the phone has received.
    phone::Controls& Controls();

    /// Scans the pairing code in a BMP file and announces itself to the desktop that it names.
    void Pair(const std::string& bmpPath) const;
    /// Tells the desktop, through its notice poll, that the user has ended the connection.
    void SayGoodbye();

    /// Breaks every connection and accepts no other until ComeBack.
    void GoAway();
    void ComeBack();

private:
    phone::Companion m_companion;
    std::string m_address;
    std::unique_ptr<phone::Application> m_application;
    std::unique_ptr<phone::Server> m_server;
};

#pragma once

#include <string>

namespace phone {

/// Owns a descriptor, or with -1 none.
class Descriptor {
public:
    explicit Descriptor(int number) : m_number(number) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();

    int Number() const { return m_number; }
    int Disown();

private:
    int m_number;
};

// Both give a TCP socket for the caller to own, and throw std::system_error.
int Listen(const std::string& address, int port);
int Connect(const std::string& address, int port);

/// Has reading from `socket` give up when the peer has been silent for long.
void LimitPatience(int socket);

} // namespace phone

#pragma once

#include <string>

/// While one stands, the libraries may touch only what lies in `folder`, connect only to `port` on the loopback
/// address, and start no program. Any other attempt is a finding, and is stopped before it has an effect. So is
/// catching an exception that tells of a programming error, which would otherwise pass for an ordinary failure.
/// Pauses take no time meanwhile.
class Fence {
public:
    static constexpr int kNoPort = -1;

    /// `folder` is an absolute path.
    explicit Fence(const std::string& folder, int port = kNoPort);
    Fence(const Fence&) = delete;
    Fence& operator=(const Fence&) = delete;
    ~Fence();

    /// For a path that the libraries hand to the host instead of using it themselves.
    static void RequireInside(const std::string& path);
};

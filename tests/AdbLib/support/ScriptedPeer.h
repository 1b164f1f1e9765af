#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

/// The peer's end of one connection. A mismatch fails the test and ends the script, which closes the connection; so
/// does a client that stays silent for too long.
class PeerConnection {
public:
    explicit PeerConnection(int fd) : m_fd(fd) {}

    /// The next bytes from the client must be exactly these.
    void Expect(const std::string& bytes);

    /// The client must close the connection and send nothing more.
    void ExpectEnd();

    /// The next thing from the client must be this request behind its length. Sends no status.
    void ExpectRequest(const std::string& request);

    std::string Read(std::size_t count);
    std::string ReadToEnd();

    /// A client that has already hung up is no failure.
    void Send(const std::string& bytes);

    /// Has the end of the script reset the connection instead of closing it in good order.
    void ResetOnClose();

private:
    int m_fd;
};

/// A server on a real loopback socket that plays one script for each connection, in order, on a thread of its own.
/// While it lives, command lines and direct calls from the creating thread go to it. A connection without a script,
/// and a script left without a connection, fail the test.
class ScriptedPeer {
public:
    using Script = std::function<void(PeerConnection&)>;

    ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;
    ~ScriptedPeer();

    int Port() const;

    /// Adds a connection, which is closed when `script` returns.
    void Then(Script script);

    /// Adds the connection of the version probe, and answers it.
    void ThenProbe();

    /// Adds the probe, and a connection on which `request` is expected and answered with the bytes `reply`.
    void ThenHostRequest(const std::string& request, const std::string& reply);

    /// Adds the probe, and a connection on which any device switch and then `service` are accepted before `script`.
    void ThenService(const std::string& service, Script script);

    /// Waits until every script has been played, after which the test may read what they stored.
    void Finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

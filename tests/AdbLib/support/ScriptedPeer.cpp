#include "ScriptedPeer.h"

#include "BridgeTest.h"
#include "Loopback.h"
#include "Stage.h"
#include "base/stringprintf.h"
#include "protocol/adb_client.h"

#include <deque>
#include <mutex>
#include <thread>

#include <sys/socket.h>

namespace {

constexpr timeval kPatience{60, 0};

/// Ends a script whose failure has been reported.
struct ScriptFailed {};

void Require(const std::string& actual, const std::string& expected)
{
    EXPECT_EQ(actual, expected) << "from the client";
    if (actual != expected)
        throw ScriptFailed();
}

std::string ReadRequest(PeerConnection& client)
{
    return client.Read(std::strtoul(client.Read(4).c_str(), nullptr, 16));
}

} // namespace

void PeerConnection::Expect(const std::string& bytes)
{
    Require(stage::ReadUpTo(m_fd, bytes.size()), bytes);
}

void PeerConnection::ExpectEnd()
{
    Require(ReadToEnd(), "");
}

void PeerConnection::ExpectRequest(const std::string& request)
{
    Require(Read(4), bridge::base::StringPrintf("%04zx", request.size()));
    Expect(request);
}

std::string PeerConnection::Read(std::size_t count)
{
    std::string bytes = stage::ReadUpTo(m_fd, count);
    Require(std::to_string(bytes.size()) + " bytes", std::to_string(count) + " bytes");
    return bytes;
}

std::string PeerConnection::ReadToEnd()
{
    errno = 0;
    std::string bytes = stage::ReadUpTo(m_fd);
    const bool timedOut = errno == EAGAIN;
    EXPECT_FALSE(timedOut) << "the client keeps the connection open";
    return bytes;
}

void PeerConnection::Send(const std::string& bytes)
{
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t count = TEMP_FAILURE_RETRY(send(m_fd, &bytes[sent], bytes.size() - sent, MSG_NOSIGNAL));
        if (count < 0)
            return;
        sent += count;
    }
}

void PeerConnection::ResetOnClose()
{
    const linger abortive{1, 0};
    setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
}

struct ScriptedPeer::State {
    UniqueFd listener = loopback::Listen(loopback::kLocalhost, 0);
    ScopedEnv port{"ANDROID_ADB_SERVER_PORT", std::to_string(loopback::PortOf(listener.Get()))};
    ScopedEnv noSocket{"ADB_SERVER_SOCKET", std::nullopt};
    ScopedEnv noAddress{"ANDROID_ADB_SERVER_ADDRESS", std::nullopt};
    ScopedEnv noSerial{"ANDROID_SERIAL", std::nullopt};

    std::mutex mutex;
    std::deque<Script> scripts; // The one that is being played stays at the front.
    std::thread thread;

    std::size_t ScriptsLeft()
    {
        const std::lock_guard lock(mutex);
        return scripts.size();
    }

    void Play(const UniqueFd& socket)
    {
        std::unique_lock lock(mutex);
        ASSERT_FALSE(scripts.empty()) << "a connection without a script";
        const Script script = scripts.front();
        lock.unlock();

        for (const int direction : {SO_RCVTIMEO, SO_SNDTIMEO})
            setsockopt(socket.Get(), SOL_SOCKET, direction, &kPatience, sizeof kPatience);
        try {
            PeerConnection client(socket.Get());
            script(client);
        } catch (const ScriptFailed&) {
            // Closing the connection lets the client go on.
        }
        lock.lock();
        scripts.pop_front();
    }
};

ScriptedPeer::ScriptedPeer() : m_state(std::make_unique<State>())
{
    CapturePrinted([&] { adb_set_socket_spec(("tcp:" + std::to_string(Port())).c_str()); });
    m_state->thread = std::thread([state = m_state.get()] {
        while (const UniqueFd socket = loopback::Accept(state->listener.Get()))
            state->Play(socket);
    });
}

ScriptedPeer::~ScriptedPeer()
{
    // A client that does not wait for an answer may have ended before its connection was even accepted.
    if (!testing::Test::HasFailure())
        Finish();
    shutdown(m_state->listener.Get(), SHUT_RDWR);
    m_state->thread.join();
}

int ScriptedPeer::Port() const
{
    return loopback::PortOf(m_state->listener.Get());
}

void ScriptedPeer::Then(Script script)
{
    const std::lock_guard lock(m_state->mutex);
    m_state->scripts.push_back(std::move(script));
}

void ScriptedPeer::ThenProbe()
{
    Then([](PeerConnection& client) {
        client.Expect("000chost:version");
        client.Send("OKAY00040025");
    });
}

void ScriptedPeer::ThenHostRequest(const std::string& request, const std::string& reply)
{
    ThenProbe();
    Then([request, reply](PeerConnection& client) {
        client.ExpectRequest(request);
        client.Send(reply);
    });
}

void ScriptedPeer::ThenService(const std::string& service, Script script)
{
    ThenProbe();
    Then([service, script = std::move(script)](PeerConnection& client) {
        const std::string deviceSwitch = "host:transport";
        Require(ReadRequest(client).substr(0, deviceSwitch.size()), deviceSwitch);
        client.Send("OKAY");
        client.ExpectRequest(service);
        client.Send("OKAY");
        script(client);
    });
}

void ScriptedPeer::Finish()
{
    EXPECT_TRUE(WaitUntil([&] { return m_state->ScriptsLeft() == 0; })) << "a script without a connection";
}

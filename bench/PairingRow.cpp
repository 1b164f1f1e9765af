// From a phone's pairing notice to the host's sink.

#include "Desktop.h"
#include "PhoneSocket.h"
#include "Rows.h"
#include "Stage.h"

#include <thread>

#include <unistd.h>

namespace {

/// Phones do not pair back to back: each request is to find the server waiting, and the last one cleared away.
constexpr std::chrono::milliseconds kRest(1);

struct Span {
    Clock::time_point start;
    Clock::time_point end;
};

/// From connecting until the whole reply is there.
Span RoundTrip(const phone::Desktop& server, const std::string& target)
{
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: desktop\r\nConnection: close\r\n\r\n";
    std::this_thread::sleep_for(kRest);

    const Clock::time_point start = Clock::now();
    const phone::Descriptor connection(phone::Connect(server.address, server.port));
    stage::WriteAll(connection.Number(), request);
    std::string reply;
    while (reply.find("\r\n\r\nOK") == std::string::npos) {
        char piece[512];
        const ssize_t size = read(connection.Number(), piece, sizeof piece);
        Require(size > 0, "\"OK\"");
        reply.append(piece, size);
    }
    return {start, Clock::now()};
}

} // namespace

void PairingRow(const Plan& plan, const Table& table)
{
    const Desktop desktop;
    const phone::Desktop server = desktop.Address();

    const Trial notice = [&] {
        const Span span = RoundTrip(server, "/?type=44&ip=127.0.0.2");
        Korvex_ConnectMode mode = ConnectMode_Usb;
        desktop.events->queue.WaitFor(DeviceChange_Arrived)->GetConnectMode(mode);
        Require(mode == ConnectMode_Wifi, "a phone on Wi-Fi to be announced");
        return Between(span.start, desktop.events->called);
    };
    const Trial bare = [&] {
        const Span span = RoundTrip(server, "/");
        return Between(span.start, span.end);
    };
    table.Time("pairing notice, until the sink is called", "a bare round trip to that server",
               InTurn(plan.shortRounds, notice, bare), 2);
}

#include "ServerTest.h"

#include "TestSupport.h"

std::string wire_packet(const std::string& command, std::uint32_t arg0, std::uint32_t arg1, const std::string& data)
{
    std::uint32_t sum = 0;
    for (const unsigned char byte : data)
        sum += byte;

    std::string bytes = command;
    for (const std::uint32_t word : {arg0, arg1, static_cast<std::uint32_t>(data.size()), sum})
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>(word >> shift);
    for (const char c : command)
        bytes += static_cast<char>(~c);
    return bytes + data;
}

bool wait_for_listing(const std::string& expected)
{
    return WaitUntil([&] { return list_transports(false) == expected; });
}

ServerTest::ServerTest()
{
    init_transport_registration([this](const apacket& p, atransport* t) {
        if (on_packet && p.msg.command != kCommandSync)
            on_packet(p, t);
    });
    const auto run_work = [](int fd, unsigned, void* test) {
        read_bytes(fd, 1);
        (*static_cast<ServerTest*>(test)->m_work)();
        write_all(fd, "!");
    };
    fdevent_install(&m_wake, m_control.theirs.Release(), run_work, this);
    fdevent_set(&m_wake, kFdeRead);
    m_loop = std::thread(fdevent_loop);
}

ServerTest::~ServerTest()
{
    close_usb_devices();
    EXPECT_TRUE(wait_for_listing(""));
    OnMainThread(fdevent_terminate_loop);
    m_loop.join();
    fdevent_remove(&m_wake);
    fdevent_reset();
}

void ServerTest::OnMainThread(const std::function<void()>& work)
{
    m_work = &work;
    write_all(m_control.ours.Get(), "?");
    EXPECT_EQ(read_bytes(m_control.ours.Get(), 1), "!");
}

bool ServerTest::WaitOnMainThread(const std::function<bool()>& condition)
{
    return WaitUntil([&] {
        bool holds = false;
        OnMainThread([&] { holds = condition(); });
        return holds;
    });
}

UniqueFd ServerTest::Attach(const std::string& serial, const std::function<void(atransport*)>& prepare)
{
    SocketPair link;
    EXPECT_EQ(register_socket_transport(link.ours.Release(), serial.c_str(), 0, 0), 0);
    EXPECT_TRUE(WaitOnMainThread([&] {
        atransport* t = find_transport(serial.c_str());
        const bool online = t && t->online;
        if (online && prepare)
            prepare(t);
        return online;
    }));
    return std::move(link.theirs);
}

#include "StandinPhone.h"

#include "PhonePairing.h"
#include "PhoneSamples.h"
#include "PhoneServer.h"

#include <random>
#include <system_error>

namespace {

constexpr int kGoodbye = 99;
constexpr int kAddressAttempts = 10;

/// One of sixteen million, so that phones seldom meet even when they are in different processes.
std::string AnyLoopbackAddress()
{
    std::random_device random;
    std::uniform_int_distribution<int> part(1, 254);
    std::string address = "127";
    for (int i = 0; i < 3; ++i)
        address += "." + std::to_string(part(random));
    return address;
}

} // namespace

StandinPhone::StandinPhone(const std::string& folder, const phone::Identity& identity,
                           const phone::Companion& companion)
    : m_companion(companion), m_application(new phone::Application{identity, phone::Storage(folder)})
{
    Storage().Add(phone::Kind::App, "", "", phone::SamplePackage(companion.package, "Companion"));
    for (int attempt = 1; !m_server; ++attempt) {
        try {
            m_address = AnyLoopbackAddress();
            ComeBack();
        } catch (const std::system_error&) {
            if (attempt == kAddressAttempts)
                throw;
        }
    }
}

StandinPhone::~StandinPhone() = default;

phone::Storage& StandinPhone::Storage()
{
    return m_application->storage;
}

phone::Controls& StandinPhone::Controls()
{
    return m_application->controls;
}

void StandinPhone::Pair(const std::string& bmpPath) const
{
    phone::SendPairingNotice(phone::ScanPairingCode(bmpPath), m_address);
}

void StandinPhone::SayGoodbye()
{
    Controls().Notify(kGoodbye);
}

void StandinPhone::GoAway()
{
    m_server.reset();
}

void StandinPhone::ComeBack()
{
    if (!m_server)
        m_server = std::make_unique<phone::Server>(*m_application, m_companion, m_address);
}

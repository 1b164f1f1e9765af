#include "server/transport.h"

#include "Ascii.h"
#include "auth/key_store.h"
#include "base/parsenetaddress.h"
#include "base/string_utils.h"
#include "server/diagnose_usb.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::pair<ConnectionState, const char*> kStateNames[] = {
    {ConnectionState_Offline, "offline"},
    {ConnectionState_Bootloader, "bootloader"},
    {ConnectionState_Device, "device"},
    {ConnectionState_Host, "host"},
    {ConnectionState_Recovery, "recovery"},
    {ConnectionState_Sideload, "sideload"},
    {ConnectionState_Unauthorized, "unauthorized"},
};

std::string as_one_word(std::string text)
{
    for (char& c : text) {
        const bool is_letter = AsciiLower(c) >= 'a' && AsciiLower(c) <= 'z';
        if (!is_letter && (c < '0' || c > '9'))
            c = '_';
    }
    return text;
}

bool is_same_address(const std::string& serial, std::string target)
{
    if (bridge::base::StartsWith(target, "tcp:") || bridge::base::StartsWith(target, "udp:"))
        target.erase(0, target.find(':') + 1);

    std::string host;
    int port = -1;
    std::string error;
    if (!bridge::base::ParseNetAddress(serial, &host, &port, nullptr, &error))
        return false;

    std::string target_host;
    int target_port = port;
    return bridge::base::ParseNetAddress(target, &target_host, &target_port, nullptr, &error) && target_host == host &&
           target_port == port;
}

} // namespace

void atransport::Kick()
{
    if (!m_kicked.exchange(true) && m_kick)
        m_kick(this);
}

std::string atransport::connection_state_name() const
{
    const ConnectionState current = connection_state;
    for (const auto& [state, name] : kStateNames)
        if (state == current)
            return name;
    return current == ConnectionState_NoPermissions ? UsbNoPermissionsShortHelpText() : "unknown";
}

void atransport::update_version(int version, size_t payload)
{
    m_protocol_version = std::min(version, kProtocolVersion);
    m_max_payload = std::min(payload, MAX_PAYLOAD);
}

void atransport::SetFeatures(const std::string& features)
{
    m_features = StringToFeatureSet(features);
}

bool atransport::has_feature(const std::string& feature) const
{
    return m_features.count(feature) != 0;
}

void atransport::AddDisconnect(adisconnect* disconnect)
{
    m_disconnects.push_back(disconnect);
}

void atransport::RemoveDisconnect(adisconnect* disconnect)
{
    m_disconnects.remove(disconnect);
}

void atransport::RunDisconnects()
{
    // Each leaves the list before it runs, since it may remove itself or another.
    while (!m_disconnects.empty()) {
        const adisconnect* disconnect = m_disconnects.front();
        m_disconnects.pop_front();
        disconnect->func(disconnect->opaque, this);
    }
}

bool atransport::MatchesTarget(const std::string& target) const
{
    if (target == serial || (type == TransportType_Local && is_same_address(serial, target)))
        return true;
    const std::vector<std::string> qualifiers = Qualifiers();
    return std::find(qualifiers.begin(), qualifiers.end(), target) != qualifiers.end();
}

std::vector<std::string> atransport::Qualifiers() const
{
    const std::pair<const char*, std::string> all[] = {
        {"", devpath}, {"product:", product}, {"model:", as_one_word(model)}, {"device:", device}};
    std::vector<std::string> known;
    for (const auto& [prefix, value] : all)
        if (!value.empty())
            known.push_back(prefix + value);
    return known;
}

RsaKey atransport::NextKey()
{
    if (m_keys.empty())
        m_keys = adb_auth_get_private_keys();
    RsaKey key = std::move(m_keys.front());
    m_keys.pop_front();
    return key;
}

bool atransport::GetLocalPortForEmulator(int* port) const
{
    if (m_emulator_port == kNoEmulatorPort)
        return false;
    *port = m_emulator_port;
    return true;
}

int check_header(apacket* p, atransport* t)
{
    return p->msg.magic == ~p->msg.command && p->msg.data_length <= t->get_max_payload() ? 0 : -1;
}

int check_data(apacket* p)
{
    return calculate_apacket_checksum(p) == p->msg.data_check ? 0 : -1;
}

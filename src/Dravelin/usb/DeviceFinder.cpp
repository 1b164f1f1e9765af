#include "DeviceFinder.h"

#include "Guarded.h"
#include "format_utility.h"
#include "md5.h"

#include <cstdlib>

namespace {

constexpr int kPost = 1;
constexpr int kNoTimeout = -1;

std::string Setting(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string Query(const std::vector<boost::shared_ptr<USBDevice>>& devices)
{
    const auto list = [&devices](const auto& itemOf) {
        std::string text;
        for (const auto& device : devices)
            text.append(device == devices.front() ? "" : ",").append(itemOf(*device));
        return text;
    };
    return "vids=" + list([](const USBDevice& device) { return device.m_vid; }) +
           "&pids=" + list([](const USBDevice& device) { return device.m_pid; }) +
           "&names=" + list([](const USBDevice&) { return "name"; }) +
           "&params=" + list([](const USBDevice&) { return "A"; }) + "&os=1&bit=1&mac=00:00:00:00:00:00";
}

std::string Signed(const std::string& query)
{
    const std::string salted = query + Setting("KORVEX_FINDER_SALT");
    unsigned char digest[ku::crypto::kMd5DigestSize];
    ku::crypto::md5::hash_data(reinterpret_cast<const unsigned char*>(salted.data()), salted.size(), digest);
    return query + "&hash=" + ku::text::format_utility_t<char>::bytes_to_hex_string(digest, sizeof digest);
}

} // namespace

std::optional<std::string> AskDeviceFinder(const boost::shared_ptr<INetAccessEvent>& service,
                                           const std::vector<boost::shared_ptr<USBDevice>>& devices)
{
    const std::string body = Signed(Query(devices));
    for (const std::string& host : {Setting("KORVEX_FINDER_HOST"), Setting("KORVEX_FINDER_SECOND_HOST")}) {
        if (!service || host.empty())
            continue;
        const std::string url = "https://" + host + "/api/client?type=1101&action=finddev";
        std::string reply;
        if (GuardedOr(false, [&] { return service->HttpRequest(url, body, reply, nullptr, kPost, kNoTimeout) == 0; }))
            return reply;
    }
    return std::nullopt;
}

#include "AppUtil.h"

#include "Hex.h"
#include "format_utility.h"

#include <algorithm>
#include <memory>

#include <arpa/inet.h>
#include <ifaddrs.h>

namespace {

constexpr std::size_t kShortCodeLength = 4;
constexpr char kShortCodeNetwork[] = "c0a8"; // 192.168
constexpr std::size_t kAddressBytes = 4;

bool NeedsEscape(char c)
{
    return !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '/' || c == '.');
}

// A run of dots is one separator; one at either end leaves an empty part.
std::vector<std::string_view> VersionParts(std::string_view version)
{
    std::vector<std::string_view> parts;
    for (std::size_t dot = version.find('.'); dot != std::string_view::npos; dot = version.find('.')) {
        parts.push_back(version.substr(0, dot));
        version.remove_prefix(std::min(version.find_first_not_of('.', dot), version.size()));
    }
    parts.push_back(version);
    return parts;
}

} // namespace

void CAppUtil::GetLocalIPList(std::vector<std::string>& addresses)
{
    ifaddrs* first = nullptr;
    if (getifaddrs(&first) != 0)
        return;
    const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> list(first, freeifaddrs);

    for (const ifaddrs* entry = first; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof text);
        addresses.emplace_back(text);
    }
}

std::string CAppUtil::ParseIP(const std::string& code)
{
    const std::string digits = code.size() == kShortCodeLength ? kShortCodeNetwork + code : code;
    if ((digits.size() + 1) / 2 != kAddressBytes)
        return {};

    std::string address;
    for (std::size_t i = 0; i < digits.size(); i += 2)
        address += (i > 0 ? "." : "") + std::to_string(LeadingHexValue(digits.substr(i, 2)));
    return address;
}

std::string CAppUtil::Replace(const std::string& text, const std::string& find, const std::string& put, int count)
{
    std::string result;
    result.reserve(text.size());
    std::size_t position = 0;
    for (int left = std::max(count, 1); left > 0; --left) {
        const std::size_t found = text.find(find, position);
        if (found == std::string::npos)
            break;
        result.append(text, position, found - position).append(put);
        position = found + find.size();
    }
    result.append(text, position);
    return result;
}

void CAppUtil::URLEncode(const std::string& text, std::string& out)
{
    // Sized once: a request may run to many megabytes.
    std::string encoded(text.size() + 2 * std::count_if(text.begin(), text.end(), NeedsEscape), '\0');
    char* next = encoded.data();
    for (const char c : text) {
        if (NeedsEscape(c)) {
            const auto byte = static_cast<unsigned char>(c);
            *next++ = '%';
            *next++ = Dec2HexChar(byte / 16);
            *next++ = Dec2HexChar(byte % 16);
        } else {
            *next++ = c;
        }
    }
    out = std::move(encoded);
}

int CAppUtil::CompareVersion(const std::string& first, const std::string& second)
{
    if (first.empty() || second.empty())
        return 0;

    const auto firstParts = VersionParts(first);
    const auto secondParts = VersionParts(second);
    for (std::size_t i = 0; i < std::min(firstParts.size(), secondParts.size()); ++i) {
        const int left = ku::text::parse_whole_int(firstParts[i]);
        const int right = ku::text::parse_whole_int(secondParts[i]);
        if (left != right)
            return left < right ? -1 : 1;
    }
    return 0;
}

std::string CAppUtil::GetFileVersion(const std::string& /*path*/)
{
    return {};
}

int CAppUtil::StartProcess(const std::string& /*command*/, unsigned long /*flags*/, std::string& /*output*/)
{
    return 0;
}

void CAppUtil::StartProcess2(const std::string& /*command*/, unsigned long /*flags*/) {}

char Dec2HexChar(short value)
{
    return value >= 0 && value < 16 ? kHexDigits[value] : '\0';
}

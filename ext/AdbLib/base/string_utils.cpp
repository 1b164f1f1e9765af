#include "base/string_utils.h"

#include "Ascii.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace bridge::base {
namespace {

constexpr const char* kWhiteSpace = " \t\n\v\f\r";

std::string_view head(std::string_view s, std::string_view like)
{
    return s.substr(0, like.size());
}

std::string_view tail(std::string_view s, std::string_view like)
{
    return s.substr(s.size() - std::min(s.size(), like.size()));
}

bool equal_ignoring_case(std::string_view a, std::string_view b)
{
    return AsciiLower(std::string(a)) == AsciiLower(std::string(b));
}

} // namespace

std::vector<std::string> Split(const std::string& s, const std::string& delimiters)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t end = 0; end != std::string::npos; start = end + 1) {
        end = s.find_first_of(delimiters, start);
        pieces.push_back(s.substr(start, end - start));
    }
    return pieces;
}

std::string Trim(const std::string& s)
{
    const size_t first = s.find_first_not_of(kWhiteSpace);
    return first == std::string::npos ? "" : s.substr(first, s.find_last_not_of(kWhiteSpace) - first + 1);
}

bool StartsWith(const std::string& s, const char* prefix)
{
    return head(s, prefix) == prefix;
}

bool StartsWithIgnoreCase(const std::string& s, const char* prefix)
{
    return equal_ignoring_case(head(s, prefix), prefix);
}

bool EndsWith(const std::string& s, const char* suffix)
{
    return tail(s, suffix) == suffix;
}

bool EndsWithIgnoreCase(const std::string& s, const char* suffix)
{
    return equal_ignoring_case(tail(s, suffix), suffix);
}

bool ParseInt(const char* s, int* out, int min, int max)
{
    char* end = nullptr;
    // An overflow saturates, which puts it outside any range of int.
    const long long value = std::strtoll(s, &end, StartsWithIgnoreCase(s, "0x") ? 16 : 10);
    if (end == s || *end != '\0' || value < min || value > max)
        return false;
    *out = static_cast<int>(value);
    return true;
}

bool ParseInt(const std::string& s, int* out, int min, int max)
{
    return ParseInt(s.c_str(), out, min, max);
}

} // namespace bridge::base

/*
 * Judges JSON by letting Boost's property tree parse it, where a parse error means no and ends
 * nothing until RequireJsonLine makes it a finding.
 */
#include "StrictJson.h"

#include "Fuzzer.h"

#define BOOST_BIND_GLOBAL_PLACEHOLDERS // Boost's own parser would be told off for using them.
#include <boost/property_tree/json_parser.hpp>

#include <algorithm>
#include <sstream>

bool IsStrictJson(std::string text)
{
    const auto beyondAscii = [](unsigned char byte) { return byte >= 0x80; };
    // Changes this function's own copy. Outside a string an 'x' is still no JSON, so such bytes
    // pass only within one.
    std::replace_if(text.begin(), text.end(), beyondAscii, 'x');
    std::istringstream stream(text);
    try {
        boost::property_tree::ptree tree;
        boost::property_tree::read_json(stream, tree);
        return true;
    } catch (const boost::property_tree::json_parser_error&) {
        return false;
    }
}

void RequireJsonLine(const std::string& text)
{
    Require(text.find('\n') == std::string::npos && IsStrictJson(text), "what is written is one line of JSON", text);
}

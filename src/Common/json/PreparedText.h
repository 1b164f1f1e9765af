#pragma once

#include <json/forwards.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace json {

/// A JSON text without the things that jsoncpp's reader gets wrong:
/// - reals, which it converts in the host's global locale, and refuses when they overflow: each becomes a 0 for
///   RestoreReals to replace;
/// - comments, which it takes in some places only: they become blanks;
/// - the escape of half a surrogate pair, as in a message cut inside an emoji, for which it refuses the whole text:
///   that becomes U+FFFD.
///
/// Everything keeps its offset, and the source is copied only if it has any of these.
class PreparedText {
public:
    /// `source` must outlive this.
    PreparedText(std::string_view source, bool keepComments);

    std::string_view Text() const { return m_copy.empty() ? m_source : m_copy; }

    /// Puts the reals back into a value that was parsed from `offset` of the text on.
    void RestoreReals(Json::Value& value, std::size_t offset) const;

private:
    // Each takes the offset at which its token starts, and gives the one behind it.
    std::size_t PrepareString(std::size_t at);
    std::size_t PrepareEscape(std::size_t at);
    std::size_t PrepareNumber(std::size_t at);
    std::size_t PrepareComment(std::size_t at);

    /// Fills with blanks what `replacement` leaves over.
    void Overwrite(std::size_t begin, std::size_t end, std::string_view replacement);

    std::string_view m_source;
    bool m_keepComments;
    std::string m_copy;
    std::map<std::size_t, double> m_reals; ///< By offset.
};

} // namespace json

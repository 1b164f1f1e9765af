#include "json/JsonText.h"
#include "json/PreparedText.h"

#include <json/reader.h>

#include <algorithm>
#include <cstddef>

namespace json {
namespace {

/// Takes values and punctuation from a text, one after the other.
class Cursor {
public:
    Cursor(const std::string& text, bool collectComments)
        : m_prepared(text, collectComments), m_text(m_prepared.Text()), m_collectComments(collectComments)
    {}

    /// Moves past `punctuation` if it comes next.
    bool Take(char punctuation)
    {
        SkipBlanks();
        if (m_at == m_text.size() || m_text[m_at] != punctuation)
            return false;
        ++m_at;
        return true;
    }

    /// True if nothing but white space and comments comes next.
    bool AtEnd()
    {
        SkipBlanks();
        return m_at == m_text.size();
    }

    bool TakeValue(Json::Value& value)
    {
        try {
            if (!m_reader.parse(m_text.data() + m_at, m_text.data() + m_text.size(), value, m_collectComments))
                return false;
        } catch (const Json::Exception&) {
            return false; // Too deep. This limit also bounds every later recursion over the value.
        }
        m_prepared.RestoreReals(value, m_at);
        m_at += value.getOffsetLimit();
        return true;
    }

private:
    void SkipBlanks() { m_at = std::min(m_text.find_first_not_of(" \t\r\n", m_at), m_text.size()); }

    PreparedText m_prepared;
    std::string_view m_text;
    bool m_collectComments;
    std::size_t m_at = 0;
    Json::Reader m_reader;
};

bool TakeElements(Cursor& cursor, const std::function<void(const Json::Value&)>& visit)
{
    Json::Value value;
    if (!cursor.Take('['))
        return cursor.TakeValue(value);
    if (cursor.Take(']'))
        return true;
    do {
        if (!cursor.TakeValue(value))
            return false;
        visit(value);
    } while (cursor.Take(','));
    return cursor.Take(']');
}

} // namespace

bool parse(const std::string& text, Json::Value& root, bool collectComments)
{
    Json::Value value;
    const bool parsed = Cursor(text, collectComments).TakeValue(value);
    root = parsed ? std::move(value) : Json::Value();
    return parsed;
}

bool parseWhole(const std::string& text, Json::Value& root)
{
    Json::Value value;
    Cursor cursor(text, false);
    const bool parsed = cursor.TakeValue(value) && cursor.AtEnd();
    root = parsed ? std::move(value) : Json::Value();
    return parsed;
}

bool parseElements(const std::string& text, const std::function<void(const Json::Value&)>& visit)
{
    Cursor cursor(text, false);
    return TakeElements(cursor, visit);
}

bool parseElements(const std::string& text, const std::function<void(const Json::Value&)>& visit, bool& whole)
{
    Cursor cursor(text, false);
    const bool parsed = TakeElements(cursor, visit);
    whole = parsed && cursor.AtEnd();
    return parsed;
}

bool parseWholeElements(const std::string& text, const std::function<void(const Json::Value&)>& visit)
{
    bool whole = false;
    return parseElements(text, visit, whole) && whole;
}

} // namespace json

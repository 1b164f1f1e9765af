#include "json/JsonText.h"

#include "transcode.h"

namespace json {
namespace {

std::string ToUtf8(std::wstring_view wide)
{
    std::string text;
    ku::text::transcode::Unicode_to_UTF8(wide.data(), static_cast<unsigned int>(wide.size()), text);
    return text;
}

const Json::Value* FindMember(const Json::Value& value, std::string_view name)
{
    return value.isObject() ? value.find(name.data(), name.data() + name.size()) : nullptr;
}

} // namespace

Json::Value object(std::initializer_list<std::pair<const char*, Json::Value>> members)
{
    Json::Value result(Json::objectValue);
    for (const auto& [name, value] : members)
        result[name] = value;
    return result;
}

Json::Value wideValue(const wchar_t* text)
{
    return ToUtf8(text);
}

bool parse(const std::wstring& text, Json::Value& root, bool collectComments)
{
    return parse(ToUtf8(text), root, collectComments);
}

const Json::Value& member(const Json::Value& value, std::string_view name)
{
    const Json::Value* found = FindMember(value, name);
    return found ? *found : Json::Value::nullSingleton();
}

const Json::Value& element(const Json::Value& value, Json::ArrayIndex index)
{
    return elements(value)[index];
}

const Json::Value& elements(const Json::Value& value)
{
    return value.isArray() ? value : Json::Value::nullSingleton();
}

bool isMember(const Json::Value& value, std::string_view name)
{
    return FindMember(value, name) != nullptr;
}

Json::ArrayIndex size(const Json::Value& value)
{
    return value.size();
}

std::string asString(const Json::Value& value)
{
    return value.isString() || value.isBool() ? value.asString() : std::string();
}

double asDouble(const Json::Value& value)
{
    return value.isNumeric() || value.isBool() ? value.asDouble() : 0.0;
}

int asInt(const Json::Value& value)
{
    return truncated<int>(asDouble(value));
}

} // namespace json

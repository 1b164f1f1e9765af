#include "PhoneFiles.h"

#include <json/reader.h>
#include <json/writer.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace fs = std::filesystem;

namespace phone {

std::string Load(const std::string& path)
{
    std::string content(fs::file_size(path), '\0');
    if (!std::ifstream(path, std::ios::binary).read(content.data(), content.size()))
        throw std::runtime_error("the phone cannot read " + path);
    return content;
}

void Save(const std::string& path, const std::string& content)
{
    fs::create_directories(fs::path(path).parent_path());
    if (!std::ofstream(path, std::ios::binary).write(content.data(), content.size()).flush())
        throw std::runtime_error("the phone cannot write " + path);
}

Json::Value Parse(const std::string& text)
{
    static const Json::CharReaderBuilder builder;
    Json::Value value;
    std::string error;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!text.empty() && !reader->parse(text.data(), text.data() + text.size(), &value, &error))
        throw std::runtime_error("not JSON: " + error);
    return value;
}

std::string Print(const Json::Value& value)
{
    static const Json::StreamWriterBuilder builder = [] {
        Json::StreamWriterBuilder compact;
        compact["indentation"] = "";
        compact["emitUTF8"] = true;
        return compact;
    }();
    return Json::writeString(builder, value);
}

} // namespace phone

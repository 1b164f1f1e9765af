// The input is a JSON text, as a phone or a backup may hold it. It goes through the parser and every converter.

#include "Fuzzer.h"
#include "StrictJson.h"
#include "json/JsonText.h"
#include "records/JsonCovert.h"

#include <boost/make_shared.hpp>

#include <algorithm>

namespace {

// Each level takes a bracket, so a text with fewer is never too deep.
constexpr int kMaxDepth = 1000;

void CheckParser(const std::string& text, bool parsed, const Json::Value& root)
{
    const auto opens = [](char c) { return c == '[' || c == '{'; };
    const bool shallow = std::count_if(text.begin(), text.end(), opens) < kMaxDepth;
    Require(parsed || !shallow || !IsStrictJson(text), "all JSON is accepted");

    Json::Value elements(Json::arrayValue);
    const bool listed = json::parseElements(text, [&](const Json::Value& element) { elements.append(element); });
    Require(listed == parsed || !shallow, "both ways of parsing accept the same texts");
    if (parsed && root.isArray())
        Require(elements == root, "both ways of parsing give the same elements");
}

void CheckWriter(const Json::Value& root)
{
    const std::string written = json::toSimpleString(root);
    RequireJsonLine(written);
    Json::Value again;
    Require(json::parse(written, again), "what is written can be read", written);
    // At 16 digits the very largest reals are rounded beyond the range.
    if (written.find("e+308") == std::string::npos)
        Require(json::toSimpleString(again) == written, "what is written reads back as itself", written);
}

template <class Record, class... Options>
void RequireWritable(const RecordList<Record>& list, Options... options)
{
    std::string written;
    CJsonConvert::JsonConvert(list, written, options...);
    RequireJsonLine(written);
}

template <class Record, class... WriteOptions>
void CheckRecord(const std::string& text, bool parsed, WriteOptions... options)
{
    auto record = boost::make_shared<Record>();
    Require(CJsonConvert::JsonConvert(text, record) == parsed, "a record is read from any text that parses");
    RequireWritable(RecordList<Record>{record}, options...);
}

template <class Record, class... ReadOptions>
void CheckList(const std::string& text, std::size_t count, ReadOptions... options)
{
    RecordList<Record> list;
    CJsonConvert::JsonConvert(text, list, options...);
    Require(list.size() == count, "each element gives one record");
    RequireWritable(list);
}

void CheckContacts(const std::string& text, std::size_t count)
{
    for (const auto platform : {DevicePlatform_Android, Korvex_DevicePlatform()}) {
        RecordList<Korvex_ContactInfo> contacts;
        CJsonConvert::JsonConvert_Contact(platform, text, contacts, OperationType_None);
        Require(contacts.size() == count, "each element gives one contact");
        for (const bool compact : {true, false}) {
            std::string written;
            CJsonConvert::JsonConvert_Contact(platform, contacts, written, compact);
            RequireJsonLine(written);
        }
    }
}

void CheckRecords(const std::string& text, bool parsed)
{
    CheckRecord<Korvex_PhotoInfo>(text, parsed);
    CheckRecord<Korvex_VideoInfo>(text, parsed);
    CheckRecord<Korvex_MusicInfo>(text, parsed);
    CheckRecord<Korvex_RingtoneInfo>(text, parsed);
    CheckRecord<Korvex_EBook>(text, parsed);
    CheckRecord<Korvex_FileInfo>(text, parsed);
    CheckRecord<KorvexVoiceMemo>(text, parsed, 0.0);

    Korvex_DeviceBasicInfo phone;
    std::string written;
    CJsonConvert::JsonConvert(text, phone);
    CJsonConvert::JsonConvert(phone, written);
    RequireJsonLine(written);
}

void CheckLists(const std::string& text, std::size_t count)
{
    CheckList<Korvex_PhotoAlbum>(text, count, OperationType_None);
    CheckList<Korvex_SMSInfo>(text, count, OperationType_None);
    CheckList<Korvex_CallHistoryInfo>(text, count, OperationType_Restore);
    CheckList<Korvex_BookMark>(text, count, OperationType_Restore);
    CheckList<Korvex_Notes>(text, count);
    CheckList<Korvex_APPInfo>(text, count);
    CheckList<Korvex_ContactGroupInfo>(text, count);
    CheckList<CommonPathParam>(text, count);
    CheckContacts(text, count);
}

} // namespace

void Fuzz(const std::string& input)
{
    Json::Value root;
    const bool parsed = json::parse(input, root);
    CheckParser(input, parsed, root);
    CheckWriter(root);
    if (root.isArray())
        CheckLists(input, root.size());
    else
        CheckRecords(input, parsed);
}

#pragma once

#include "json/JsonText.h"
#include "records/ItemRecords.h"

#include <boost/make_shared.hpp>

#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

/// What the converters are made of. A record's JSON form is one Table of keys, which serves for reading and writing
/// alike. A key is anything with `Read(object, record)` and `Write(record, object)`.
namespace records {

// Fields. Their type decides the kind of the JSON value.

/// A 64-bit size crosses JSON as a real, like every `double`.
template <class Field>
constexpr bool kIsReal = std::is_arithmetic_v<Field> && sizeof(Field) == sizeof(double);

template <class Field>
constexpr bool kIsNumber = std::is_arithmetic_v<Field> || std::is_enum_v<Field>;

/// A list of texts is appended to; any other field is overwritten.
template <class Field>
void ReadField(const Json::Value& value, Field& field)
{
    if constexpr (std::is_same_v<Field, std::string>)
        field = json::asString(value);
    else if constexpr (std::is_same_v<Field, double>)
        field = json::asDouble(value);
    else if constexpr (kIsReal<Field>)
        field = json::truncated<Field>(json::asDouble(value));
    else if constexpr (kIsNumber<Field>)
        field = static_cast<Field>(json::asInt(value));
    else
        for (const Json::Value& element : json::elements(value))
            field.push_back(json::asString(element));
}

/// A `bool` becomes the number 0 or 1.
template <class Field>
Json::Value FieldValue(const Field& field)
{
    if constexpr (kIsReal<Field>) {
        return static_cast<double>(field);
    } else if constexpr (kIsNumber<Field>) {
        return static_cast<int>(field);
    } else if constexpr (std::is_convertible_v<Field, Json::Value>) {
        return field;
    } else {
        Json::Value array(Json::arrayValue);
        for (const std::string& text : field)
            array.append(text);
        return array;
    }
}

/// `name` must be a literal: the object does not copy it.
inline Json::Value& MemberOf(Json::Value& object, const char* name)
{
    return object[Json::StaticString(name)];
}

// Keys

enum class Use {
    Both,
    ReadOnly,
    WriteOnly,
};

/// A key that stands for a field.
template <class Owner, class Field>
struct Key {
    constexpr Key(const char* keyName, Field Owner::*keyField, Use keyUse = Use::Both)
        : name(keyName), field(keyField), use(keyUse)
    {}

    void Read(const Json::Value& object, Owner& record) const
    {
        if (use != Use::WriteOnly)
            ReadField(json::member(object, name), record.*field);
    }

    void Write(const Owner& record, Json::Value& object) const
    {
        if (use != Use::ReadOnly)
            MemberOf(object, name) = FieldValue(record.*field);
    }

    const char* name;
    Field Owner::*field;
    Use use;
};

/// A key that is never read, and is written with what a function makes of the record, unless that is null.
template <class Function>
struct Computed {
    constexpr Computed(const char* keyName, Function keyFunction) : name(keyName), function(keyFunction) {}

    template <class Record>
    void Read(const Json::Value&, Record&) const
    {}

    template <class Record>
    void Write(const Record& record, Json::Value& object) const
    {
        if (Json::Value value = function(record); !value.isNull())
            MemberOf(object, name) = std::move(value);
    }

    const char* name;
    Function function;
};

/// A key that is read into its field, and written with what a function makes of the record.
template <class Owner, class Field, class Function>
struct WrittenAs {
    constexpr WrittenAs(const Key<Owner, Field>& key, Function function) : reader(key), writer(key.name, function) {}

    void Read(const Json::Value& object, Owner& record) const { reader.Read(object, record); }

    template <class Record>
    void Write(const Record& record, Json::Value& object) const
    {
        writer.Write(record, object);
    }

    Key<Owner, Field> reader;
    Computed<Function> writer;
};

/// Keys that are read and written in their order. A table is a key itself, and so can stand in another.
template <class... Keys>
struct Table {
    constexpr Table(Keys... tableKeys) : keys(tableKeys...) {}

    template <class Record>
    void Read(const Json::Value& object, Record& record) const
    {
        std::apply([&](const Keys&... key) { (key.Read(object, record), ...); }, keys);
    }

    template <class Record>
    void Write(Record& record, Json::Value& object) const
    {
        std::apply([&](const Keys&... key) { (key.Write(record, object), ...); }, keys);
    }

    std::tuple<Keys...> keys;
};

// One record

template <class Keys, class Record>
Json::Value ToObject(const Keys& keys, Record& record)
{
    Json::Value object(Json::objectValue);
    keys.Write(record, object);
    return object;
}

template <class Keys, class Record>
bool ReadText(const Keys& keys, const std::string& text, Record& record)
{
    Json::Value root;
    if (!json::parse(text, root))
        return false;
    keys.Read(root, record);
    return true;
}

template <class Keys, class Record>
std::string ToText(const Keys& keys, const Record& record)
{
    return json::toSimpleString(ToObject(keys, record));
}

/// Keeps its defaults if `value` is not an object.
template <class Record, class Keys>
boost::shared_ptr<Record> NewRecord(const Keys& keys, const Json::Value& value)
{
    auto record = boost::make_shared<Record>();
    if (value.isObject())
        keys.Read(value, *record);
    return record;
}

inline void Stamp(Korvex_BaseItem& item, Korvex_OperationType op)
{
    if (op != OperationType_None)
        item.Operator = op;
}

// Lists. Only one record at a time is a tree, as a list may hold a lifetime of messages.

/// Appends all of the text's records, or none. Given `skipped`, an element that is not an object is no record, and is
/// counted there, as is anything but white space or comments after the list, which is never read; without it, such an
/// element is a record with its defaults.
template <class Keys, class Record>
bool ReadList(const Keys& keys, const std::string& text, RecordList<Record>& list, std::size_t* skipped = nullptr)
{
    RecordList<Record> read;
    const auto take = [&](const Json::Value& value) {
        if (skipped != nullptr && !value.isObject())
            ++*skipped;
        else
            read.push_back(NewRecord<Record>(keys, value));
    };
    bool whole = false;
    if (!json::parseElements(text, take, whole))
        return false;
    if (skipped != nullptr && !whole)
        ++*skipped;
    list.splice(list.end(), read);
    return true;
}

template <class Keys, class Record>
void ReadList(const Keys& keys, const std::string& text, RecordList<Record>& list, Korvex_OperationType op,
              std::size_t* skipped = nullptr)
{
    RecordList<Record> read;
    ReadList(keys, text, read, skipped);
    for (const auto& record : read)
        Stamp(*record, op);
    list.splice(list.end(), read);
}

template <class Keys, class List>
void WriteList(const Keys& keys, const List& list, Json::Value& array)
{
    Json::ArrayIndex index = 0;
    for (const auto& record : list)
        array[index++] = ToObject(keys, *record);
}

template <class Keys, class List>
void WriteList(const Keys& keys, const List& list, std::string& text)
{
    text = "[";
    const char* separator = "";
    for (const auto& record : list) {
        text += std::exchange(separator, ",");
        json::appendSimpleString(ToObject(keys, *record), text);
    }
    text += ']';
}

// The keys that most items share

constexpr Key kIdKey{"ID", &Korvex_BaseItem::ID};
constexpr Key kShowNameKey{"ShowName", &Korvex_BaseItem::ShowName};
constexpr Key kOperatorKey{"Operator", &Korvex_BaseItem::Operator};

/// Of albums, and of contact groups when they are listed on their own.
constexpr Table kAlbumNameKeys{
    Key{"AlbumID", &Korvex_BaseItem::ID},
    Key{"AlbumName", &Korvex_BaseItem::ShowName},
};

} // namespace records

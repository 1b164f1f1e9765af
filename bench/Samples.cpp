#include "Samples.h"

#include "PhoneFiles.h"

#include <cstdint>
#include <cstring>
#include <random>

namespace {

// clang-format off
constexpr const char* kFirstNames[] = {"Mira", "Zoë", "Tomás", "Ирина", "Oliver", "Priya", "Hannah", "Kwame", "Sam"};
constexpr const char* kLastNames[] = {"Marchbank", "Okonedo", "Веснина", "Lindqvist", "Patel", "O'Dowd", "Ng"};
constexpr const char* kWords[] = {
    "the", "train", "gets", "in", "at", "19:40", "see", "you", "there", "tomorrow", "morning,", "thanks!", "can",
    "we", "meet", "by", "station?", "your", "parcel", "is", "ready", "I", "will", "call", "later.", "sorry", "and",
    "for", "dinner", "tonight", "running", "late", "home", "café", "🙂", "\"yes\"", "love,\nMum", "£38"};
// clang-format on

class Dice {
public:
    explicit Dice(int seed) : m_engine(std::hash<std::string>()(std::to_string(seed))) {}

    int Between(int low, int high) { return low + static_cast<int>(m_engine() % (high - low + 1)); }
    std::string Digits(int low, int high) { return std::to_string(Between(low, high)); }
    std::string PhoneNumber() { return "+44 7700 900" + Digits(100, 999); }

    template <std::size_t Size>
    std::string Pick(const char* const (&texts)[Size])
    {
        return texts[Between(0, Size - 1)];
    }

    std::string Sentence()
    {
        std::string text = Pick(kWords);
        for (int words = Between(2, 24); words > 1; --words)
            text += ' ' + Pick(kWords);
        return text;
    }

    /// Any whole number of groups of four is the Base64 form of some bytes.
    std::string Base64(int bytes)
    {
        constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string text(bytes / 3 * 4, '\0');
        for (char& character : text)
            character = kAlphabet[Between(0, 63)];
        return text;
    }

private:
    std::minstd_rand m_engine;
};

Json::Value& AddPart(Json::Value& parts, Dice& dice, const char* label, int labelType)
{
    Json::Value& part = parts.append(Json::objectValue);
    part["ID"] = dice.Digits(1, 999'999);
    part["Label"] = label;
    part["LabelType"] = labelType;
    return part;
}

} // namespace

Json::Value SampleMessage(int index)
{
    Dice dice(index);
    Json::Value message;
    message["ID"] = std::to_string(index + 1);
    message["ShowName"] = dice.Pick(kFirstNames) + ' ' + dice.Pick(kLastNames);
    message["Phone"] = dice.PhoneNumber();
    message["Content"] = dice.Sentence();
    message["Date"] = "2024/05/17 18:02:" + dice.Digits(10, 59);
    message["MsgType"] = dice.Between(1, 2);
    message["Read"] = 1;
    return message;
}

Json::Value SampleContact(int index)
{
    Dice dice(index);
    Json::Value contact;
    contact["ID"] = std::to_string(index + 1);
    contact["AcountName"] = "mira@example.org";
    contact["FirstName"] = dice.Pick(kFirstNames);
    contact["LastName"] = dice.Pick(kLastNames);
    for (int numbers = dice.Between(1, 2); numbers > 0; --numbers)
        AddPart(contact["Phone"], dice, "Mobile", 2)["Name"] = dice.PhoneNumber();
    if (index % 2 == 0)
        AddPart(contact["Email"], dice, "Home", 1)["Name"] = "friend" + dice.Digits(1, 9999) + "@example.org";
    if (index % 3 == 0)
        contact["Photo"] = "data:image/jpg;base64," + dice.Base64(dice.Between(3'000, 9'000));
    if (index % 4 == 0) {
        contact["Company"] = dice.Pick(kLastNames) + " & Daughters";
        contact["Job"] = "Bicycle repairs";
        contact["Group"].append(dice.Between(1, 9));
    }
    if (index % 5 == 0) {
        Json::Value& address = AddPart(contact["Address"], dice, "Home", 1);
        address["Street"] = dice.Digits(1, 200) + " Quince Lane";
        address["City"] = "Nether Welling";
        address["PostalCode"] = "NW" + dice.Digits(1, 99) + " 4QL";
    }
    if (index % 10 == 0)
        contact["Note"] = dice.Sentence();
    return contact;
}

std::string SampleList(int count, const std::function<Json::Value(int)>& item)
{
    std::string text = "[";
    for (int index = 0; index < count; ++index)
        text += (index > 0 ? "," : "") + phone::Print(item(index));
    return text += ']';
}

std::string SampleBytes(std::size_t size, int seed)
{
    std::mt19937_64 engine(seed);
    std::string bytes(size, '\0');
    for (std::size_t at = 0; at + sizeof(std::uint64_t) <= size; at += sizeof(std::uint64_t)) {
        const std::uint64_t word = engine();
        std::memcpy(&bytes[at], &word, sizeof word);
    }
    return bytes;
}

#include "CryptUtil.h"
#include "TimeCovert.h"
#include "records/JsonCovert.h"
#include "records/RecordKeys.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

using namespace records;

namespace {

constexpr const char* kEvent = "Event";
constexpr const char* kGroup = "Group";
constexpr const char* kPhoto = "Photo";
constexpr const char* kUpdateHead = "UpdateHead";

/// A key for one of a contact's lists, as an array. Reading appends.
template <class Item, class Keys>
struct SubItems {
    constexpr SubItems(const char* keyName, std::vector<boost::shared_ptr<Item>> Korvex_ContactInfo::*keyField,
                       Keys itemKeys)
        : name(keyName), field(keyField), keys(itemKeys)
    {}

    void Read(const Json::Value& object, Korvex_ContactInfo& contact) const
    {
        for (const Json::Value& element : json::elements(json::member(object, name)))
            keys.Read(element, *(contact.*field).emplace_back(boost::make_shared<Item>()));
    }

    void Write(const Korvex_ContactInfo& contact, Json::Value& object) const
    {
        WriteList(keys, contact.*field, MemberOf(object, name) = Json::arrayValue);
    }

    const char* name;
    std::vector<boost::shared_ptr<Item>> Korvex_ContactInfo::*field;
    Keys keys;
};

/// A group as nothing but its ID, which the phone sends as a number and the host takes as a text.
struct BareGroupId {
    static void Read(const Json::Value& value, Korvex_ContactGroupInfo& group)
    {
        group.ID = std::to_string(json::asInt(value));
    }

    static void Write(const Korvex_ContactGroupInfo& group, Json::Value& value) { value = group.ID; }
};

/// The picture, as a data URL.
struct PictureKey {
    static constexpr std::string_view kPrefix = "data:image/jpg;base64,";

    static void Read(const Json::Value& object, Korvex_ContactInfo& contact)
    {
        const std::string url = json::asString(json::member(object, kPhoto));
        if (url.size() <= kPrefix.size())
            return;
        std::string picture;
        CCryptUtil::Base64Decoder(url.substr(kPrefix.size()), picture);

        const boost::shared_array<unsigned char> bytes(new unsigned char[picture.size()]);
        std::copy(picture.begin(), picture.end(), bytes.get());
        const auto mark = static_cast<Korvex_OperationType>(json::asInt(json::member(object, kUpdateHead)));
        contact.Photo = boost::make_tuple(bytes, static_cast<int>(picture.size()), mark);
    }

    static void Write(const Korvex_ContactInfo& contact, Json::Value& object)
    {
        std::string url = contact.PhotoUrl;
        if (const int length = contact.Photo.get<1>(); length > 1) {
            url = kPrefix;
            CCryptUtil::Base64Encoder(contact.Photo.get<0>().get(), length, url);
        }
        MemberOf(object, kPhoto) = url;
    }
};

/// Reads the picture as the URL that PictureKey would write for it.
struct PictureUrlKey {
    static void Read(const Json::Value& object, Korvex_ContactInfo& contact)
    {
        constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        constexpr std::size_t kDigitsPerGroup = 4;

        const std::string url = json::asString(json::member(object, kPhoto));
        std::string digits;
        for (std::size_t at = PictureKey::kPrefix.size(), run = 0; at < url.size(); at += run + 1) {
            run = std::strspn(&url[at], kDigits);
            digits.append(url, at, run);
        }

        // Whole groups would be encoded just as they stand.
        const std::size_t whole = digits.size() - digits.size() % kDigitsPerGroup;
        std::string lastBytes;
        CCryptUtil::Base64Decoder(digits.substr(whole), lastBytes);
        if (whole == 0 && lastBytes.size() <= 1)
            return;
        digits.resize(whole);
        CCryptUtil::Base64Encoder(lastBytes, digits);
        contact.PhotoUrl.assign(PictureKey::kPrefix).append(digits);
    }
};

constexpr Key kLabelKey{"Label", &Korvex_BaseItem::ShowName};
constexpr Key kMemberKey{"Member", &Korvex_ContactGroupInfo::Member};

constexpr Table kLabelledKeys{kIdKey, kOperatorKey, kLabelKey, Key{"LabelType", &Korvex_ContactBaseItem::LabelType}};

template <class Item>
constexpr Table kNamedKeys{kLabelledKeys, Key{"Name", &Item::Name}};

constexpr Table kAddressKeys{
    kLabelledKeys,
    Key{"Street", &Korvex_AddressInfo::Street},
    Key{"City", &Korvex_AddressInfo::City},
    Key{"State", &Korvex_AddressInfo::State},
    Key{"PostalCode", &Korvex_AddressInfo::PostalCode},
    Key{"Country", &Korvex_AddressInfo::Country},
    Key{"CountryCode", &Korvex_AddressInfo::CountryCode},
};

/// Adds `BirthdayDate` to the events that were written before it.
struct BirthdayEvent {
    static constexpr const char* kId = "11111";

    static void Read(const Json::Value&, Korvex_ContactInfo&) {}

    static void Write(Korvex_ContactInfo& contact, Json::Value& object)
    {
        const int seconds = json::truncated<int>(contact.BirthdayDate);
        if (seconds <= 0)
            return;
        const std::string time = CTimeCovert::iTunesTimeSpanToString_2001(seconds, 0);
        contact.Birthday = time.substr(0, time.find(' '));

        Korvex_EventInfo event;
        event.ID = kId;
        event.Operator = contact.Operator;
        event.LabelType = kLabelTypeBirthday;
        event.Name = contact.Birthday;
        object[kEvent].append(ToObject(kNamedKeys<Korvex_EventInfo>, event));
    }
};

constexpr Table kContactKeys{
    kIdKey,
    kOperatorKey,
    Key{"FirstName", &Korvex_ContactInfo::FirstName},
    Key{"MiddleName", &Korvex_ContactInfo::MiddleName},
    Key{"LastName", &Korvex_ContactInfo::LastName},
    Key{"NickerName", &Korvex_ContactInfo::NickerName},
    Key{"Company", &Korvex_ContactInfo::Company},
    Key{"Department", &Korvex_ContactInfo::Department},
    Key{"Job", &Korvex_ContactInfo::Job},
    Key{"AcountName", &Korvex_ContactInfo::AcountName},
    Key{"Note", &Korvex_ContactInfo::Note},
    SubItems{"Phone", &Korvex_ContactInfo::Phone, kNamedKeys<Korvex_PhoneInfo>},
    SubItems{"Email", &Korvex_ContactInfo::Email, kNamedKeys<Korvex_EmailInfo>},
    SubItems{"Website", &Korvex_ContactInfo::URL, kNamedKeys<Korvex_URLInfo>},
    SubItems{"IM", &Korvex_ContactInfo::IM, kNamedKeys<Korvex_IMInfo>},
    SubItems{"Address", &Korvex_ContactInfo::Address, kAddressKeys},
    SubItems{kEvent, &Korvex_ContactInfo::Event, kNamedKeys<Korvex_EventInfo>},
    BirthdayEvent{},
};

constexpr SubItems kGroupIdsKey{kGroup, &Korvex_ContactInfo::Group, BareGroupId{}};

constexpr Table kCompactContactKeys{kContactKeys, PictureKey{}, kGroupIdsKey};
constexpr Table kShownContactKeys{kContactKeys, PictureUrlKey{}, kGroupIdsKey};

constexpr Table kFullContactKeys{
    Key{"Birthday", &Korvex_ContactInfo::Birthday, Use::WriteOnly}, // First, as BirthdayEvent changes the field.
    Computed{kUpdateHead, [](const Korvex_ContactInfo& contact) { return FieldValue(contact.Photo.get<2>()); }},
    kContactKeys,
    PictureKey{},
    SubItems{kGroup, &Korvex_ContactInfo::Group, Table{kIdKey, kOperatorKey, kLabelKey, kMemberKey}},
};

constexpr Table kGroupKeys{kAlbumNameKeys, kOperatorKey, kMemberKey};

/// The keys of a contact in one of its two forms.
class ContactKeys {
public:
    explicit ContactKeys(bool compact) : m_compact(compact) {}

    static ContactKeys SentBy(Korvex_DevicePlatform platform)
    {
        return ContactKeys(platform == DevicePlatform_Android);
    }

    void Read(const Json::Value& object, Korvex_ContactInfo& contact) const
    {
        m_compact ? kCompactContactKeys.Read(object, contact) : kFullContactKeys.Read(object, contact);
    }

    void Write(Korvex_ContactInfo& contact, Json::Value& object) const
    {
        m_compact ? kCompactContactKeys.Write(contact, object) : kFullContactKeys.Write(contact, object);
    }

private:
    bool m_compact;
};

} // namespace

void CJsonConvert::JsonConvert(const std::string& text, RecordList<Korvex_ContactGroupInfo>& groups)
{
    ReadList(kGroupKeys, text, groups);
}

void CJsonConvert::JsonConvert(const RecordList<Korvex_ContactGroupInfo>& groups, std::string& text)
{
    WriteList(kGroupKeys, groups, text);
}

void CJsonConvert::JsonConvert_Contact(Korvex_DevicePlatform platform, const std::string& text,
                                       boost::shared_ptr<Korvex_ContactInfo>& contact, Korvex_OperationType op)
{
    if (ReadText(ContactKeys::SentBy(platform), text, *contact))
        Stamp(*contact, op);
}

void CJsonConvert::JsonConvert_Contact(Korvex_DevicePlatform platform, const std::string& text,
                                       RecordList<Korvex_ContactInfo>& contacts, Korvex_OperationType op,
                                       std::size_t* skipped)
{
    ReadList(ContactKeys::SentBy(platform), text, contacts, op, skipped);
}

void CJsonConvert::JsonConvert_ContactToShow(const std::string& text, RecordList<Korvex_ContactInfo>& contacts,
                                             Korvex_OperationType op, std::size_t* skipped)
{
    ReadList(kShownContactKeys, text, contacts, op, skipped);
}

void CJsonConvert::JsonConvert_Contact(Korvex_DevicePlatform, boost::shared_ptr<Korvex_ContactInfo>& contact,
                                       Json::Value& object, bool compact)
{
    ContactKeys(compact).Write(*contact, object);
}

void CJsonConvert::JsonConvert_Contact(Korvex_DevicePlatform, RecordList<Korvex_ContactInfo>& contacts,
                                       Json::Value& array, bool compact)
{
    WriteList(ContactKeys(compact), contacts, array);
}

void CJsonConvert::JsonConvert_Contact(Korvex_DevicePlatform, RecordList<Korvex_ContactInfo>& contacts,
                                       std::string& text, bool compact)
{
    WriteList(ContactKeys(compact), contacts, text);
}

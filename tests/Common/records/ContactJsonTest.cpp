#include "json/JsonText.h"
#include "records/JsonCovert.h"

#include <boost/make_shared.hpp>
#include <gmock/gmock.h>

using testing::HasSubstr;
using testing::Not;

namespace {

using Contact = boost::shared_ptr<Korvex_ContactInfo>;

constexpr auto kOtherPlatform = static_cast<Korvex_DevicePlatform>(2);
constexpr bool kCompact = true;
constexpr bool kFull = false;

constexpr const char* kFullContact =
    R"({"AcountName":"acc","Address":[{"City":"ci","Country":"co","CountryCode":"cc","ID":"a","Label":"home",)"
    R"("LabelType":1,"Operator":2,"PostalCode":"pc","State":"sa","Street":"sr"}],"Birthday":"","Company":"com",)"
    R"("Department":"dep","Email":[{"ID":"e","Label":"el","LabelType":3,"Name":"en","Operator":4}],)"
    R"("Event":[{"ID":"v","Label":"vl","LabelType":5,"Name":"vn","Operator":6},)"
    R"({"ID":"w","Label":"","LabelType":0,"Name":"","Operator":0}],"FirstName":"first",)"
    R"("Group":[{"ID":"g","Label":"gl","Member":["1","2"],"Operator":7}],"ID":"id",)"
    R"("IM":[{"ID":"i","Label":"il","LabelType":8,"Name":"in","Operator":9}],"Job":"job","LastName":"last",)"
    R"("MiddleName":"middle","NickerName":"nick","Note":"note","Operator":10,)"
    R"("Phone":[{"ID":"p","Label":"pl","LabelType":11,"Name":"pn","Operator":12}],)"
    R"("Photo":"data:image/jpg;base64,/wBh","UpdateHead":13,)"
    R"("Website":[{"ID":"u","Label":"ul","LabelType":14,"Name":"un","Operator":15}]})";

Contact Read(const std::string& text, Korvex_DevicePlatform platform = DevicePlatform_Android)
{
    Contact contact = boost::make_shared<Korvex_ContactInfo>();
    CJsonConvert::JsonConvert_Contact(platform, text, contact, OperationType_None);
    return contact;
}

std::string Written(Contact contact, bool compact)
{
    Json::Value object;
    CJsonConvert::JsonConvert_Contact(DevicePlatform_Android, contact, object, compact);
    return json::toSimpleString(object);
}

std::string Picture(const Contact& contact)
{
    const unsigned char* bytes = contact->Photo.get<0>().get();
    return {bytes, bytes + contact->Photo.get<1>()};
}

TEST(ContactJson, TheFullFormComesBackAsItWas)
{
    const Contact contact = Read(kFullContact, kOtherPlatform);
    EXPECT_EQ(Written(contact, kFull), kFullContact);
    EXPECT_EQ(Picture(contact), std::string("\xFF\0a", 3));
    EXPECT_EQ(contact->URL.at(0)->ShowName, "ul");
}

TEST(ContactJson, AndroidGroupsAreReadAsNumbersAndWrittenCompactlyAsTexts)
{
    EXPECT_EQ(Written(Read(R"({"Group":[3,-7,"9"],"Birthday":"unread"})"), kCompact),
              R"({"AcountName":"","Address":[],"Company":"","Department":"","Email":[],"Event":[],"FirstName":"",)"
              R"("Group":["3","-7","0"],"ID":"","IM":[],"Job":"","LastName":"","MiddleName":"","NickerName":"",)"
              R"("Note":"","Operator":0,"Phone":[],"Photo":"","Website":[]})");
}

TEST(ContactJson, AListIsStampedWhileItsSubItemsKeepTheirMarks)
{
    const std::string text = "[" + std::string(kFullContact) + R"(,{"ID":"second"}])";
    RecordList<Korvex_ContactInfo> contacts;
    CJsonConvert::JsonConvert_Contact(DevicePlatform_Android, text, contacts, OperationType_Restore);
    ASSERT_EQ(contacts.size(), 2U);
    EXPECT_EQ(contacts.front()->Operator, OperationType_Restore);
    EXPECT_EQ(contacts.front()->Phone.at(0)->Operator, 12);

    for (const bool compact : {kCompact, kFull}) {
        std::string written;
        Json::Value array(Json::arrayValue);
        CJsonConvert::JsonConvert_Contact(DevicePlatform_Android, contacts, written, compact);
        CJsonConvert::JsonConvert_Contact(DevicePlatform_Android, contacts, array, compact);
        EXPECT_EQ(written, "[" + Written(contacts.front(), compact) + "," + Written(contacts.back(), compact) + "]");
        EXPECT_EQ(json::toSimpleString(array), written);
    }
}

TEST(ContactJson, ReadingAgainAddsSubItemsAndKeepsThePictureUnlessThereIsANewOne)
{
    Contact contact = Read(kFullContact);
    CJsonConvert::JsonConvert_Contact(DevicePlatform_Android, "{", contact, OperationType_Restore);
    EXPECT_EQ(contact->Operator, 10);

    CJsonConvert::JsonConvert_Contact(DevicePlatform_Android,
                                      R"({"Phone":[{}],"Photo":"data:image/jpg;base64,","UpdateHead":2})", contact,
                                      OperationType_Restore);
    EXPECT_EQ(contact->Operator, OperationType_Restore);
    EXPECT_EQ(contact->FirstName, "");
    EXPECT_EQ(contact->Phone.size(), 2U);
    EXPECT_EQ(Picture(contact).size(), 3U);
    EXPECT_EQ(contact->Photo.get<2>(), 13);
}

TEST(ContactJson, APictureOfOneByteCountsAsNone)
{
    const Contact contact = Read(R"({"Photo":"data:image/png;base64,Y!Q=="})");
    EXPECT_EQ(Picture(contact), "a");
    EXPECT_THAT(Written(contact, kFull), HasSubstr(R"("Photo":"",)"));
}

TEST(ContactJson, AContactToShowComesOutAsIfItsPictureHadBeenDecoded)
{
    const auto written = [](RecordList<Korvex_ContactInfo>& contacts) {
        std::string text;
        CJsonConvert::JsonConvert_Contact(DevicePlatform_Android, contacts, text, kCompact);
        return text;
    };
    for (const char* picture : {"", "====", "Y", "YQ==", "YWI", "YWJj", "YWJjZ", "YWJjZR==", "YWJjZGV",
                                "YQ==YQ==", R"(+/9z\nAZ a\u0000é-0\r\n)"}) {
        const std::string list =
            std::string("[") + kFullContact + R"(,{"Group":[7],"Photo":"data:image/png;base64,)" + picture + "\"},{}]";
        RecordList<Korvex_ContactInfo> shown;
        RecordList<Korvex_ContactInfo> decoded;
        CJsonConvert::JsonConvert_ContactToShow(list, shown, OperationType_Restore);
        CJsonConvert::JsonConvert_Contact(DevicePlatform_Android, list, decoded, OperationType_Restore);
        EXPECT_EQ(shown.size(), 3U) << picture;
        EXPECT_EQ(written(shown), written(decoded)) << picture;
    }
}

TEST(ContactJson, ANewSubItemHasNoLabelTypeYet)
{
    const Contact contact = boost::make_shared<Korvex_ContactInfo>();
    contact->Phone.push_back(boost::make_shared<Korvex_PhoneInfo>());
    contact->Address.push_back(boost::make_shared<Korvex_AddressInfo>());
    const std::string text = Written(contact, kCompact);
    EXPECT_THAT(text, HasSubstr(R"("Phone":[{"ID":"","Label":"","LabelType":99,"Name":"","Operator":0}])"));
    EXPECT_THAT(text, HasSubstr(R"("Label":"","LabelType":99,"Operator":0,"PostalCode")"));
}

TEST(ContactJson, ABirthdayDateBecomesTheLastEvent)
{
    const Contact contact = Read(R"({"Operator":3,"Event":[{"Name":"own"}]})");
    contact->Birthday = "earlier";
    contact->BirthdayDate = 0.5;
    EXPECT_THAT(Written(contact, kFull), Not(HasSubstr("11111")));

    contact->BirthdayDate = 86400;
    const std::string text = Written(contact, kFull);
    EXPECT_THAT(text, HasSubstr(R"("Name":"own","Operator":0},)"
                                R"({"ID":"11111","Label":"","LabelType":24,"Name":"2001/01/02","Operator":3}])"));
    EXPECT_THAT(text, HasSubstr(R"("Birthday":"earlier")"));
    EXPECT_EQ(contact->Birthday, "2001/01/02");
    EXPECT_EQ(contact->Event.size(), 1U);
}

} // namespace

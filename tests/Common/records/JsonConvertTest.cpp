#include "TestSupport.h"
#include "json/JsonText.h"
#include "records/JsonCovert.h"

#include <boost/make_shared.hpp>
#include <gmock/gmock.h>

#include <cstdint>
#include <ctime>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

template <class Record>
boost::shared_ptr<Record> ReadOne(const std::string& text)
{
    auto record = boost::make_shared<Record>();
    EXPECT_TRUE(CJsonConvert::JsonConvert(text, record));
    return record;
}

template <class Record, class... Op>
RecordList<Record> ReadList(const std::string& text, Op... op)
{
    RecordList<Record> list;
    CJsonConvert::JsonConvert(text, list, op...);
    return list;
}

template <class Source, class... Further>
std::string Written(const Source& source, Further... further)
{
    std::string text = "stale";
    CJsonConvert::JsonConvert(source, text, further...);
    return text;
}

template <class Record>
RecordList<Record> ListOf(const boost::shared_ptr<Record>& record)
{
    return {record};
}

/// The list's text, which must be the same by way of a caller's array.
template <class Record>
std::string WrittenBothWays(const RecordList<Record>& list)
{
    Json::Value array(Json::arrayValue);
    CJsonConvert::JsonConvert(list, array);
    EXPECT_EQ(json::toSimpleString(array), Written(list));
    return Written(list);
}

// Has the keys of every kind, so that each shows which of them it takes.
constexpr const char* kMediaReply = R"({"ID":"7","ShowName":"n","Path":"/p","Size":5368709121,"Exist":true,
    "CreateTime":"c","ModifyTime":"m","Duration":12.7,"Width":3,"Height":4,"Rotation":90,"Album":"al","Artist":"ar",
    "AudioType":5,"FileType":2,"Operator":3})";

TEST(MediaJson, EachKindReadsAndWritesItsOwnKeys)
{
    EXPECT_EQ(Written(ListOf(ReadOne<Korvex_PhotoInfo>(kMediaReply))),
              R"([{"CreateTime":"c","Duration":0.0,"Exist":1,"Height":0,"ID":"7","ModifyTime":"m","Path":"/p",)"
              R"("ShowName":"n","Size":5368709121.0,"Width":0}])");
    EXPECT_EQ(Written(ListOf(ReadOne<Korvex_VideoInfo>(kMediaReply))),
              R"([{"CreateTime":"c","Duration":12,"Exist":1,"ID":"7","ModifyTime":"m","Path":"/p","ShowName":"n",)"
              R"("Size":5368709121.0}])");
    EXPECT_EQ(Written(ListOf(ReadOne<Korvex_MusicInfo>(kMediaReply))),
              R"([{"Album":"al","Artist":"ar","Duration":12,"Exist":1,"ID":"7","Path":"/p","ShowName":"n",)"
              R"("Size":5368709121.0}])");
    EXPECT_EQ(Written(ListOf(ReadOne<Korvex_EBook>(kMediaReply))),
              R"([{"Exist":1,"ID":"7","ModifyTime":"m","Path":"/p","RootDirectoryType":"USER","ShowName":"n",)"
              R"("Size":5368709121.0}])");

    const auto ringtone = ReadOne<Korvex_RingtoneInfo>(kMediaReply);
    EXPECT_EQ(Written(ringtone), R"({"Album":"al","Artist":"ar","AudioType":5,"Duration":12,"Exist":1,"ID":"7",)"
                                 R"("Path":"/p","ShowName":"n","Size":5368709121.0})");
    EXPECT_EQ(Written(ListOf(ringtone)), "[" + Written(ringtone) + "]");

    const auto file = ReadOne<Korvex_FileInfo>(kMediaReply);
    EXPECT_EQ(Written(file), R"({"FileType":2,"ModifyTime":"m","Path":"/p","ShowName":"n","Size":5368709121.0})");
    EXPECT_EQ(Written(ListOf(file)), "[" + Written(file) + "]");
}

TEST(MediaJson, EachRecordKnowsItsKind)
{
    EXPECT_THAT((std::vector<int>{Korvex_FileInfo().MediaFileType, Korvex_EBook().MediaFileType,
                                  Korvex_PhotoInfo().MediaFileType, Korvex_VideoInfo().MediaFileType,
                                  Korvex_MusicInfo().MediaFileType, Korvex_RingtoneInfo().MediaFileType,
                                  KorvexVoiceMemo().MediaFileType}),
                ElementsAre(1, 2, 3, 4, 5, 6, 8));
}

TEST(RecordJson, NewRecordsAreWrittenWithTheirDefaults)
{
    EXPECT_EQ(Written(boost::make_shared<Korvex_PhotoAlbum>()),
              R"({"AlbumID":"","AlbumName":"","CanDeleteAlbum":0,"CanDeleteChild":1,"CanImport":1,"Count":0})");
    EXPECT_EQ(Written(ListOf(boost::make_shared<Korvex_APPInfo>())),
              R"([{"APPPath":"","AppType":0,"Location":0,"PackageName":"","ShareDocument":1,"ShowName":"",)"
              R"("Size":0.0,"Ver":"","Vercode":0}])");
    EXPECT_EQ(Written(Korvex_BatterInfo()),
              R"({"BatterySerialNumber":"","BootVoltage":0.0,"ChargeState":0,"CurrentCapacity":0.0,"CycleCount":0.0,)"
              R"("DesignCapacity":0.0,"InstantAm":0.0,"LifeTime":0.0,"MaxCapacity":0.0,"Power":0.0,"RawPower":0.0,)"
              R"("Temperature":0.0,"UpdateTime":0.0,"Voltage":0.0})");
}

TEST(MediaJson, AReaderOverwritesWhatItKnowsUnlessTheTextIsMalformed)
{
    auto photo = ReadOne<Korvex_PhotoInfo>(kMediaReply);
    photo->Width = 640;
    EXPECT_FALSE(CJsonConvert::JsonConvert(R"({"ID":"8")", photo));
    EXPECT_EQ(photo->ID, "7");

    EXPECT_TRUE(CJsonConvert::JsonConvert(R"({"ID":8,"Size":"9"})", photo));
    EXPECT_EQ(photo->ID, "");
    EXPECT_EQ(photo->Size, 0U);
    EXPECT_EQ(photo->Exist, 0);
    EXPECT_EQ(photo->Width, 640);
}

TEST(MediaJson, SizesOutOfRangeSaturate)
{
    EXPECT_EQ(ReadOne<Korvex_FileInfo>(R"({"Size":-5})")->Size, 0U);
    EXPECT_EQ(ReadOne<Korvex_FileInfo>(R"({"Size":18446744073709551616})")->Size, UINT64_MAX);
    const auto apps = ReadList<Korvex_APPInfo>(R"([{"Size":9223372036854775808},{"Size":-1e300}])");
    EXPECT_EQ(apps.front()->Size, INT64_MAX);
    EXPECT_EQ(apps.back()->Size, INT64_MIN);
}

TEST(MediaJson, OrientationIsWrittenAsDegreesWhereItIsARotation)
{
    const auto photo = boost::make_shared<Korvex_PhotoInfo>();
    for (const auto& [orientation, degrees] : {std::pair(1, "0"), {3, "180"}, {6, "90"}, {8, "270"}}) {
        photo->Orientation = orientation;
        EXPECT_THAT(Written(ListOf(photo)), HasSubstr(R"("Rotation":)" + std::string(degrees) + ","));
    }
    photo->Orientation = 2;
    EXPECT_THAT(Written(ListOf(photo)), Not(HasSubstr("Rotation")));
}

TEST(MediaJson, AVoiceMemoIsDatedWhenItIsRead)
{
    const ScopedEnv zone("TZ", "UTC0");
    tzset();
    constexpr std::time_t kYear2001 = 978307200;
    const std::time_t before = std::time(nullptr) - kYear2001;
    const auto memo = ReadOne<KorvexVoiceMemo>(
        R"({"ID":"7","ShowName":"n","Duration":12.7,"Size":9,"Path":"/var/mobile/Media/a.m4a","Date":5})");
    EXPECT_GE(memo->Date, before);
    EXPECT_LE(memo->Date, std::time(nullptr) - kYear2001 + 1);
    EXPECT_EQ(memo->Duration, 12.7);

    memo->Date = 86400;
    EXPECT_EQ(Written(ListOf(memo), 3600.9),
              R"([{"Date":"2001/01/02 01:00:00","Duration":12,"ID":"7","Path":"/a.m4a","ShowName":"n","Size":9.0}])");
}

TEST(MediaJson, AlbumsDoNotReadTheirDeletionRights)
{
    const std::string text =
        R"([{"AlbumID":"1","AlbumName":"n","Count":2,"CanDeleteChild":0,"CanDeleteAlbum":4,"Operator":3}])";
    const auto albums = ReadList<Korvex_PhotoAlbum>(text, OperationType_None);
    EXPECT_EQ(Written(albums.front()),
              R"({"AlbumID":"1","AlbumName":"n","CanDeleteAlbum":0,"CanDeleteChild":1,"CanImport":0,"Count":2})");
    EXPECT_EQ(Written(albums), "[" + Written(albums.front()) + "]");
    EXPECT_EQ(albums.front()->Operator, OperationType_None);
    EXPECT_EQ(ReadList<Korvex_PhotoAlbum>(text, OperationType_Restore).front()->Operator, OperationType_Restore);

    RecordList<Korvex_PhotoInfo> photos;
    CJsonConvert::JsonConvert_2(text, photos);
    ASSERT_EQ(photos.size(), 1U);
    EXPECT_EQ(std::tie(photos.front()->ID, photos.front()->ShowName, photos.front()->CanDelete),
              std::tuple("1", "n", 4));
}

TEST(ListJson, AReaderAppendsAllOrNothingAndStampsOnlyWhatItAdds)
{
    auto messages = ReadList<Korvex_SMSInfo>(R"([{"ID":"1","Operator":3}])", OperationType_None);
    for (const char* text : {R"([{"ID":"2"},{"ID":)", R"({"ID":"2"})", "2", "[]", ""})
        CJsonConvert::JsonConvert(text, messages, OperationType_Restore);
    ASSERT_EQ(messages.size(), 1U);

    CJsonConvert::JsonConvert(R"([{"ID":"2","Operator":3}])", messages, OperationType_Restore);
    ASSERT_EQ(messages.size(), 2U);
    EXPECT_EQ(messages.front()->Operator, 3);
    EXPECT_EQ(messages.back()->Operator, OperationType_Restore);
}

TEST(ListJson, AnElementThatIsNoObjectKeepsItsDefaults)
{
    EXPECT_EQ(Written(ReadList<Korvex_BookMark>("[5,{}]", OperationType_None)),
              R"([{"BookMark":1,"ID":"","ParentID":"","Position":1,"Title":"","WebSite":""},)"
              R"({"BookMark":0,"ID":"","ParentID":"","Position":0,"Title":"","WebSite":""}])");
    EXPECT_EQ(WrittenBothWays(RecordList<Korvex_BookMark>()), "[]");
}

TEST(PersonalDataJson, MessagesCallsAndGroupsComeBackAsTheyWere)
{
    const std::string message =
        R"({"Content":"é\n","Date":"d","ID":"1","MsgType":2,"Operator":3,"Phone":"p","Read":4,"ShowName":"n"})";
    const std::string messages = "[" + message + "," + message + "]";
    EXPECT_EQ(WrittenBothWays(ReadList<Korvex_SMSInfo>(messages, OperationType_None)), messages);

    const std::string calls =
        R"([{"Date":"d","Duration":2,"ID":"1","Number":"p","Operator":1,"ShowName":"n","Type":4}])";
    EXPECT_EQ(WrittenBothWays(ReadList<Korvex_CallHistoryInfo>(calls, OperationType_Restore)), calls);

    const std::string groups = R"([{"AlbumID":"1","AlbumName":"n","Member":["c","a","b"],"Operator":3}])";
    EXPECT_EQ(Written(ReadList<Korvex_ContactGroupInfo>(groups)), groups);
}

TEST(PersonalDataJson, BookmarksAndNotesReadTheirMarkButDoNotWriteIt)
{
    const auto bookmarks = ReadList<Korvex_BookMark>(
        R"([{"BookMark":4,"ID":"1","Operator":3,"ParentID":"p","Position":5,"Title":"t","WebSite":"w"}])",
        OperationType_None);
    EXPECT_EQ(bookmarks.front()->Operator, 3);
    EXPECT_EQ(bookmarks.front()->ShowName, "t");
    EXPECT_EQ(WrittenBothWays(bookmarks),
              R"([{"BookMark":4,"ID":"1","ParentID":"p","Position":5,"Title":"t","WebSite":"w"}])");

    const auto notes = ReadList<Korvex_Notes>(R"([{"Author":"a","Content":"c","ContentType":"t","CreateTime":"ct",
        "ID":"1","Image":["unread"],"ModifyTime":"mt","Operator":3,"Subject":"s"}])");
    EXPECT_EQ(notes.front()->Operator, 3);
    EXPECT_EQ(Written(notes), R"([{"Author":"a","Content":"c","ContentType":"t","CreateTime":"ct","ID":"1",)"
                              R"("Image":[],"ModifyTime":"mt","Subject":"s"}])");
    notes.front()->Image = {"x", "y"};
    EXPECT_THAT(Written(notes), HasSubstr(R"("Image":["x","y"])"));
}

TEST(AppJson, NarrowFieldsKeepWhatFits)
{
    const auto apps = ReadList<Korvex_APPInfo>(R"([{"APPPath":"/a","AppType":2,"Location":131071,"PackageName":"p",
        "ShareDocument":256,"ShowName":"n","Size":9.9,"Ver":"v","Vercode":3}])");
    EXPECT_EQ(apps.front()->ID, "p");
    EXPECT_EQ(WrittenBothWays(apps), R"([{"APPPath":"/a","AppType":2,"Location":-1,"PackageName":"p",)"
                                     R"("ShareDocument":1,"ShowName":"n","Size":9.0,"Ver":"v","Vercode":3}])");
}

TEST(AppJson, OneLineIsOneApplication)
{
    RecordList<Korvex_APPInfo> apps;
    for (const char* line : {R"({"PackageName":"p","ShareDocument":0})", "{", R"([{"PackageName":"q"}])"})
        CJsonConvert::JsonConvert_2(line, apps);
    ASSERT_EQ(apps.size(), 2U);
    EXPECT_EQ(apps.back()->ID, "");
    EXPECT_TRUE(apps.back()->ShareDocument);

    std::string text;
    CJsonConvert::JsonConvert_2(apps.front(), 42, text);
    EXPECT_EQ(text, R"({"APPPath":"","AppType":0,"Location":0,"MsgType":42,"PackageName":"p","ShareDocument":0,)"
                    R"("ShowName":"","Size":0.0,"Ver":"","Vercode":0})");
}

TEST(DeviceJson, BasicInformationGoesToTheHostWithoutTheCompanionsVersion)
{
    const std::string shared =
        R"("AudioSize":2.0,"Brand":"b","DeviceName":"n","EBookSize":3.0,"IMEI":"e","IMSI":"s","MAC":"mac",)"
        R"("MemoryAvaSize":4.0,"MemorySize":8589934592.0,"Model":"m","PhoneNumber":["1","2"],"PicSize":5.0,)"
        R"("Port":6,"Power":7,"PreventiTunesAutoStart":false,"PrivateIP":"ip","Resolution":"r","Root":8,)"
        R"("SDAvaSize":9.0,"SDKVersionID":10,"SDKVersionName":"v","SDSize":11.0,"SerialNum":"sn","VideoSize":12.0})";
    const std::string reply = R"({"APKSize":1.9,"AppChannelName":"c","AppVersionCode":13,)" + shared;
    Korvex_DeviceBasicInfo info;
    CJsonConvert::JsonConvert(reply, info);
    CJsonConvert::JsonConvert("{", info);
    EXPECT_EQ(Written(info), R"({"APKSize":1.0,)" + shared);
    EXPECT_EQ(info.AppChannelName, "c");
    EXPECT_EQ(info.AppVersionCode, 13);

    CJsonConvert::JsonConvert(reply, info);
    EXPECT_THAT(info.PhoneNumber, ElementsAre("1", "2", "1", "2"));
}

TEST(DeviceJson, TheBatteryIsWrittenInTheHostsUnits)
{
    Korvex_BatterInfo battery;
    battery.BatterySerialNumber = "s";
    battery.MaxCapacity = 3000;
    battery.CurrentCapacity = 2700;
    battery.DesignCapacity = 4000;
    battery.LifeTimeCapacity = 1000;
    battery.CycleCount = 6;
    battery.Temperature = 250;
    battery.Voltage = 800;
    battery.BootVoltage = 4200;
    battery.InstantAm = -7;
    battery.ChargeState = 1;
    battery.UpdateTime = 8;
    battery.RawLevel = 45;
    battery.RawScale = 50;
    EXPECT_EQ(Written(battery),
              R"({"BatterySerialNumber":"s","BootVoltage":4.20,"ChargeState":1,"CurrentCapacity":2700.0,)"
              R"("CycleCount":6.0,"DesignCapacity":4000.0,"InstantAm":-7.0,"LifeTime":25.0,"MaxCapacity":3000.0,)"
              R"("Power":90.0,"RawPower":90.0,"Temperature":2.50,"UpdateTime":8.0,"Voltage":0.80})");

    battery.Power = 80;
    battery.DesignCapacity = battery.RawScale = 0;
    EXPECT_THAT(Written(battery), HasSubstr(R"("LifeTime":0.0,"MaxCapacity":3000.0,"Power":80.0,"RawPower":0.0,)"));
}

TEST(DeviceJson, BackupSummariesAndRootsAreWritten)
{
    const auto backup = boost::make_shared<Korvex_BackupInfo>();
    backup->BackupDate = "d";
    backup->DeviceName = "n";
    backup->OSVer = "v";
    backup->Directory = "/b";
    backup->Platform = DevicePlatform_Android;
    backup->Size = 9;
    EXPECT_EQ(Written(backup), R"({"BackupDate":"d","DeviceName":"n","Directory":"/b","Encrypt":false,"OSVer":"v",)"
                               R"("Platform":1,"Size":9.0})");

    const auto root = boost::make_shared<Korvex_FileSystemInfo>();
    root->RootDir = "/sdcard";
    root->RootShowName = "Card";
    root->RootDirectoryType = "USER";
    EXPECT_EQ(Written(ListOf(root)), R"([{"RootDir":"/sdcard","RootDirectoryType":"USER","ShowName":"Card"}])");
}

TEST(PathListJson, AParamOutlivesTheEntryThatItWasReadInto)
{
    auto entries = ReadList<CommonPathParam>(
        R"([{"ID":"1","Path":"/p","ImportPath":"/i","ExportType":2,"Param":"mine"},{"Param":null},{"Param":5}])");
    EXPECT_EQ(Written(entries), R"([{"ID":"1","Param":true,"Path":"/p"},{"ID":"","Param":false,"Path":""},)"
                                R"({"ID":"","Param":true,"Path":""}])");

    const CommonPathParam copy = *entries.front();
    entries.clear();
    EXPECT_STREQ(copy.Param, "mine");
    EXPECT_EQ(std::tie(copy.ImportPath, copy.ExportType), std::tuple("/i", 2));
}

TEST(PathListJson, OnlyMalformedTextFails)
{
    RecordList<CommonPathParam> entries;
    EXPECT_TRUE(CJsonConvert::JsonConvert(R"({"Path":"/p"})", entries));
    EXPECT_FALSE(CJsonConvert::JsonConvert(R"([{"Path":"/p"},)", entries));
    EXPECT_FALSE(CJsonConvert::JsonConvert_icloud("[{},", entries));
    EXPECT_TRUE(entries.empty());

    ASSERT_TRUE(CJsonConvert::JsonConvert_icloud(R"([{"IcloudId":"i","IcloudPassword":"p","PhotoCount":2,
        "ExportPath":"e","DeviceCode":"d","Skip_Video":"s","ExportType":3,"Path":"unread"}])",
                                                 entries));
    const CommonPathParam& entry = *entries.front();
    EXPECT_EQ(std::tie(entry.IcloudId, entry.IcloudPassword, entry.PhotoCount, entry.ExportPath, entry.DeviceCode,
                       entry.Skip_Video, entry.ExportType, entry.Path),
              std::tuple("i", "p", 2, "e", "d", "s", 3, ""));
}

} // namespace

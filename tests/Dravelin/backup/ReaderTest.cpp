#include "../device/ScriptedPhoneTest.h"
#include "backup/AndroidBackupParse.h"
#include "json/JsonText.h"

#include <filesystem>

using namespace testing;

namespace {

constexpr const char* kInfo = R"({"BackupDate":"D","DeviceName":"N","DeviceType":"T","OSVer":"14","SerialNum":"S"})";

class BackupReader : public ScriptedPhoneTest {
protected:
    /// A file that takes no room, of a size that needs more than 32 bits.
    void MakeHuge(const std::string& name) const
    {
        Fill({{name, ""}});
        std::filesystem::resize_file(In(name), 5'000'000'001);
    }

    CAndroidBackupParse parser;
};

TEST_F(BackupReader, LoadsEveryLineThatParsesAndMarksItsItems)
{
    Fill({{"Info", std::string("not json\n") + kInfo + "\n{\"OSVer\":\"later\"}"},
          {"Contact", "[{\"ID\":\"1\"},{\"ID\":\"2\"}]\n[{\"ID\":\"cut\"},\n[{\"ID\":\"3\"}]"},
          {"VideoAlbum", "[{\"AlbumID\":\"6\"}]\n"},
          {"BookMark", "[{\"ID\":\"4\"}]\n"},
          {"APK", "{\"PackageName\":\"a\"}\n{\"PackageName\":\n{\"PackageName\":\"c\"}\n"}});
    ASSERT_TRUE(parser.LoadBackup(folder));

    const auto marked = [](const auto& items) {
        std::string text;
        for (const auto& item : items)
            text += item->ID + ":" + std::to_string(item->Operator) + " ";
        return text;
    };
    const auto backup = parser.m_backupInfo;
    EXPECT_EQ(backup->BackupDate + backup->DeviceName + backup->DeviceType + backup->OSVer + backup->SerialNum,
              "DNT14S");
    EXPECT_EQ(marked(backup->Contacts), "1:1 2:1 3:1 ");
    EXPECT_EQ(marked(backup->VideoAlbums), "6:1 ");
    EXPECT_EQ(marked(backup->BookMarks), "4:1 ");
    EXPECT_EQ(marked(backup->Apps), "a:0 c:0 ");
    EXPECT_THAT(backup->PhotoAlbums, IsEmpty());

    EXPECT_FALSE(parser.LoadBackup(temp / "missing"));
    EXPECT_THAT(parser.m_backupInfo->Contacts, IsEmpty());
    EXPECT_THAT(backup->Contacts, SizeIs(3));
}

TEST_F(BackupReader, TheSummaryCountsEveryFileAndIsWrittenEvenWithoutAFolder)
{
    EXPECT_EQ(device->GetBackupInfo(folder, out), 9);
    EXPECT_EQ(out, R"({"BackupDate":"","DeviceName":"","Directory":"","Encrypt":false,"OSVer":"","Platform":0,)"
                   R"("Size":0.0})");

    Fill({{"Info", kInfo}}); // 81 bytes
    MakeHuge("videos/6/long.mp4");
    EXPECT_EQ(device->GetBackupInfo(folder, out), 0);
    EXPECT_EQ(out, R"({"BackupDate":"D","DeviceName":"N","Directory":"","Encrypt":false,"OSVer":"14","Platform":0,)"
                   R"("Size":5000000082.0})");
    EXPECT_THAT(net->TakeCommands(), IsEmpty());
}

TEST_F(BackupReader, ListsTheSubFoldersThatHaveADescription)
{
    out = "untouched";
    EXPECT_FALSE(parser.GetAllBackupsFromDir(folder, out));
    EXPECT_EQ(out, "untouched");

    Fill({{"Info", kInfo}, {"other/Contact", ""}, {"other/deeper/Info", kInfo}, {"odd/Info/file", ""}});
    EXPECT_TRUE(parser.GetAllBackupsFromDir(folder, out));
    EXPECT_EQ(out, "[]");

    Fill({{"one/Info", kInfo}});
    MakeHuge("one/videos/6/long.mp4");
    EXPECT_TRUE(parser.GetAllBackupsFromDir(folder, out));
    EXPECT_EQ(out, R"([{"BackupDate":"D","DeviceName":"N","Directory":")" + In("one") +
                       R"(","Encrypt":false,"OSVer":"14","Size":5000000082.0}])");
}

TEST_F(BackupReader, AListFileBecomesOneArray)
{
    Fill({{"list", "[1,\"x\",null,{\"ID\":\"1\",\"Group\":[3]},[]]\nnot json\n"}});
    EXPECT_TRUE(parser.GetSMSInfo(In("list"), out));
    EXPECT_EQ(out, R"([{"Content":"","Date":"","ID":"1","MsgType":0,"Operator":1,"Phone":"","Read":0,"ShowName":""}])");
    EXPECT_TRUE(parser.GetCallHistoryInfo(In("list"), out));
    EXPECT_EQ(out, R"([{"Date":"","Duration":0,"ID":"1","Number":"","Operator":1,"ShowName":"","Type":0}])");
    EXPECT_TRUE(parser.GetContactInfo(In("list"), out));
    EXPECT_THAT(
        out, AllOf(HasSubstr(R"("Group":["3"],"ID":"1")"), HasSubstr(R"("Operator":1)"), Not(HasSubstr("UpdateHead"))));
    Json::Value contacts;
    ASSERT_TRUE(json::parse(out, contacts));
    EXPECT_EQ(contacts.size(), 1U) << "the one object is the one contact";

    EXPECT_TRUE(parser.GetContactInfo(In("missing"), out));
    EXPECT_EQ(out, "[]");
}

class BackupView : public BackupReader {
protected:
    BackupView() { Fill({{"Message", "m"}, {"Contact", "co"}, {"CallHistory", "cal"}, {"BookMark", ""}}); }

    /// The phone path of each real path, the latter without the folder.
    Files View()
    {
        Json::Value view;
        EXPECT_TRUE(parser.LoadBackupView(folder, out) && json::parse(out, view));
        Files paths;
        for (const Json::Value& file : view["Files"]) {
            if (file["Type"] == 1)
                paths[file["RealPath"].asString().substr(folder.size())] = file["PhonePath"].asString();
        }
        return paths;
    }
};

TEST_F(BackupView, ShowsListsThenPackagesThenMedia)
{
    Fill({{"APK", R"({"PackageName":"com.a","ShowName":"A"})"},
          {"APKs/com.a.apk", "pack"},
          {"APKs/below/com.b.apk", ""},
          {"PhotoAlbum", "[]"},
          {"photos/5/a\\b.jpg", "photo"},
          {"photos/5/.korvex-partial-0123", "what a crash left"},
          {"musics", "no folder"}});
    MakeHuge("videos/6/long.mp4");
    const auto file = [&](const std::string& phonePath, const std::string& name, const std::string& size) {
        return R"(,{"ModifyTime":"","PhonePath":")" + phonePath + R"(","RealPath":")" + In(name) + R"(","Size":)" +
               size + R"(,"Type":1})";
    };

    ASSERT_TRUE(parser.LoadBackupView(folder, out));
    EXPECT_EQ(out, R"({"Files":[{"PhonePath":"/","RealPath":"","Size":-1,"Type":2})" + file("/SMS", "Message", "1.0") +
                       file("/Contact", "Contact", "2.0") + file("/CallHistory", "CallHistory", "3.0") +
                       file("/BookMark", "BookMark", "0.0") + file("/APP/A", "APKs/com.a.apk", "4.0") +
                       file("/photos/5/a/b.jpg", R"(photos/5/a\\b.jpg)", "5.0") +
                       file("/videos/6/long.mp4", "videos/6/long.mp4", "5000000001.0") +
                       R"(],"Functions":{"Contact":{"NodeName":"/","Path":"/Contact"},)"
                       R"("SMS":{"NodeName":"/","Path":"/SMS"}}})");

    const Files plain = View();
    folder += "/";
    EXPECT_EQ(View(), plain);
}

TEST_F(BackupView, APackageTakesTheNameOfItsOwnApplicationBeforeAnyOther)
{
    // A line that is no object is no application, which would have matched every path.
    Fill({{"APK", "[{\"PackageName\":\"com.ab\"}]\n{\"PackageName\":\"com.a\",\"ShowName\":\"A\"}\n"
                  "{\"PackageName\":\"com.ab\",\"ShowName\":\"AB\"}\n"},
          {"APKs/com.ab.apk", ""},
          {"APKs/com.ab-copy.apk", ""},
          {"APKs/stray.apk", ""}});
    EXPECT_THAT(View(), IsSupersetOf(Files{{"/APKs/com.ab.apk", "/APP/AB"},
                                           {"/APKs/com.ab-copy.apk", "/APP/A"},
                                           {"/APKs/stray.apk", "/APP/"}}));
}

TEST_F(BackupView, NeedsAllFourLists)
{
    out = "untouched";
    for (const char* name : {"Message", "Contact", "CallHistory", "BookMark"}) {
        std::filesystem::remove(In(name));
        EXPECT_FALSE(parser.LoadBackupView(folder, out)) << name;
        Fill({{name, ""}});
    }
    EXPECT_EQ(out, "untouched");
}

} // namespace

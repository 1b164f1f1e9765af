// Files, media, backup and restore.

#include "Desktop.h"
#include "PhoneComparison.h"
#include "PhoneFiles.h"

#include <boost/make_shared.hpp>
#include <gmock/gmock.h>

#include <algorithm>
#include <future>
#include <map>
#include <set>

using phone::Command;
using phone::Kind;
using phone::Mishap;
using namespace testing;

namespace {

/// Every byte value, in a pattern that does not repeat with any buffer size.
std::string Bytes(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i + i / 251);
    return bytes;
}

std::string FileList(const std::string& id, const std::string& path)
{
    return R"([{"ID":")" + id + R"(","Path":")" + path + R"("}])";
}

std::map<std::string, std::string> Contents(const std::string& folder)
{
    std::map<std::string, std::string> contents;
    for (const std::string& file : ListFiles(folder))
        contents[file] = ReadFile((folder + "/").append(file));
    return contents;
}

std::vector<std::string> Differences(StandinPhone& first, StandinPhone& second)
{
    std::vector<std::string> differences;
    for (const phone::Comparison& comparison : phone::Compare(first.Storage(), second.Storage())) {
        if (!comparison.same)
            differences.push_back(comparison.what);
    }
    return differences;
}

class Transfers : public Test {
protected:
    XErrorcode BackUp(int* cancel = nullptr) { return m_device->Backup(m_backup, {}, cancel, nullptr); }

    std::unique_ptr<StandinPhone> RestoreOntoNewPhone(XErrorcode result = XErrorcode_Success)
    {
        auto phone = m_desktop.EmptyPhone("new");
        EXPECT_THAT(Differences(*m_phone, *phone), SizeIs(9));
        EXPECT_EQ(m_desktop.PairAndConnect(*phone)->Restore(m_backup, m_text, {}, nullptr), result);
        return phone;
    }

    Desktop m_desktop;
    std::unique_ptr<StandinPhone> m_phone = m_desktop.FullPhone("old");
    Device m_device = m_desktop.PairAndConnect(*m_phone);
    std::string m_backup = m_desktop.folder / "backups/première";
    std::string m_text;
};

TEST_F(Transfers, ARestoredPhoneHoldsAllThatWasBackedUp)
{
    for (int song = 0; song < 501; ++song) // More than the phone is asked for at a time.
        m_phone->Storage().Add(Kind::Music, "", "Song " + std::to_string(song) + ".mp3", std::to_string(song));
    m_phone->Storage().Add(Kind::Video, "", "long.mp4", Bytes(3'000'000));
    m_phone->Storage().Add(Kind::Photo, "Holiday", "IMG_0002.bmp", "");

    ASSERT_EQ(BackUp(), 0);

    EXPECT_THAT(ListFiles(m_backup + "/photos"),
                UnorderedElementsAre("Camera/IMG_0001.bmp", "Camera/IMG_0001 (1).bmp", "Camera/IMG_0002.bmp",
                                     "Holiday/IMG_0002.bmp", "Holiday/Fjord ved Ålesund.bmp", "Holiday/夕焼け.bmp"));
    EXPECT_THAT(ListFiles(m_backup + "/APKs"), ElementsAre("org.example.sudoku.apk", "org.example.tides.apk"));
    const std::string all =
        m_desktop.Invoke(R"({"Msg":"GetAllBackupsInfo","Path":")" + m_desktop.folder / "backups\"}");
    EXPECT_THAT(Column(phone::Parse(all), "Directory"), ElementsAre(m_backup));
    const std::string sms = m_desktop.Invoke(R"({"Msg":"ParseSMSBackupInfo","Path":")" + m_backup + "/Message\"}");
    EXPECT_EQ(Column(phone::Parse(sms), "Content"), Column(Messages(m_device).items, "Content"));

    const auto restored = RestoreOntoNewPhone();
    EXPECT_THAT(Differences(*m_phone, *restored), IsEmpty());

    // The comparison is worth something only if it sees one byte and one field.
    WriteFile(restored->Storage().Local("/sdcard/Music/Songs/Song 7.mp3"), "8");
    Json::Value contacts = phone::Parse(restored->Storage().Read(phone::Personal::Contacts));
    contacts[0]["Phone"][0]["Name"] = "0";
    WriteFile(restored->Storage().Local("/data/contacts.json"), phone::Print(contacts));
    EXPECT_THAT(Differences(*m_phone, *restored), ElementsAre("contacts", "songs"));
}

TEST_F(Transfers, ABackupCancelledInMidFileLeavesTheEarlierOneWholeAndNoPartOfAFile)
{
    ASSERT_EQ(BackUp(), 0);
    auto earlier = Contents(m_backup);

    m_phone->Controls().Arrange(Mishap::Stall, Command::Download);
    int cancel = 0;
    auto result = std::async(std::launch::async, [&] { return BackUp(&cancel); });
    EXPECT_TRUE(WaitUntilHolding(*m_phone, 1));
    __atomic_store_n(&cancel, 1, __ATOMIC_RELAXED);
    EXPECT_EQ(result.get(), XErrorcode_Cancelled);

    auto now = Contents(m_backup);
    earlier["Info"] = now["Info"]; // It carries the time.
    EXPECT_TRUE(now == earlier) << PrintToString(ListFiles(m_backup));
}

TEST_F(Transfers, ABackupThatLosesFilesSaysSoAndSavesTheRest)
{
    m_phone->Controls().Arrange(Mishap::Refuse, Command::Download, 1);
    m_phone->Controls().Arrange(Mishap::Drop, Command::Download);

    EXPECT_EQ(BackUp(), 5022);

    EXPECT_THAT(ListFiles(m_backup + "/photos/Camera"), ElementsAre("IMG_0001.bmp"));
    // The photos are not listed, as not all arrived, and a restore says so, but sends those that did.
    const auto restored = RestoreOntoNewPhone(XErrorcode_Failure);
    EXPECT_THAT(Differences(*m_phone, *restored), ElementsAre("photos"));
    std::multiset<std::string> saved;
    for (const std::string& file : ListFiles(m_backup + "/photos"))
        saved.insert(ReadFile(m_backup + "/photos/" + file));
    std::multiset<std::string> sent;
    for (const Json::Value& photo : restored->Storage().Media(Kind::Photo))
        sent.insert(ReadFile(restored->Storage().Local(photo["Path"].asString())));
    EXPECT_THAT(saved, SizeIs(3));
    EXPECT_EQ(sent, saved);
}

TEST_F(Transfers, AFileGoesToThePhoneAndComesBackUnchanged)
{
    const std::string content = Bytes(5'000'000);
    WriteFile(m_desktop.folder / "out", content);
    const auto files = m_device->GetFileSystemInstance("USER");
    std::vector<float> positions;
    const auto progress = boost::make_shared<ProgressRelay>([&](int, float position, float scale) {
        EXPECT_EQ(scale, content.size());
        positions.push_back(position);
    });
    const auto grewToTheEnd =
        AllOf(Contains(content.size()), Truly([](const auto& all) { return std::is_sorted(all.begin(), all.end()); }));

    std::string parent = "/sdcard";
    std::string name = "Q&A 100%";
    std::string folder = "/sdcard/Q&A 100%";
    std::string path = folder + "/a+b é.bin";
    ASSERT_EQ(files->CreateDir(parent, name, m_text), 0);
    std::string list = FileList("a+b é.bin", m_desktop.folder / "out");
    ASSERT_EQ(files->CopyFileToDevice(list, folder, m_text, nullptr, progress), 0);
    EXPECT_THAT(Column(phone::Parse(m_text), "Path"), ElementsAre(path));
    EXPECT_THAT(std::exchange(positions, {}), grewToTheEnd);
    ASSERT_EQ(files->GetFileList(folder, 0, m_text), 0);
    EXPECT_THAT(Column(phone::Parse(m_text), "Size"), ElementsAre("5000000"));

    list = FileList(m_desktop.folder / "back", path);
    ASSERT_EQ(files->CopyFileToLocal(list, nullptr, progress), 0);
    EXPECT_TRUE(ReadFile(m_desktop.folder / "back") == content);
    EXPECT_THAT(positions, grewToTheEnd);

    EXPECT_EQ(files->DeleteFile(path), 0);
    EXPECT_FALSE(PathExists(m_phone->Storage().Local(path)));
    EXPECT_EQ(files->DeleteFile(path), XErrorcode_Failure);
}

TEST_F(Transfers, APhotoIsImportedListedShownAndDeleted)
{
    WriteFile(m_desktop.folder / "photo", Bytes(1000));
    std::string list = FileList("Ärger.jpg", m_desktop.folder / "photo");
    std::string album = "Holiday";
    m_phone->Controls().Arrange(Mishap::Refuse, Command::Upload);
    EXPECT_EQ(m_device->ImportPhoto(list, album, {}, nullptr, m_text), XErrorcode_Unauthorized);
    ASSERT_EQ(m_device->ImportPhoto(list, album, {}, nullptr, m_text), 0);
    std::string id = phone::Parse(m_text)[0]["ID"].asString();
    std::string path = phone::Parse(m_text)[0]["Path"].asString();

    const auto page = boost::make_shared<ListKeeper>();
    ASSERT_EQ(m_device->GetPhoto(album, 1, 1, page, m_text), 0);
    EXPECT_THAT(Column(phone::Parse(page->Take()), "ShowName"), ElementsAre("Ärger.jpg"));
    std::string thumbnail = m_desktop.folder / "thumbnail";
    ASSERT_EQ(m_device->GetPhotoShortcut(id, 96, thumbnail, path), 0);
    EXPECT_EQ(ReadFile(thumbnail), Bytes(1000));

    list = FileList(id, path);
    EXPECT_EQ(m_device->DeletePhoto(list), 0);
    ASSERT_EQ(m_device->GetPhotoAlbum(m_text), 0);
    EXPECT_THAT(Column(phone::Parse(m_text), "Count"), ElementsAre("3", "2"));
}

} // namespace

// The phone's status words where the host never sees the reply itself: each is a refusal that changes nothing.

#include "DeviceTest.h"
#include "DravelinModule.h"
#include "SqliteManager.h"
#include "StatusWords.h"

#include <filesystem>
#include <iterator>
#include <tuple>

using testing::IsEmpty;
using testing::Not;

namespace {

using Operation = std::function<XErrorcode()>;

constexpr const char* kPhone = R"({"Brand":"Aster","Model":"A1","SerialNum":"S1","DeviceName":"Its own"})";

class Refusals : public DeviceTest {
protected:
    Refusals()
    {
        _AtlModuleAndroid.SetDataDirectory(dataFolder.Path());
        CSqliteManager2::get_instance()->Init();
        net->AlwaysAnswer(kPhone);
        EXPECT_EQ(device->GetDeviceInfo(0, out), 0); // Now the phone's lasting id, "S1", is known.
        device->GetIdentify(pairingId);
        net->TakeCommands();
    }

    static std::string Alias(const std::string& id)
    {
        std::string alias = "none";
        CSqliteManager2::get_instance()->ReadDeviceAlias(id, alias);
        return alias;
    }

    /// The name is filed under the phone's lasting id only while the device still knows it.
    std::string RenamedUnderLastingId(std::string name)
    {
        EXPECT_EQ(device->SetDeviceName(name), 0);
        return Alias("S1");
    }

    TempDir dataFolder;
    TempDir pictures;
    std::string pairingId;
};

TEST_F(Refusals, AreFailuresThatLeaveWhatTheOperationFillsAsItWas)
{
    const boost::shared_ptr<IKorvexFileSystem> storage = device->GetFileSystemInstance("");
    std::string ids = R"([{"ID":"7"}])";
    std::string text = "a";
    std::string changes = R"([{"AlbumID":"4","AlbumName":"G"}])";
    Korvex_DeviceInfo info{"before"};
    auto type = static_cast<Korvex_FileType>(9);
    const auto kept = [&] { return std::tuple(out, info.SerialNum, type, Alias("S1"), Alias(pairingId)); };

    const std::pair<const char*, Operation> operations[] = {
        {"DeleteSMS", [&] { return device->DeleteSMS(ids); }},
        {"DeleteNotes", [&] { return device->DeleteNotes(ids); }},
        {"DeleteCallhistroy", [&] { return device->DeleteCallhistroy(ids); }},
        {"SetRingtone", [&] { return device->SetRingtone(text, static_cast<Korvex_RingtoneMode>(1)); }},
        {"SendMsg", [&] { return device->SendMsg(text, text, text); }},
        {"Call", [&] { return device->Call(text); }},
        {"SetWallpaper", [&] { return device->SetWallpaper(text); }},
        {"GetBatteryState", [&] { return device->GetBatteryState(out); }},
        {"GetDeviceInfo(bool)", [&] { return device->GetDeviceInfo(true, info); }},
        {"GetDeviceInfo(int)", [&] { return device->GetDeviceInfo(1, out); }},
        {"GetContactGroup", [&] { return device->GetContactGroup(out); }},
        {"UpdateContactGroup", [&] { return device->UpdateContactGroup(changes, out); }},
        {"GetMusicAlbum", [&] { return device->GetMusicAlbum(out); }},
        {"GetFileInfo", [&] { return storage->GetFileInfo(text, out); }},
        {"GetFileType", [&] { return storage->GetFileType(text, &type); }},
    };
    for (const auto& [word, result] : kRefusals) {
        for (const auto& [name, run] : operations) {
            SCOPED_TRACE(std::string(name) + " answered " + word);
            out = "untouched";
            const auto before = kept();
            net->AlwaysAnswer(word);
            EXPECT_EQ(run(), result);
            EXPECT_EQ(kept(), before);
            EXPECT_THAT(net->TakeCommands(), Not(IsEmpty()));
        }
        EXPECT_EQ(RenamedUnderLastingId(std::string("after ") + word), std::string("after ") + word);
    }

    // The ringtones that complete the music albums are asked for apart.
    for (const auto& [word, result] : kRefusals) {
        net->answer = [word = std::string(word)](const Request& request) {
            return Answer{request.type == 69 ? R"([{"AlbumID":"7"}])" : word};
        };
        out = "untouched";
        EXPECT_EQ(device->GetMusicAlbum(out), result);
        EXPECT_EQ(out, "untouched");
    }
    // A refused album list decides, also when the ringtones asked for after it do not arrive.
    net->answer = [](const Request& request) { return request.type == 69 ? Answer{"400"} : Answer{"", 28}; };
    EXPECT_EQ(device->GetMusicAlbum(out), -1);
    EXPECT_EQ(out, "untouched");
}

TEST_F(Refusals, NeverBecomeAPicture)
{
    std::string id = "4";
    std::string path = "/p/a";
    const std::pair<const char*, std::function<XErrorcode(std::string&)>> downloads[] = {
        {"GetPhotoShortcut", [&](std::string& file) { return device->GetPhotoShortcut(id, 96, file, path); }},
        {"GetVideoShortcut", [&](std::string& file) { return device->GetVideoShortcut(id, 96, file, path); }},
        {"GetMusicShortcut", [&](std::string& file) { return device->GetMusicShortcut(id, 96, file, path); }},
        {"GetAPPIcon", [&](std::string& file) { return device->GetAPPIcon(id, 72, file); }},
        {"GetMirrorScreenShort", [&](std::string& file) { return device->GetMirrorScreenShort(file, out, 122); }},
    };
    for (const auto& [name, download] : downloads) {
        for (const auto& [word, result] : kRefusals) {
            SCOPED_TRACE(std::string(name) + " answered " + word);
            net->AlwaysAnswer(word);
            out = "untouched";
            std::string fresh = pictures / (std::string(name) + word);
            EXPECT_EQ(download(fresh), result);
            EXPECT_FALSE(std::filesystem::exists(fresh));

            std::string earlier = pictures / "earlier";
            WriteFile(earlier, "an earlier picture");
            EXPECT_EQ(download(earlier), result);
            EXPECT_EQ(ReadFile(earlier), "an earlier picture");
            EXPECT_EQ(out, "untouched");
        }

        // A transfer that breaks off leaves what the host wrote, as it always has.
        std::string broken = pictures / name;
        net->AlwaysAnswer("part of a picture", 28);
        EXPECT_EQ(download(broken), 5028);
        EXPECT_EQ(ReadFile(broken), "part of a picture");
        const std::filesystem::directory_iterator entries(pictures.Path());
        EXPECT_EQ(std::distance(begin(entries), end(entries)), 2) << "only the earlier and the broken picture";
        std::filesystem::remove(broken);
    }
}

TEST_F(Refusals, AreRepliesThatAreAStatusWordAsAWhole)
{
    std::string id = "4";
    std::string path = "/p/a";
    std::string picture = pictures / "picture";
    for (const char* reply : kNoWords) {
        SCOPED_TRACE(reply);
        net->AlwaysAnswer(reply);
        out = "untouched";
        EXPECT_EQ(device->SetWallpaper(path), 0);
        EXPECT_EQ(device->GetBatteryState(out), 0);
        EXPECT_NE(out, "untouched");
        EXPECT_EQ(device->GetPhotoShortcut(id, 96, picture, path), 0);
        EXPECT_EQ(ReadFile(picture), reply);
    }
}

TEST_F(Refusals, LeaveTheNameOfAPhoneThatStillAnswersToIt)
{
    EXPECT_EQ(RenamedUnderLastingId("mine"), "mine");
    for (const auto& [word, result] : kRefusals) {
        net->AlwaysAnswer(word);
        out = "untouched";
        EXPECT_EQ(device->GetDeviceName(out), result);
        EXPECT_EQ(out, "untouched");
        EXPECT_EQ(Alias("S1"), "mine");
        EXPECT_EQ(Alias(pairingId), "none");
    }
    EXPECT_EQ(RenamedUnderLastingId("later"), "later");
}

} // namespace

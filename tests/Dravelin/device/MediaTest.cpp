#include "ScriptedPhoneTest.h"

#include <filesystem>

using namespace testing;

namespace {

using Operation = std::function<XErrorcode()>;

class Media : public ScriptedPhoneTest {
protected:
    boost::shared_ptr<RecordingList> list = boost::make_shared<RecordingList>();
    std::string album = "9";
};

TEST_F(Media, ListsGoToTheSinkAsThePhoneSentThem)
{
    const std::pair<const char*, Operation> cases[] = {
        {R"(17 {"AlbumID":"9","Limit":50,"Start":3})", [&] { return device->GetPhoto(album, 3, 50, list, userText); }},
        {R"(15 {"AlbumID":"9","Limit":-1,"Start":0})", [&] { return device->GetVideo(album, 0, -1, list, userText); }},
        {R"(14 {"Limit":500,"Start":2,"iMusic":1})", [&] { return device->GetMusic(album, 2, 500, list, userText); }},
        {R"(14 {"Limit":-1,"Start":0,"iMusic":0})", [&] { return device->GetRingtone(list, userText); }},
        {R"(16 {"AlbumID":"9"})", [&] { return device->GetEBook(album, list, userText); }},
        {R"(70 {"Limit":-1,"Start":0})", [&] { return device->GetVoiceMemo(list, userText); }},
        {"13 ", [&] { return device->GetApp(2, list, userText); }},
    };
    for (const auto& [command, run] : cases) {
        list->calls.clear();
        for (const char* reply : {"", "401"}) {
            net->AlwaysAnswer(reply);
            EXPECT_EQ(run(), 0);
        }
        net->AlwaysAnswer("[]", kTimedOut);
        EXPECT_EQ(run(), 5028);
        EXPECT_THAT(net->TakeCommands(), ElementsAre(command, command, command));
        EXPECT_THAT(list->calls, ElementsAre(Pair("[]", "mine"), Pair("401", "mine"))) << command;
    }
}

TEST_F(Media, AlbumListsAreHandedOnUnchanged)
{
    script = {{"67", {"[ 67 ]"}}, {"68", {"401"}}, {"28", {"", kTimedOut}}};
    EXPECT_EQ(device->GetPhotoAlbum(out), 0);
    EXPECT_EQ(out, "[ 67 ]");
    EXPECT_EQ(device->GetVideoAlbum(out), 0);
    EXPECT_EQ(out, "401");
    EXPECT_EQ(device->GetEBookAlbum(out), 5028);
    EXPECT_EQ(out, "");
    EXPECT_THAT(net->TakeCommands(), ElementsAre("67 ", "68 ", "28 "));
}

TEST_F(Media, TheRingtonesAreTheLastMusicAlbum)
{
    const auto ringtones = [](int count) {
        return R"({"AlbumID":"1000","AlbumName":"$Ringtones$","CanDeleteAlbum":0,"CanDeleteChild":1,"CanImport":1,)"
               R"("Count":)" +
               std::to_string(count) + "}]";
    };
    const struct {
        Answer albums;
        Answer ringtones;
        XErrorcode result;
        std::string out;
        std::size_t requests;
    } cases[] = {
        {{R"([ {"AlbumID":"7"} ])"}, {"[{},{},{}]"}, 0, R"([{"AlbumID":"7"},)" + ringtones(3), 2},
        {{"[]"}, {"[{},"}, 0, "[" + ringtones(0), 2},
        {{"{}"}, {"[{}]"}, 0, "[" + ringtones(1), 2},
        {{"[{"}, {"[{}]"}, 0, "null", 2},
        {{"[ 1 ]"}, {"", kTimedOut}, 5028, "[ 1 ]", 2},
        {{""}, {"[{}]"}, 0, "", 1},
        {{"", kTimedOut}, {"[{}]"}, 5028, "", 1},
    };
    for (const auto& each : cases) {
        script = {{"69 ", each.albums}, {R"(14 {"Limit":-1,"Start":0,"iMusic":0})", each.ringtones}};
        EXPECT_EQ(device->GetMusicAlbum(out), each.result);
        EXPECT_EQ(out, each.out);
        EXPECT_EQ(net->TakeCommands().size(), each.requests);
    }
}

TEST_F(Media, MusicAlbumsTooDeepToTakeTheRingtoneAlbumAreAFailure)
{
    // Each element reads well alone, but not the reply as one tree: it is a level too deep.
    constexpr std::size_t kBrackets = 999;
    const std::string deep = std::string(kBrackets, '[') + std::string(kBrackets, ']');
    const std::pair<std::string, XErrorcode> cases[] = {
        {R"([{"AlbumID":"7","Deep":)" + deep + "}]", -1},
        {R"([{"AlbumID":"7","Deep":)" + deep + "}]\r\n", -1},
        {R"([{"AlbumID":"7","Deep":[)" + deep + "]}]", 0},
    };
    for (const auto& [reply, result] : cases) {
        SCOPED_TRACE(reply.substr(reply.size() - 4));
        script = {{"69 ", {reply}}, {R"(14 {"Limit":-1,"Start":0,"iMusic":0})", {"[{}]"}}};
        out = "before";
        EXPECT_EQ(device->GetMusicAlbum(out), result);
        // Deeper still, not even an element can be read: such a reply counts as no JSON and gives "null".
        EXPECT_EQ(out, result == 0 ? "null" : "before");
    }
}

TEST_F(Media, PicturesAreDownloadedToTheGivenFile)
{
    std::string id = "4";
    std::string path = "/p/a";
    std::string file = temp / "picture";
    const std::pair<const char*, Operation> cases[] = {
        {R"(35 {"ID":"4","Path":"/p/a","Width":96})", [&] { return device->GetPhotoShortcut(id, 96, file, path); }},
        {R"(102 {"ID":"4","Path":"/p/a","Width":96})", [&] { return device->GetVideoShortcut(id, 96, file, path); }},
        {R"(103 {"ID":"4","Path":"/p/a","Width":96})", [&] { return device->GetMusicShortcut(id, 96, file, path); }},
        {R"(101 {"PackageName":"4","Width":72})", [&] { return device->GetAPPIcon(id, 72, file); }},
    };
    for (const auto& [command, run] : cases) {
        script = {{command, {command}}};
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(ReadFile(file), command);
        script[command].error = kTimedOut;
        EXPECT_EQ(run(), 5028);
    }
}

TEST_F(Media, AnEmptyPictureIsAnEmptyFileWhenTheHostWritesNoFileForIt)
{
    net->writesEmptyFiles = false;
    std::string id = "4";
    std::string path = "/p/a";
    const std::pair<std::string, std::function<XErrorcode(std::string&)>> downloads[] = {
        {"photo", [&](std::string& file) { return device->GetPhotoShortcut(id, 96, file, path); }},
        {"video", [&](std::string& file) { return device->GetVideoShortcut(id, 96, file, path); }},
        {"music", [&](std::string& file) { return device->GetMusicShortcut(id, 96, file, path); }},
        {"icon", [&](std::string& file) { return device->GetAPPIcon(id, 72, file); }},
        {"mirror", [&](std::string& file) { return device->GetMirrorScreenShort(file, out, 122); }},
    };
    std::filesystem::create_directory(folder);
    Files expected;
    for (const auto& [name, download] : downloads) {
        SCOPED_TRACE(name);
        std::string fresh = In(name + " fresh");
        std::string earlier = In(name + " earlier");
        std::string kept = In(name + " kept");
        std::string lost = In(name + " lost");
        Fill({{name + " earlier", "an earlier picture"}, {name + " kept", "a kept picture"}});
        net->AlwaysAnswer("");
        EXPECT_EQ(download(fresh), 0);
        EXPECT_EQ(download(earlier), 0);
        net->AlwaysAnswer("", kTimedOut);
        EXPECT_EQ(download(kept), 5028);
        EXPECT_EQ(download(lost), 5028);
        expected.insert({{name + " fresh", ""}, {name + " earlier", ""}, {name + " kept", "a kept picture"}});
    }
    EXPECT_EQ(Contents(), expected);
}

TEST_F(Media, ADeletionStopsAtTheFirstFileThatStays)
{
    std::string files = R"([{"ID":"1","Path":"/a"},{"ID":"2","Path":"/b"}])";
    const std::pair<std::string, XErrorcode (IKorvexDevice::*)(std::string&)> kinds[] = {
        {"2}", &IKorvexDevice::DeleteEBook},    {"3}", &IKorvexDevice::DeletePhoto},
        {"4}", &IKorvexDevice::DeleteVideo},    {"5}", &IKorvexDevice::DeleteMusic},
        {"6}", &IKorvexDevice::DeleteRingtone}, {"8}", &IKorvexDevice::DeleteVoiceMemo}};
    script["23"] = {"1"};
    for (const auto& [type, remove] : kinds) {
        EXPECT_EQ((*device.*remove)(files), 0);
        EXPECT_THAT(net->TakeCommands(), ElementsAre(R"(23 {"ID":"1","Path":"/a","Type":)" + type,
                                                     R"(23 {"ID":"2","Path":"/b","Type":)" + type));
    }

    script["23"] = {"401"};
    EXPECT_EQ(device->DeletePhoto(files), 3003);
    EXPECT_THAT(net->TakeCommands(), SizeIs(1));
}

TEST_F(Media, ARingtoneIsSetAndAFileHasAnAddressToPlayFrom)
{
    EXPECT_EQ(device->SetRingtone(album, static_cast<Korvex_RingtoneMode>(4)), 0);
    EXPECT_EQ(device->GetMediaPlayUrl(out, "/storage/a b.mp3"), 0);
    EXPECT_EQ(out, "http://192.168.1.5:22283/storage/a b.mp3?Play=1&pkg=com.vantiqo.plintra&module=trelling");
    EXPECT_THAT(net->TakeCommands(), ElementsAre(R"(31 {"ID":"9","Type":4})"));
}

TEST_F(Media, WhatAndroidDoesNotOfferHasAFixedAnswer)
{
    EXPECT_THAT((std::vector{device->AddMusicAlbum(album, out), device->DeleteMusicAlbum(album),
                             device->UpdateMusicAlbum(album, out), device->UpdateVideoAlbum(album, out),
                             device->UninstallApp(album, progress), device->BackupApp(album, 1, progress, &cancel)}),
                Each(7));
    EXPECT_THAT((std::vector{device->AddMusicToPlayList(album, out), device->AddVideoAlbum(album, out),
                             device->DeleteVideoAlbum(album), device->AddPhotoAlbum(album, out),
                             device->DeletePhotoAlbum(album), device->UpdatePhotoAlbum(album, out)}),
                Each(0));
    EXPECT_THAT(net->TakeCommands(), IsEmpty());
}

class Import : public Media {
protected:
    Import() { Fill({{"a", "1"}, {"b", "22"}, {"c", "4444"}}); }

    /// The entry that sends the local file `name` to the phone under the same name.
    std::string Entry(const std::string& name, const std::string& more = "") const
    {
        return R"({"ID":")" + name + R"(","Path":")" + In(name) + "\"" + more + "}";
    }

    std::string files =
        "[" + Entry("a", R"(,"Param":"first")") + "," + Entry("b") + "," + Entry("c", R"(,"Param":"")") + "]";
};

TEST_F(Import, EachKindIsSentAsItsTypeAndDescribedByItsRecord)
{
    files = "[" + Entry("b") + "]";
    script["26"] = {R"({"Album":"L","Artist":"R","AudioType":2,"CreateTime":"C","Duration":7,"Exist":1,"ID":"4",)"
                    R"("ModifyTime":"M","Path":"/p","ShowName":"N","Size":5000000001})"};
    const struct {
        std::string argument;
        int* cancel;
        Matcher<std::string> out;
        Operation run;
    } cases[] = {
        {R"({"AlbumID":"9","Path":"b","Type":2})", &cancel,
         R"([{"Exist":1,"ID":"4","ModifyTime":"M","Path":"/p","RootDirectoryType":"USER","ShowName":"N",)"
         R"("Size":5000000001.0}])",
         [&] { return device->ImportEBook(files, album, {}, &cancel, out); }},
        {R"({"AlbumID":"9","Path":"b","Type":3})", &cancel,
         R"([{"CreateTime":"C","Duration":0.0,"Exist":1,"Height":0,"ID":"4","ModifyTime":"M","Path":"/p",)"
         R"("ShowName":"N","Size":5000000001.0,"Width":0}])",
         [&] { return device->ImportPhoto(files, album, {}, &cancel, out); }},
        {R"({"AlbumID":"9","Path":"b","Type":4})", &cancel, StartsWith(R"([{"CreateTime":"C","Duration":7,"Exist":1,)"),
         [&] { return device->ImportVideo(files, album, {}, &cancel, out); }},
        {R"({"AlbumID":"9","Path":"b","Type":5})", &cancel, StartsWith(R"([{"Album":"L","Artist":"R","Duration":7,)"),
         [&] { return device->ImportMusic(files, album, {}, &cancel, out); }},
        {R"({"AlbumID":"","Path":"b","Type":6})", &cancel, StartsWith(R"([{"Album":"L","Artist":"R","AudioType":2,)"),
         [&] { return device->ImportRingtone(files, {}, &cancel, out); }},
        {R"({"AlbumID":"","Path":"b","Type":7})", nullptr, "", [&] { return device->InstallApp(files, {}, out); }},
        {R"({"AlbumID":"","Path":"b","Type":8})", nullptr, StartsWith(R"([{"Date":"20)"),
         [&] { return device->AddVoiceMemo(files, {}, out); }},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(each.run(), 0);
        EXPECT_THAT(out, each.out);
        EXPECT_THAT(net->requests.Take(),
                    ElementsAre(AllOf(Field(&Request::url, "http://192.168.1.5:22283/file?"), Field(&Request::type, 26),
                                      Field(&Request::data, each.argument), Field(&Request::body, "22"),
                                      Field(&Request::cancel, each.cancel))));
    }
}

TEST_F(Import, ProgressCountsTheBytesOfTheWholeList)
{
    EXPECT_EQ(device->InstallApp(files, progress, out), 0);
    EXPECT_THAT(progress->reports.Take(),
                ElementsAre(Report{3, 1, "first", 7, 1}, Report{3, 2, "(null)", 7, 3}, Report{3, 3, "(null)", 7, 7}));

    // The refusal keeps the fake from reading the huge file.
    std::filesystem::resize_file(In("c"), std::uint64_t{5} << 30);
    script["26"] = {"400"};
    EXPECT_EQ(device->InstallApp(files, progress, out), -1);
    EXPECT_THAT(progress->reports.Take(), ElementsAre(Report{3, 1, "first", 5368709120.0F, 1}));
}

TEST_F(Import, StopsAtARefusalGoesOnPastALossAndReportsEither)
{
    const Answer arrives{R"({"ID":"third"})"};
    const struct {
        Answer second;
        Answer third;
        XErrorcode result;
        std::size_t tried;
        bool thirdArrived;
    } cases[] = {
        {{R"({"ID":"lost"})", kTimedOut}, arrives, 5028, 3, true},
        {{"", kTimedOut}, {"", 18}, 5018, 3, false},
        {{"401"}, arrives, 3003, 2, false},
        {{"401\r\n"}, arrives, 3003, 2, false},
        {{"400", kTimedOut}, arrives, -1, 2, false},
        {{"400\n", kTimedOut}, arrives, -1, 2, false},
        {{"BAD REQUEST"}, arrives, -1, 2, false},
        {{" BAD REQUEST\r\n"}, arrives, -1, 2, false},
        {{"4010\n"}, arrives, 0, 3, true},
    };
    for (const auto& each : cases) {
        script = {{"26", {R"({"ID":"first"})"}},
                  {R"(26 {"AlbumID":"9","Path":"b","Type":3})", each.second},
                  {R"(26 {"AlbumID":"9","Path":"c","Type":3})", each.third}};
        EXPECT_EQ(device->ImportPhoto(files, album, {}, nullptr, out), each.result);
        EXPECT_EQ(net->TakeCommands().size(), each.tried);
        EXPECT_THAT(out, AllOf(HasSubstr("first"), Not(HasSubstr("lost"))));
        EXPECT_EQ(Value(out, HasSubstr("third")), each.thirdArrived);
    }
}

TEST_F(Import, AFileListThatDoesNotParseSendsNothing)
{
    const auto storage = device->GetFileSystemInstance("USER");
    const Operation operations[] = {
        [&] { return device->ImportPhoto(files, album, progress, nullptr, out); },
        [&] { return device->InstallApp(files, progress, out); },
        [&] { return device->DeleteMusic(files); },
        [&] { return storage->CopyFileToDevice(files, album, out, nullptr, progress); },
        [&] { return storage->CopyFileToLocal(files, nullptr, progress); },
    };
    const std::string cutShort = files.substr(0, files.size() - 1);
    for (const Operation& run : operations) {
        files = cutShort;
        EXPECT_EQ(run(), 2);
        files = "";
        EXPECT_EQ(run(), 0);
    }
    EXPECT_EQ(out, "[]");
    EXPECT_THAT(net->TakeCommands(), IsEmpty());
}

} // namespace

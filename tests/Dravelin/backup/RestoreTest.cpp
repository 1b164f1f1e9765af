#include "../device/ScriptedPhoneTest.h"
#include "StatusWords.h"
#include "backup/AndroidBackupParse.h"

#include <json/reader.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

using namespace testing;
using namespace std::string_literals;

namespace {

const Files kBackup = {
    {"Contact", R"([{"FirstName":"Ann","Group":[3],"Photo":"data:image/jpg;base64,AQID","Phone":[{"Name":"1"}],)"
                R"("Email":[{}],"IM":[{}],"Address":[{}],"Website":[{}],"Event":[{"Operator":4}]}])"
                "\n"},
    {"PhotoAlbum", R"([{"AlbumID":"5"},{"AlbumID":"gone"},{"AlbumID":"bare"},{"AlbumID":"8"}])"},
    {"photos/5/a.jpg", "a photo"},
    {"photos/5/.korvex-partial-0123", "what a crash left"},
    {"photos/bare/below/c.jpg", "a photo of an album that no list names"},
    {"photos/8/b.jpg", "another photo"},
    {"VideoAlbum", R"([{"AlbumID":"6"}])"},
    {"videos/6/v.mp4", "a video"},
    {"MusicAlbum", R"([{"AlbumID":"7"},{"AlbumID":"1000"}])"},
    {"musics/7/s.mp3", "a song"},
    {"musics/1000/r.ogg", "a ringtone"},
    {"Message", R"([{"Content":"hi","Operator":3}])"},
    {"CallHistory", R"([{"Number":"2"}])"},
    {"BookMark", R"([{"Title":"T"}])"},
    {"APK", "{\"PackageName\":\"com.a\"}\n{\"PackageName\":\"com.b\"}\n"},
    {"APKs/com.a.apk", "package a"},
    {"APKs/com.b.apk", "package b"},
};

constexpr const char* kContacts =
    R"(33 [{"AcountName":"","Address":[{"City":"","Country":"","CountryCode":"","ID":"","Label":"","LabelType":0,)"
    R"("Operator":1,"PostalCode":"","State":"","Street":""}],"Birthday":"","Company":"","Department":"",)"
    R"("Email":[{"ID":"","Label":"","LabelType":0,"Name":"","Operator":1}],)"
    R"("Event":[{"ID":"","Label":"","LabelType":0,"Name":"","Operator":4}],"FirstName":"Ann",)"
    R"("Group":[{"ID":"3","Label":"","Member":[],"Operator":1}],"ID":"",)"
    R"("IM":[{"ID":"","Label":"","LabelType":0,"Name":"","Operator":1}],"Job":"","LastName":"","MiddleName":"",)"
    R"("NickerName":"","Note":"","Operator":1,"Phone":[{"ID":"","Label":"","LabelType":0,"Name":"1","Operator":1}],)"
    R"("Photo":"data:image/jpg;base64,AQID","UpdateHead":1,)"
    R"("Website":[{"ID":"","Label":"","LabelType":0,"Name":"","Operator":0}]}])";

/// The requests that restore it, an upload with its file's content.
const std::vector<std::string> kSteps = {
    kContacts,
    "67 ",
    R"(26 {"AlbumID":"P","Path":"a.jpg","Type":3} a photo)",
    R"(26 {"AlbumID":"P","Path":"b.jpg","Type":3} another photo)",
    R"(26 {"AlbumID":"P","Path":"c.jpg","Type":3} a photo of an album that no list names)",
    "68 ",
    R"(26 {"AlbumID":"V","Path":"v.mp4","Type":4} a video)",
    "69 ",
    R"(26 {"AlbumID":"7","Path":"s.mp3","Type":5} a song)",
    R"(26 {"AlbumID":"","Path":"r.ogg","Type":6} a ringtone)",
    R"(45 [{"Content":"hi","Date":"","ID":"","MsgType":0,"Operator":1,"Phone":"","Read":0,"ShowName":""}])",
    R"(47 [{"Date":"","Duration":0,"ID":"","Number":"2","Operator":1,"ShowName":"","Type":0}])",
    R"(62 [{"BookMark":0,"ID":"","ParentID":"","Position":0,"Title":"T","WebSite":""}])",
    R"(26 {"AlbumID":"","Path":"","Type":7} package a)",
    R"(26 {"AlbumID":"","Path":"","Type":7} package b)",
};

class Restore : public ScriptedPhoneTest {
protected:
    Restore()
    {
        Fill(kBackup);
        script = {{"67", {R"([{"AlbumID":"P"},{"AlbumID":"Q"}])"}},
                  {"68", {R"([{"AlbumID":"V"}])"}},
                  {"69", {R"([{"AlbumID":"M"}])"}}};
    }

    XErrorcode PutBack() { return device->Restore(folder, userText, progress, RecordingProgress::user); }

    std::vector<std::string> TakeSteps()
    {
        std::vector<std::string> steps;
        for (const Request& request : net->requests.Take()) {
            steps.push_back(std::to_string(request.type) + " " + request.data);
            if (request.kind == Request::Upload)
                steps.back() += " " + request.body;
        }
        return steps;
    }
};

TEST_F(Restore, SendsEverythingAndReportsEachPhase)
{
    EXPECT_EQ(PutBack(), 0);
    EXPECT_THAT(TakeSteps(), ElementsAreArray(kSteps));
    const auto at = [](int phase, float percent) { return Report{5, phase, "(user)", 100, percent}; };
    EXPECT_THAT(progress->reports.All(), ElementsAre(at(1, 10), at(2, 20), at(2, 30), at(2, 40), at(2, 50), at(2, 60),
                                                     at(3, 70), at(4, 75), at(5, 80), at(5, 100)));
    EXPECT_EQ(Contents(), kBackup);
}

TEST_F(Restore, WhicheverRequestFailsItIsReportedAndTheRestIsSent)
{
    std::vector<std::pair<Answer, XErrorcode>> mishaps = {{{"", kTimedOut}, 5028}, {{"4010\n"}, 0}};
    for (const auto& [word, result] : kRefusals)
        mishaps.push_back({{word}, result});
    for (const auto& [mishap, failure] : mishaps) {
        for (std::size_t step = 0; step < kSteps.size(); ++step) {
            SCOPED_TRACE(Message() << kSteps[step] << " fails with " << failure);
            net->answer = [&, given = mishap, made = std::size_t{0}](const Request& request) mutable {
                return made++ == step ? given : Scripted(request);
            };
            // Without an album list the files still arrive. A refused package ends the list of packages.
            const bool asksForAlbums = kSteps[step].back() == ' ';
            const bool costsNextPackage = step == kSteps.size() - 2 && mishap.error == 0 && failure != 0;

            EXPECT_EQ(PutBack(), asksForAlbums && failure != 3003 ? 0 : failure);
            EXPECT_EQ(TakeSteps().size(), kSteps.size() - (costsNextPackage ? 1 : 0));
        }
    }
}

TEST_F(Restore, GivesTheFirstFailureUnlessTheLastPackageFails)
{
    const LogCapture log;
    script["33"] = {"401"};
    script["47"] = {"", kTimedOut};
    EXPECT_EQ(PutBack(), 3003);
    EXPECT_THAT(log.Lines(), IsSupersetOf({"restore begin", "MUL_Restore_Contact", "MUL_Restore_Contact Fail",
                                           "photo restore", "MUL_Restore_photo Fail", "MUL_Restore_SMS",
                                           "MUL_Restore_Callhistroy Fail", "MUL_Restore_APP", "restore end"}));
    EXPECT_FALSE(log.Has("MUL_Restore_SMS Fail"));

    std::filesystem::remove(In("APKs/com.b.apk"));
    EXPECT_EQ(PutBack(), 5026);
}

TEST_F(Restore, AnAlbumListThatIsNotJsonKeepsTheAlbumBeforeIt)
{
    script["68"] = {""};
    EXPECT_EQ(device->Restore(folder, userText, nullptr, nullptr), 0);
    EXPECT_THAT(TakeSteps(), Contains(R"(26 {"AlbumID":"P","Path":"v.mp4","Type":4} a video)"));
}

TEST_F(Restore, AMissingFolderSendsNothingAndAnEmptyOneIsDamageThatSendsEmptyLists)
{
    for (const std::string& path : {temp / "missing", In("Contact"), ""s}) {
        folder = path;
        EXPECT_EQ(PutBack(), 9);
    }
    EXPECT_THAT(TakeSteps(), IsEmpty());
    EXPECT_THAT(progress->reports.All(), IsEmpty());

    const ::TempDir empty;
    folder = empty.Path();
    EXPECT_EQ(PutBack(), -1);
    EXPECT_THAT(TakeSteps(), ElementsAre("33 []", "67 ", "68 ", "69 ", "45 []", "47 []", "62 []"));
}

TEST_F(Restore, ADamagedListIsAFailureAndAllThatCanBeReadIsSent)
{
    for (const auto& [name, content] : kBackup) {
        if (name.find('/') != std::string::npos)
            continue;
        for (const std::string& damage : {content.substr(0, 9), "401"s, std::string(8, '\0')}) {
            SCOPED_TRACE(Message() << name << ": " << damage);
            Fill({{name, (damage + "\n").append(content)}});
            EXPECT_EQ(PutBack(), -1);
            EXPECT_EQ(TakeSteps(), kSteps);
        }
        Fill({{name, "\n" + content}});
        EXPECT_EQ(PutBack(), 0) << "a blank line in " << name;
        EXPECT_EQ(TakeSteps(), kSteps);
        // Of a line, only its first value is ever read, and a list may end in white space and comments. The lines of
        // "APK" are ours, one object each.
        if (name != "APK") {
            const std::string line = content.substr(0, content.find('\n'));
            Fill({{name, (line + " ").append(line) + "\n"}});
            EXPECT_EQ(PutBack(), -1) << "two lists on a line of " << name;
            EXPECT_EQ(TakeSteps(), kSteps);
            for (const char* tail : {"\r", " \t\r", " // a comment\r", " /* a comment */"}) {
                Fill({{name, line + tail + "\n"}});
                EXPECT_EQ(PutBack(), 0) << PrintToString(tail) << " after a list of " << name;
                EXPECT_EQ(TakeSteps(), kSteps);
            }
        }
        Fill({{name, content}});
    }
}

TEST_F(Restore, AnElementThatIsNotAnObjectIsNoItemAndIsDamage)
{
    Fill({{"Contact", R"([1,"x",null])"}});
    EXPECT_EQ(PutBack(), -1);
    EXPECT_EQ(TakeSteps().front(), "33 []");
    Fill(kBackup);

    for (const auto& [name, content] : kBackup) {
        if (name.find('/') != std::string::npos)
            continue;
        SCOPED_TRACE(name);
        Fill({{name, content.front() == '[' ? R"([1,"x",null,[],)" + content.substr(1) : "[{}]\n" + content}});
        EXPECT_EQ(PutBack(), -1);
        EXPECT_EQ(TakeSteps(), kSteps);
        Fill({{name, content}});
    }
}

TEST_F(Restore, AMissingListIsDamageAndAllThatTheFolderHoldsIsSent)
{
    // A personal list is sent empty without its file. The files that an album list or "APK" would name are sent all
    // the same, each once.
    const std::pair<const char*, std::string> lists[] = {
        {"Contact", "33 []"}, {"PhotoAlbum", ""},       {"VideoAlbum", ""},    {"MusicAlbum", ""},
        {"Message", "45 []"}, {"CallHistory", "47 []"}, {"BookMark", "62 []"}, {"APK", ""},
    };
    for (const auto& [name, empty] : lists) {
        SCOPED_TRACE(name);
        std::filesystem::remove(In(name));
        std::vector<std::string> expected = kSteps;
        if (!empty.empty()) {
            const auto fed = std::find_if(
                expected.begin(), expected.end(),
                [&, prefix = empty.substr(0, 3)](const std::string& step) { return step.rfind(prefix, 0) == 0; });
            *fed = empty;
        }
        EXPECT_EQ(PutBack(), -1);
        EXPECT_THAT(TakeSteps(), UnorderedElementsAreArray(expected));
        Fill({{name, kBackup.at(name)}});
    }

    // An album list or "APK" without files beside it is no damage, nor is what a crash left.
    std::filesystem::remove_all(In("photos"));
    std::filesystem::remove_all(In("APKs"));
    Fill({{"APK", ""}, {"photos/5/.korvex-partial-0123", "what a crash left"}});
    EXPECT_EQ(PutBack(), 0);
}

TEST_F(Restore, FilesThatNoListNamesAreSentOnceInTheirAlbumAndLeaveAWholeBackupWhole)
{
    // As a later run that failed leaves them beside a whole backup, and lists that name something twice.
    Fill({{"photos/9/n.jpg", "a photo of a new album"},
          {"photos/n.jpg", "a photo without an album"},
          {"musics/9/t.mp3", "a song of a new album"},
          {"musics/1000/q.ogg", "a new ringtone"},
          {"APKs/com.c.apk", "package c"},
          {"APKs/.korvex-partial-4567", "what a crash left"},
          {"PhotoAlbum", R"([{"AlbumID":"5"},{"AlbumID":"5"},{"AlbumID":"gone"},{"AlbumID":"bare"},{"AlbumID":"8"}])"},
          {"APK", "{\"PackageName\":\"com.a\"}\n{\"PackageName\":\"com.b\"}\n{\"PackageName\":\"com.a\"}\n"}});
    // Nor is an album sent again where a link leads back to it, or round in a circle.
    std::filesystem::create_directory_symlink("5", In("photos/link"));
    std::filesystem::create_directory_symlink(".", In("photos/5/self"));
    std::vector<std::string> expected = kSteps;
    for (const char* step : {R"(26 {"AlbumID":"P","Path":"n.jpg","Type":3} a photo of a new album)",
                             R"(26 {"AlbumID":"P","Path":"n.jpg","Type":3} a photo without an album)",
                             R"(26 {"AlbumID":"9","Path":"t.mp3","Type":5} a song of a new album)",
                             R"(26 {"AlbumID":"","Path":"q.ogg","Type":6} a new ringtone)",
                             R"(26 {"AlbumID":"","Path":"","Type":7} package c)"})
        expected.emplace_back(step);

    EXPECT_EQ(PutBack(), 0);
    EXPECT_THAT(TakeSteps(), UnorderedElementsAreArray(expected));
}

TEST_F(Restore, TheViewShowsEachFileThatTheRestoreSends)
{
    Fill({{"photos/9/n.jpg", "a photo of a new album"},
          {"musics/1000/deeper/q.ogg", "a file below the ringtones"},
          {"APKs/com.c.apk", "package c"},
          {"APKs/.korvex-partial-4567", "what a crash left"},
          {"videos/6/no name\\", "a file whose name leads nowhere"}});
    std::filesystem::create_directory_symlink("5", In("photos/link"));
    std::filesystem::create_directory_symlink(".", In("photos/5/self"));
    std::filesystem::create_symlink("com.a.apk", In("APKs/com.y.apk"));
    // The deepest file that a walk of the backup finds, and one a level below.
    std::string deep = "photos";
    for (int level = 1; level < 128; ++level)
        deep += "/d";
    Fill({{deep + "/128.jpg", "the deepest photo"}, {deep + "/d/129.jpg", "a photo too deep"}});

    std::multiset<std::string> shown;
    CAndroidBackupParse parser;
    std::string text;
    ASSERT_TRUE(parser.LoadBackupView(folder, text));
    Json::Value view;
    std::istringstream in(text);
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &view, nullptr));
    for (const Json::Value& file : view["Files"]) {
        const std::string phonePath = file["PhonePath"].asString();
        if (phonePath.rfind("/APP/", 0) == 0 || phonePath.rfind("/photos/", 0) == 0 ||
            phonePath.rfind("/videos/", 0) == 0 || phonePath.rfind("/musics/", 0) == 0)
            shown.insert(ReadFile(file["RealPath"].asString()));
    }

    EXPECT_EQ(PutBack(), -1) << "a file that cannot be sent";
    std::multiset<std::string> sent;
    for (const Request& request : net->requests.Take()) {
        if (request.kind == Request::Upload)
            sent.insert(request.body);
    }
    EXPECT_EQ(shown, sent);
    EXPECT_THAT(
        sent, IsSupersetOf({"a photo of a new album", "a file below the ringtones", "package c", "the deepest photo"}));
    EXPECT_EQ(sent.count("a photo"), 1U);
    EXPECT_EQ(sent.count("package a"), 2U) << "under its own name and under that of a link";
}

TEST_F(Restore, AListOrAlbumThatCannotBeReadIsAFailure)
{
    // The album's folder is a file, which lies among the photos all the same.
    Fill({{"photos/gone", "no folder"}});
    EXPECT_EQ(PutBack(), -1);
    std::vector<std::string> expected = kSteps;
    expected.emplace_back(R"(26 {"AlbumID":"P","Path":"gone","Type":3} no folder)");
    EXPECT_THAT(TakeSteps(), UnorderedElementsAreArray(expected));

    std::filesystem::remove(In("photos/gone"));
    std::filesystem::remove(In("Message"));
    Fill({{"Message/no file", ""}});
    EXPECT_EQ(PutBack(), -1);
}

TEST_F(Restore, NamesInABackupCannotReachOtherLocalFiles)
{
    WriteFile(temp / "private/secret.apk", "secret");
    const Files forgeries = {
        {"PhotoAlbum", R"([{"AlbumID":"../../private"}])"},
        {"VideoAlbum", R"([{"AlbumID":"..\\..\\private"}])"},
        {"MusicAlbum", R"([{"AlbumID":"7\u0000"}])"},
        {"APK", R"({"PackageName":"../../private/secret"})"},
    };
    for (const auto& [name, line] : forgeries) {
        Fill(kBackup);
        Fill({{name, (line + "\n").append(kBackup.at(name))}});
        EXPECT_EQ(PutBack(), -1) << line;
        EXPECT_EQ(TakeSteps(), kSteps);
    }

    Fill(kBackup);
    Fill({{R"(videos/6/..\..\..\private\secret.apk)", "a strange name"}});
    EXPECT_EQ(PutBack(), 0);
    EXPECT_THAT(TakeSteps(), Contains(R"(26 {"AlbumID":"V","Path":"secret.apk","Type":4} a strange name)"));
}

} // namespace

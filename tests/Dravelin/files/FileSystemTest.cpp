#include "../device/ScriptedPhoneTest.h"
#include "StatusWords.h"
#include "files/AndroidFileSystem.h"

#include <boost/weak_ptr.hpp>

#include <filesystem>

using namespace testing;

namespace {

class PhoneFiles : public ScriptedPhoneTest {
protected:
    boost::shared_ptr<IKorvexFileSystem> storage = device->GetFileSystemInstance("USER");
    std::string path = "/sdcard/";
};

TEST_F(PhoneFiles, AListingReplacesTheTextOnlyIfThereIsOne)
{
    script = {{"21", {"roots"}}, {"22", {"401"}}};
    EXPECT_EQ(device->GetRootDirectory(out), 0);
    EXPECT_EQ(out, "roots");
    EXPECT_EQ(storage->GetFileList(path, -3, out), 0);
    EXPECT_EQ(out, "401");

    net->AlwaysAnswer("", kTimedOut);
    EXPECT_EQ(device->GetRootDirectory(out), 5028);
    EXPECT_EQ(storage->GetFileList(path, 0, out), 5028);
    EXPECT_EQ(out, "401");
    EXPECT_THAT(net->TakeCommands(), ElementsAre("21 ", R"(22 {"Deep":128,"Path":"/sdcard/"})", "21 ",
                                                 R"(22 {"Deep":0,"Path":"/sdcard/"})"));
}

TEST_F(PhoneFiles, AChangeCountsOnlyIfThePhoneConfirmsIt)
{
    const std::string remove = R"(23 {"ID":"","Path":"/sdcard/","Type":1})";
    std::vector<std::pair<Answer, XErrorcode>> cases = {{{"0"}, -1}, {{"1", kTimedOut}, 5028}};
    for (const auto& [word, result] : kRefusals)
        cases.push_back({{word}, result});
    for (const char* reply : kNoWords)
        cases.push_back({{reply}, -1});
    for (const char* word : kConfirmations)
        cases.push_back({{word}, 0});
    CAndroidFileSystem single(device.get());
    std::string name = "New";
    for (const auto& [answer, result] : cases) {
        SCOPED_TRACE(answer.text);
        out.clear();
        net->AlwaysAnswer(answer.text, answer.error);
        EXPECT_EQ(storage->CreateDir(path, name, out), result);
        EXPECT_EQ(out.empty(), result != 0);
        EXPECT_EQ(storage->DeleteFile(path), result);
        EXPECT_EQ(single.DeleteDir(path), result);
        EXPECT_EQ(single.FileExist(path), result == 0);
        EXPECT_THAT(net->TakeCommands(),
                    ElementsAre(R"(24 {"Path":"/sdcard/New"})", remove, remove, R"(25 {"Path":"/sdcard/"})"));
    }
    EXPECT_THAT(out, MatchesRegex(R"(\{"FileType":2,"ModifyTime":"[0-9/]{10} [0-9:]{8}","Path":"/sdcard/New",)"
                                  R"("ShowName":"New","Size":0\.0\})"));
}

TEST_F(PhoneFiles, InformationIsReadIntoAFileEntry)
{
    const std::string blank = R"(,"ModifyTime":"","Path":"","ShowName":"","Size":0.0})";
    const std::tuple<Answer, int, std::string> cases[] = {
        {{R"({"FileType":2,"ID":"x","ModifyTime":"M","Path":"/p","ShowName":"N","Size":5000000001})"},
         2,
         R"({"FileType":2,"ModifyTime":"M","Path":"/p","ShowName":"N","Size":5000000001.0})"},
        {{"{}"}, 0, R"({"FileType":0)" + blank},
        {{"not json"}, 1, R"({"FileType":1)" + blank},
        {{"{}", kTimedOut}, 9, "untouched"},
    };
    for (const auto& [answer, expectedType, entry] : cases) {
        script = {{R"(38 {"Path":"/sdcard/"})", answer}};
        auto type = static_cast<Korvex_FileType>(9);
        out = "untouched";
        EXPECT_EQ(storage->GetFileType(path, &type), answer.error ? 5028 : 0);
        EXPECT_EQ(storage->GetFileInfo(path, out), answer.error ? 5028 : 0);
        EXPECT_EQ(type, expectedType);
        EXPECT_EQ(out, entry);
    }
}

TEST_F(PhoneFiles, AnUploadGoesBelowThePhoneFolder)
{
    Fill({{"a", "content"}});
    std::string files = R"([{"ID":"sub/a.txt","Path":")" + In("a") + "\"}]";
    script["26"] = {R"({"FileType":1,"Path":"/sdcard/sub/a.txt","Size":7})"};
    EXPECT_EQ(storage->CopyFileToDevice(files, path, out, &cancel, progress), 0);
    EXPECT_EQ(out, R"([{"FileType":1,"ModifyTime":"","Path":"/sdcard/sub/a.txt","ShowName":"","Size":7.0}])");
    EXPECT_EQ(net->requests.All().at(0).cancel, &cancel);
    EXPECT_THAT(net->TakeCommands(), ElementsAre(R"(26 {"AlbumID":"","Path":"/sdcard/sub/a.txt","Type":1})"));
    EXPECT_THAT(progress->reports.All(), ElementsAre(Report{1, 1, "(null)", 7, 7}));
}

TEST_F(PhoneFiles, AnUploadThatThePhoneRefusesHasNoEntry)
{
    Fill({{"a", "content"}});
    std::string files = R"([{"ID":"a","Path":")" + In("a") + "\"}]";
    for (const auto& [word, result] : kRefusals) {
        SCOPED_TRACE(word);
        script["26"] = {word};
        out = "untouched";
        EXPECT_EQ(storage->CopyFileToDevice(files, path, out, &cancel, progress), result);
        EXPECT_EQ(out, "[]");
    }
    script["26"] = {"4010\n"};
    EXPECT_EQ(storage->CopyFileToDevice(files, path, out, &cancel, progress), 0);
    EXPECT_EQ(out, R"([{"FileType":0,"ModifyTime":"","Path":"","ShowName":"","Size":0.0}])");
}

TEST_F(PhoneFiles, AHandleKeepsItsDeviceAlive)
{
    const boost::weak_ptr<CKorvexAndroidDevice> watched = device;
    device.reset();
    EXPECT_FALSE(watched.expired());
    EXPECT_EQ(storage->GetFileList(path, 0, out), 0);
    storage.reset();
    EXPECT_TRUE(watched.expired());
}

class CopyToLocal : public PhoneFiles {
protected:
    CopyToLocal()
    {
        std::filesystem::create_directory(folder);
        script["27"] = {"new"};
    }

    /// Copies the phone's files "1" to `count` into the folder. Only the first has no "Param".
    XErrorcode Copy(int count, const IKorvexDevice::ProgressSink& sink = nullptr)
    {
        std::ostringstream files;
        for (int file = 1; file <= count; ++file) {
            files << (file == 1 ? "[{" : R"(,{"Param":"p)" + std::to_string(file) + "\",");
            files << R"("ID":")" << folder << '/' << file << R"(","Path":")" << file << "\"}";
        }
        std::string list = files.str() + "]";
        return storage->CopyFileToLocal(list, &cancel, sink);
    }
};

TEST_F(CopyToLocal, AsksForAllSizesAndThenReportsInBytesOfTheWholeList)
{
    const LogCapture log;
    script[R"(38 {"Path":"1"})"] = {R"({"Size":1000})"};
    script[R"(38 {"Path":"2"})"] = {R"({"Size":3000})", kTimedOut};
    script[R"(38 {"Path":"3"})"] = {R"({"Size":5368708120})"};

    EXPECT_EQ(Copy(4, progress), 0);

    EXPECT_EQ(Contents(), (Files{{"1", "new"}, {"2", "new"}, {"3", "new"}, {"4", "new"}}));
    const Request last = net->requests.All().back();
    EXPECT_EQ(last.url, "http://192.168.1.5:22283/file?");
    EXPECT_EQ(last.cancel, &cancel);
    EXPECT_THAT(net->TakeCommands(),
                ElementsAre(R"(38 {"Path":"1"})", R"(38 {"Path":"2"})", R"(38 {"Path":"3"})", R"(38 {"Path":"4"})",
                            R"(27 {"Path":"1"})", R"(27 {"Path":"2"})", R"(27 {"Path":"3"})", R"(27 {"Path":"4"})"));
    constexpr float kAll = 5368709120.0F;
    EXPECT_THAT(progress->reports.All(), ElementsAre(Report{4, 1, "(null)", kAll, 3}, Report{4, 2, "p2", kAll, 1003},
                                                     Report{4, 3, "p3", kAll, 1003}, Report{4, 4, "p4", kAll, kAll}));
    EXPECT_THAT(log.Lines(), ElementsAre("CopyFileToLocal begin", "CopyFileToLocal end"));
}

TEST_F(CopyToLocal, TheSizesOfALongListHaveReportsOfTheirOwn)
{
    EXPECT_EQ(Copy(502, progress), 0);
    std::vector<Report> reports = progress->reports.All();
    ASSERT_EQ(reports.size(), 2U + 502U);
    reports.resize(3);
    EXPECT_THAT(reports, ElementsAre(Report{502, 501, "p501", 502, 501}, Report{502, 502, "p502", 502, 502},
                                     Report{502, 1, "(null)", 0, 3}));
}

TEST_F(CopyToLocal, AFailedCopyIsReportedAndLeavesItsDestinationAsItWas)
{
    const LogCapture log;
    Fill({{"1", "old"}, {"3", "old"}});
    script[R"(27 {"Path":"1"})"] = {"ne", kTimedOut};
    script[R"(27 {"Path":"2"})"] = {"ne", 18};
    script[R"(27 {"Path":"4"})"] = {"401"};

    EXPECT_EQ(Copy(3), 5028);
    EXPECT_EQ(Copy(4), 3003);

    EXPECT_EQ(Contents(), (Files{{"1", "old"}, {"3", "new"}}));
    EXPECT_TRUE(log.Has("android device CopyFileToComputer errorcode:5018"));
}

TEST_F(CopyToLocal, AnEmptyFileArrivesEmptyWhenTheHostWritesNoFileForIt)
{
    net->writesEmptyFiles = false;
    script["27"] = {""};
    script[R"(27 {"Path":"3"})"] = {"", kTimedOut};
    script[R"(27 {"Path":"4"})"] = {"", kTimedOut};
    Fill({{"2", "old"}, {"4", "old"}});

    EXPECT_EQ(Copy(2), 0);
    EXPECT_EQ(Copy(4), 5028);

    EXPECT_EQ(Contents(), (Files{{"1", ""}, {"2", ""}, {"4", "old"}}));
}

TEST_F(CopyToLocal, AStatusWordInPlaceOfTheFileLeavesNone)
{
    Fill({{"2", "old"}});
    const std::string padding(5000, ' ');
    std::vector<std::pair<std::string, XErrorcode>> bodies(std::begin(kRefusals), std::end(kRefusals));
    bodies.insert(bodies.end(), {{"401" + padding + "\n", 3003}, {padding + "\r\nBAD REQUEST\r\n" + padding, -1}});
    for (const auto& [body, result] : bodies) {
        SCOPED_TRACE(body.substr(0, 20));
        script["27"] = {body};
        EXPECT_EQ(Copy(2), result);
        EXPECT_EQ(Contents(), (Files{{"2", "old"}}));
    }
}

TEST_F(CopyToLocal, AFileThatReadsLikeAStatusWordIsKnownByItsSize)
{
    script = {{"38", {R"({"Size":3})"}}, {"27", {"401"}}};
    EXPECT_EQ(Copy(1), 0);
    EXPECT_EQ(Contents(), (Files{{"1", "401"}}));

    script = {{"38", {R"({"Size":5})"}}, {"27", {"401\r\n"}}};
    EXPECT_EQ(Copy(1), 0);
    EXPECT_EQ(Contents(), (Files{{"1", "401\r\n"}}));
}

TEST_F(CopyToLocal, AFileThatHoldsMoreThanAStatusWordIsSaved)
{
    const std::string padding(5000, ' ');
    std::vector<std::string> bodies(std::begin(kNoWords), std::end(kNoWords));
    bodies.insert(bodies.end(), {"401" + padding + "x", "x" + padding + "401", padding + "401\n" + padding + "1"});
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body.substr(0, 20));
        script["27"] = {body};
        EXPECT_EQ(Copy(1), 0);
        EXPECT_EQ(Contents(), (Files{{"1", body}}));
    }
}

TEST_F(CopyToLocal, ALinkIsWrittenThroughAndWhatIsNoFileIsNeverRemoved)
{
    WriteFile(temp / "target", "old");
    std::filesystem::create_symlink(temp / "target", In("1"));
    std::filesystem::create_symlink(temp.Path(), In("2"));

    EXPECT_EQ(Copy(2), 5023);

    EXPECT_EQ(ReadFile(temp / "target"), "new");
    EXPECT_TRUE(std::filesystem::is_symlink(In("1")));
    EXPECT_TRUE(std::filesystem::is_symlink(In("2")));
}

TEST_F(CopyToLocal, StopsAtTheRequestDuringWhichItIsCancelled)
{
    constexpr int kAborted = 42;
    for (std::size_t requests = 0; requests <= 4; ++requests) {
        cancel = requests == 0;
        net->answer = [&, made = std::size_t{0}](const Request&) mutable {
            cancel = ++made == requests;
            return cancel ? Answer{"ne", kAborted} : Answer{"new"};
        };
        EXPECT_EQ(Copy(2), 1);
        EXPECT_EQ(net->TakeCommands().size(), requests);
    }
    EXPECT_EQ(Contents(), (Files{{"1", "new"}}));
}

} // namespace

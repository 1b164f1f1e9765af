#include "DeviceTest.h"

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

namespace {

using Operation = std::function<XErrorcode()>;

class PersonalData : public DeviceTest {
protected:
    boost::shared_ptr<RecordingList> list = boost::make_shared<RecordingList>();
};

TEST_F(PersonalData, ListsGoOnceToTheSinkAndNeverAfterAFailure)
{
    const struct {
        const char* command;
        const char* whenEmpty;
        Operation run;
    } cases[] = {
        {R"(41 {"Limit":-1,"Start":0})", "[]", [&] { return device->GetSMS(list, {}, userText); }},
        {R"(46 {"Limit":-1,"Start":0})", "[]", [&] { return device->GetCallhistroy(list, userText, {}); }},
        {R"(20 {"Limit":-1,"Start":0})", "[]", [&] { return device->GetContact(list, userText); }},
        {R"(20 {"Limit":-1,"Start":0})", "[]", [&] { return device->GetRepeatedContact(list, userText); }},
        {"54 ", "", [&] { return device->GetBookmark(list, userText); }},
    };
    for (const auto& [command, whenEmpty, run] : cases) {
        SCOPED_TRACE(command);
        list->calls.clear();
        for (const Answer& answer : {Answer{"[ 1 ]"}, Answer{""}, Answer{"401"}, Answer{"[2]", 28}}) {
            net->AlwaysAnswer(answer.text, answer.error);
            EXPECT_EQ(run(), answer.error ? 5028 : 0);
            EXPECT_THAT(net->TakeCommands(), ElementsAre(command));
        }
        EXPECT_THAT(list->calls, ElementsAre(Pair("[ 1 ]", "mine"), Pair(whenEmpty, "mine"), Pair("401", "mine")));
    }
}

TEST_F(PersonalData, AListSinkMayBeMissingOrThrow)
{
    struct ThrowingList final : IGetInfoListCallback {
        void OnGetInfoList(std::string&, std::string&) override { throw 42; }
    };
    EXPECT_EQ(device->GetContact({}, userText), 0);
    EXPECT_EQ(device->GetContact(boost::make_shared<ThrowingList>(), userText), -1);
    EXPECT_EQ(net->TakeCommands().size(), 2U);
}

TEST_F(PersonalData, UpdatesPassThroughUnchanged)
{
    const LogCapture log;
    std::string items = "[ {\"Content\":\"a&b=ü\"} ] not json";
    const std::pair<std::string, Operation> cases[] = {
        {"45 ", [&] { return device->UpdateSMS(items, progress, userText, out); }},
        {"62 ", [&] { return device->UpdateBookmark(items, progress, userText, out); }},
        {"37 ", [&] { return device->UpdateNotes(items, progress, userText, out); }},
        {"47 ", [&] { return device->UpdateCallhistroy(items, progress, userText, out); }},
        {"33 ", [&] { return device->UpdateContact(items, {}, userText, out); }},
    };
    for (const auto& [type, run] : cases) {
        net->AlwaysAnswer("reply " + type);
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(out, "reply " + type);
        EXPECT_THAT(net->TakeCommands(), ElementsAre(type + items));
    }
    EXPECT_THAT(progress->reports.All(), IsEmpty());
    EXPECT_THAT(log.Lines(), ElementsAre("UpdateCallhistroy begin", "UpdateContact begin", items, "UpdateContact end"));
}

TEST_F(PersonalData, AContactUpdateReportsItsCountEvenAfterAFailure)
{
    std::string broken = "[{}";
    std::string three = "[{},{},{}]";
    net->AlwaysAnswer("", 28);
    EXPECT_EQ(device->UpdateContact(broken, progress, userText, out), 5028);
    EXPECT_EQ(device->UpdateContact(three, progress, userText, /*reply=*/three), 5028);
    EXPECT_THAT(net->TakeCommands(), ElementsAre("33 [{}", "33 [{},{},{}]"));
    EXPECT_THAT(progress->reports.All(), ElementsAre(Report{3, 3, "mine", 0, 0}));
}

TEST_F(PersonalData, DeletionsSendTheIdsOrNothingAtAll)
{
    std::string ids = R"([{"ID":"7"},{"ID":"9","Path":"x"},{"ID":7}])";
    std::string empty;
    std::string broken = R"([{"ID":"7"})";
    const LogCapture log;
    EXPECT_EQ(device->DeleteSMS(ids), 0);
    EXPECT_EQ(device->DeleteNotes(ids), 0);
    EXPECT_EQ(device->DeleteCallhistroy(empty), 0);
    EXPECT_EQ(device->DeleteSMS(broken), 2);
    EXPECT_THAT(net->TakeCommands(), ElementsAre(R"(42 ["7","9",""])", R"(64 ["7","9",""])", "61 []"));
    EXPECT_THAT(log.Lines(), ElementsAre("DeleteCallhistroy begin"));
}

TEST_F(PersonalData, GroupsAreTranslatedBothWays)
{
    const std::pair<const char*, const char*> replies[] = {
        {R"([{"GroupName":"G","ID":4,"Member":["1"]},{}])",
         R"([{"AlbumID":4,"AlbumName":"G"},{"AlbumID":null,"AlbumName":null}])"},
        {"1", "[]"},
        {"not JSON", "not JSON"},
    };
    std::string changes = R"([{"AlbumName":"G","AlbumID":"4","Count":2}])";
    for (const auto& [reply, groups] : replies) {
        net->AlwaysAnswer(reply);
        EXPECT_EQ(device->GetContactGroup(out), 0);
        EXPECT_EQ(out, groups);
        EXPECT_EQ(device->UpdateContactGroup(changes, out), 0);
        EXPECT_EQ(out, groups);
        EXPECT_THAT(net->TakeCommands(), ElementsAre("39 ", R"(52 [{"GroupName":"G","ID":"4","Operator":null}])"));
    }

    changes = "not json";
    net->AlwaysAnswer("[1]", 28);
    EXPECT_EQ(device->UpdateContactGroup(changes, out), 5028);
    EXPECT_EQ(out, "[1]");
    EXPECT_THAT(net->TakeCommands(), ElementsAre("52 not json"));
}

using Control = DeviceTest;

TEST_F(Control, RequestsCarryTheirArguments)
{
    const TempDir folder;
    std::string image = folder / "mirror";
    std::string number = "+1 555";
    std::string text = "say \"hi\"";
    std::string id = "8";
    net->AlwaysAnswer("picture");
    EXPECT_EQ(device->SendMsg(number, text, id), 0);
    EXPECT_EQ(device->Call(number), 0);
    EXPECT_EQ(device->SetWallpaper(id), 0);
    EXPECT_EQ(device->GetMirrorScreenShort(image, out, 0), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(ReadFile(image), "picture");
    EXPECT_EQ(device->GetScreenShortcut(image, {}, userText), 0);
    EXPECT_EQ(image, "picture");
    EXPECT_THAT(net->TakeCommands(),
                ElementsAre(R"(106 {"Content":"say \"hi\"","MsgID":"8","Numbers":"+1 555"})",
                            R"(105 {"Number":"+1 555"})", R"(30 {"Path":"8"})", R"(122 {"Width":360})", "10 "));
}

TEST_F(Control, WhatAndroidDoesNotOfferHasAFixedAnswerAndTouchesNothing)
{
    const auto list = boost::make_shared<RecordingList>();
    std::string& text = userText;
    EXPECT_EQ(device->SetiTunesAutoStart(true), 0);
    EXPECT_EQ(device->ZipDirToOneFile(text, text), 0);
    EXPECT_EQ(device->GetIos11NoteData(text, nullptr, 1), 7);
    EXPECT_EQ(device->GetBackSqlite(text, text, text, text, text, text, text, text, text), 0);
    EXPECT_FALSE(device->GetBackupInstance());
    EXPECT_EQ(device->GetNotes(list, progress, text), 0);
    device->HEIC2JPEG(text, text);
    EXPECT_EQ(device->UnInit(), 0);
    EXPECT_EQ(device->SetDeviceCode(text), 0);

    EXPECT_EQ(text, "mine");
    EXPECT_THAT(list->calls, IsEmpty());
    EXPECT_THAT(progress->reports.All(), IsEmpty());
    EXPECT_THAT(net->TakeCommands(), IsEmpty());
}

TEST_F(Control, TheMirrorProbeKnowsTwoRefusals)
{
    const std::pair<Answer, int> cases[] = {{{"400"}, 400},
                                            {{"400\n"}, 400},
                                            {{" 400\r\n"}, 400},
                                            {{"BAD REQUEST", 28}, 400},
                                            {{"BAD REQUEST\r\n"}, 400},
                                            {{"401"}, 0},
                                            {{"401\n"}, 0},
                                            {{"4000"}, 0},
                                            {{"{}"}, 0},
                                            {{"", 28}, 5028}};
    for (const auto& [answer, result] : cases) {
        net->AlwaysAnswer(answer.text, answer.error);
        EXPECT_EQ(device->GetMirrorScreenShort(userText, out, 121), result);
        EXPECT_EQ(out, answer.text);
        EXPECT_THAT(net->TakeCommands(), ElementsAre("121 "));
    }
}

} // namespace

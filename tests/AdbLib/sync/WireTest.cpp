#include "ScriptedPeer.h"
#include "SyncTestSupport.h"
#include "sync/file_sync_client.h"
#include "sync/sync_requests.h"

#include <csignal>

using namespace std::string_literals;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

namespace {

constexpr time_t kTime = 0x5a4b3c2d; // On the wire "-<KZ".

std::string Number(std::uint32_t n)
{
    return {static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16), static_cast<char>(n >> 24)};
}

std::string Record(const char* id, const std::string& payload)
{
    return id + Number(payload.size()) + payload;
}

std::string Entry(unsigned mode, const std::string& name)
{
    return "DENT" + Number(mode) + Number(3) + Number(kTime) + Number(name.size()) + name;
}

std::string EndOfList()
{
    return "DONE" + std::string(16, '\0');
}

void AnswerStat(PeerConnection& client, const std::string& path, unsigned mode, unsigned size = 0)
{
    client.Expect(Record("STAT", path));
    client.Send("STAT" + Number(mode) + Number(size) + Number(kTime));
}

void ExpectQuit(PeerConnection& client)
{
    client.Expect("QUIT\0\0\0\0"s);
}

class SyncWire : public testing::Test {
protected:
    void SetUp() override { std::signal(SIGPIPE, SIG_IGN); }

    SyncOutcome Against(const ScriptedPeer::Script& device, const std::function<bool()>& operation)
    {
        m_peer.ThenService("sync:", device);
        SyncOutcome outcome = RunSync(operation);
        m_peer.Finish();
        return outcome;
    }

    /// Pushes `source` to a path that does not exist.
    SyncOutcome Push(const char* source, const std::string& destination, const ScriptedPeer::Script& device)
    {
        return Against(
            [&](PeerConnection& client) {
                AnswerStat(client, destination, 0);
                device(client);
            },
            [&] { return do_sync_push({source}, destination.c_str(), "S"); });
    }

    /// Pulls a file that claims to hold `size` bytes.
    SyncOutcome Pull(unsigned size, const std::string& reply)
    {
        return Against(
            [&](PeerConnection& client) {
                AnswerStat(client, "/a", 0100644, size);
                AnswerStat(client, "/a", 0100644, size);
                client.Expect("RECV\2\0\0\0/a"s);
                client.Send(reply);
            },
            [] { return do_sync_pull({"/a"}, "a", false, "S", nullptr); });
    }

    SyncOutcome List(const std::string& reply)
    {
        return Against(
            [&](PeerConnection& client) {
                client.Expect("LIST\2\0\0\0/d"s);
                client.Send(reply);
            },
            [] { return do_sync_ls("/d", "S"); });
    }

private:
    TempDir m_folder;
    ScopedWorkingDirectory m_workingDirectory{m_folder.Path()};
    ScriptedPeer m_peer;
};

TEST_F(SyncWire, AFileIsSentAsRequestChunksAndTime)
{
    const std::string chunk = Pattern(65536);
    const std::pair<std::string, std::string> cases[] = {
        {"", "DATA\0\0\0\0"s},
        {"abc", "DATA\3\0\0\0abc"s},
        {chunk.substr(1), "DATA\xff\xff\0\0"s + chunk.substr(1)},
        {chunk, "DATA\0\0\1\0"s + chunk},
        {chunk + "x", "DATA\0\0\1\0"s + chunk + "DATA\1\0\0\0x"s},
    };
    for (const auto& c : cases) {
        WriteFile("a", c.first, 0644, kTime);
        const auto device = [&](PeerConnection& client) {
            client.Expect("SEND\x1b\0\0\0/data/local/tmp/a.apk,33188"s + c.second + "DONE-<KZ");
            client.Send("OKAY\0\0\0\0"s);
            ExpectQuit(client);
        };
        EXPECT_THAT(Push("a", "/data/local/tmp/a.apk", device), Succeeds(HasSubstr("a: 1 file pushed.")));
    }
}

TEST_F(SyncWire, ALinkIsSentAsItsTargetAndAZeroByte)
{
    ASSERT_EQ(mkdir("tree", 0755), 0);
    ASSERT_EQ(symlink("abc", "tree/l"), 0);
    const auto device = [](PeerConnection& client) {
        client.Expect("SEND\x0a\0\0\0/d/l,41471DATA\4\0\0\0abc\0DONE"s);
        client.Read(4);
        client.Send("OKAY\0\0\0\0"s);
        ExpectQuit(client);
    };
    EXPECT_THAT(Push("tree", "/d", device), Succeeds(StartsWith("[   ?] /d/l: 100%\n")));
}

TEST_F(SyncWire, APathThatIsTooLongWithItsModeIsNotSent)
{
    for (const std::size_t size : {1, 65536}) {
        WriteFile("a", Pattern(size), 0644, kTime);
        EXPECT_THAT(Push("a", std::string(1019, 'x'), ExpectQuit), Fails("a: 0 files pushed.\n"));
    }
}

TEST_F(SyncWire, OnlyOkayMakesAPushSucceed)
{
    WriteFile("a", "abc", 0644, kTime);
    for (const std::string& status : {Record("FAIL", "read-only"), "FAIL\xff\xff\xff\xff"s, "WHAT\0\0\0\0"s, "OKAY"s}) {
        const auto device = [&](PeerConnection& client) {
            client.Expect("SEND\x08\0\0\0/a,33188DATA\3\0\0\0abcDONE-<KZ"s);
            client.Send(status);
        };
        EXPECT_THAT(Push("a", "/a", device), Fails(StartsWith("[100%] /a\na: 0 files pushed. "))) << status;
    }
}

TEST_F(SyncWire, AnAnswerBeforeTheEndOfTheFileFailsThePush)
{
    WriteFile("a", Pattern(200000), 0644, kTime);
    for (const std::string& status : {Record("FAIL", "full"), "OKAY\0\0\0\0"s}) {
        const bool refused = status[0] == 'F';
        const auto device = [&](PeerConnection& client) {
            // In one piece with the reply before it, so that it is certain to be there after the first chunk.
            client.Expect("STAT\2\0\0\0/a"s);
            client.Send("STAT" + std::string(12, '\0') + status);
            client.Read(16 + 8 + 65536);
            if (!refused)
                return client.ExpectEnd();
            client.Expect("DONE-<KZ");
            ExpectQuit(client);
        };
        EXPECT_THAT(Against(device, [] { return do_sync_push({"a"}, "/a", "S"); }),
                    Fails(StartsWith("a: 0 files pushed. ")));
    }
}

TEST_F(SyncWire, AFileThatBreaksOffIsNeverDeclaredComplete)
{
    const auto device = [](PeerConnection& client) {
        client.Expect(Record("SEND", "/a,33188"));
        client.ExpectEnd();
    };
    // A folder can be opened, but not read.
    const auto send = [] {
        SyncConnection connection("S");
        return sync_send(connection, ".", "/a", kTime, 0100644);
    };
    EXPECT_THAT(Against(device, send), Fails("adb: error: failed to read all of '.': Is a directory\n"));
}

TEST_F(SyncWire, AWriteToADeviceThatHasResetTheConnectionSaysWhatItKnows)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", "adb: error: failed to copy 'from' to 'to': no response: Success\n"},
        {"\xff\xff\xff\xff\0\0\0\0"s, "adb: error: failed to copy 'from' to 'to': not ID_FAIL: -1\n"},
        {Record("FAIL", "full"), ""},
    };
    const std::string tooMuchToBuffer(32 << 20, 'x');
    for (const auto& c : cases) {
        const auto device = [&](PeerConnection& client) {
            client.Read(1);
            client.Send(c.first);
            client.ResetOnClose();
        };
        const auto write = [&] {
            return SyncConnection("S").WriteOrDie("from", "to", tooMuchToBuffer.data(), tooMuchToBuffer.size());
        };
        EXPECT_THAT(Against(device, write), Fails(c.second));
    }
}

TEST_F(SyncWire, AFileIsPutTogetherFromItsChunksWhateverSizeWasAnnounced)
{
    EXPECT_THAT(Pull(0, "DATA\2\0\0\0abDATA\0\0\0\0DATA\1\0\0\0cDONE\7\0\0\0"s),
                Succeeds(StartsWith("[   ?] /a: 2/?\n[   ?] /a: 2/?\n[   ?] /a: 3/?\n/a: 1 file pulled. ")));
    EXPECT_EQ(ReadFile("a"), "abc");
    EXPECT_THAT(Pull(10, Record("DATA", "1234567") + Record("DATA", "8901") + Record("DONE", "")),
                Succeeds(StartsWith("[ 70%] /a\n[   ?] /a: 11/?\n")));
}

TEST_F(SyncWire, ABrokenReplyToAPullLeavesTheEarlierFileAsItWas)
{
    const std::string start = Record("DATA", "abc");
    const testing::Matcher<std::string> noError = Not(HasSubstr("error"));
    const std::pair<std::string, testing::Matcher<std::string>> cases[] = {
        {"", noError},
        {start, noError},
        {start + "DATA\x10\0\0\0short"s, noError},
        {start + "DONE", noError},
        {start + Record("FAIL", "gone"), noError},
        {start + "FAIL\xff\xff\xff\xff", noError},
        {start + Record("OKAY", ""), noError},
        {start + "DATA\1\0\1\0"s, HasSubstr("adb: error: msg.data.size too large: 65537 (max 65536)\n")},
        {"DATA\xff\xff\xff\xff", HasSubstr("too large: 4294967295 ")},
    };
    WriteFile("a", "the only copy");
    for (const auto& [reply, lines] : cases) {
        SCOPED_TRACE(reply);
        EXPECT_THAT(Pull(6, reply), Fails(AllOf(lines, Not(HasSubstr("1 file pulled")))));
        EXPECT_EQ(ReadFile("a"), "the only copy");
        EXPECT_THAT(ListFiles("."), ElementsAre("a"));
    }
}

TEST_F(SyncWire, TheRestOfAFailedFileIsNotTakenForTheNextReply)
{
    const std::string statReply = "STAT" + Number(0100644) + Number(0) + Number(0);
    const auto device = [&](PeerConnection& client) {
        AnswerStat(client, "/a", 0100644);
        AnswerStat(client, "/a", 0100644);
        client.Expect(Record("RECV", "/a"));
        client.Send("DATA\1\0\1\0"s + statReply + statReply + Record("DATA", "forged") + Record("DONE", ""));
        client.ExpectEnd();
    };
    EXPECT_THAT(Against(device,
                        [] {
                            return do_sync_pull({"/a", "/b"}, ".", false, "S", nullptr);
                        }),
                Fails(HasSubstr("adb: error: failed to stat remote object '/b'\n")));
    EXPECT_THAT(ListFiles("."), ElementsAre());
}

TEST_F(SyncWire, AListingIsPrintedAsItComes)
{
    const std::string longest(256, 'n');
    EXPECT_THAT(List("DENT\xed\x41\0\0\0\x10\0\0-<KZ\1\0\0\0."s + Entry(0100644, longest) + EndOfList()),
                Succeeds("000041ed 00001000 5a4b3c2d .\n000081a4 00000003 5a4b3c2d " + longest + '\n'));
    for (const std::string& reply :
         {Entry(0100644, longest + 'n') + EndOfList(), "WHAT" + std::string(16, '\0') + EndOfList(),
          Entry(0100644, "name").substr(0, 22), "DONE"s})
        EXPECT_THAT(List(reply), Fails("")) << reply;
}

TEST_F(SyncWire, AnEntryThatIsNoPlainNameFailsThePullBeforeAnythingIsWritten)
{
    for (const std::string& name : {""s, "../escaped"s, "/absolute"s, "..\0x"s, "a\0b"s}) {
        for (const unsigned mode : {0100644, 040755, 0120777}) {
            const auto device = [&](PeerConnection& client) {
                AnswerStat(client, "/d", 040755);
                client.Expect(Record("LIST", "/d/"));
                client.Send(Entry(0100644, "fine") + Entry(mode, name) + Entry(0100644, "last") + EndOfList());
                ExpectQuit(client);
            };
            EXPECT_THAT(Against(device, [] { return do_sync_pull({"/d"}, "out", false, "S", nullptr); }),
                        Fails(HasSubstr("adb: error: invalid entry name in remote directory '/d/'\n")));
        }
    }
    EXPECT_FALSE(PathExists("out"));
}

TEST_F(SyncWire, AFileGoesToANewPathThatEndsInASeparatorUnderThatVeryName)
{
    WriteFile("a", "abc", 0644, kTime);
    const auto device = [](PeerConnection& client) {
        client.Expect("SEND\x12\0\0\0/sdcard/new/,33188DATA\3\0\0\0abcDONE-<KZ"s);
        client.Send("OKAY\0\0\0\0"s);
        ExpectQuit(client);
    };
    EXPECT_THAT(Push("a", "/sdcard/new/", device), Succeeds(HasSubstr("a: 1 file pushed.")));
}

TEST_F(SyncWire, APushIsNotAttemptedOnAFileThatIsNamedLikeAFolderOrAfterASenselessStat)
{
    WriteFile("a", "abc");
    const auto push = [] { return do_sync_push({"a"}, "/f/", "S"); };
    const auto file = [](PeerConnection& client) {
        AnswerStat(client, "/f/", 0100644);
        ExpectQuit(client);
    };
    const auto senseless = [](PeerConnection& client) {
        client.Expect(Record("STAT", "/f/"));
        client.Send("WHAT" + std::string(12, '\0'));
        client.ExpectEnd();
    };
    EXPECT_THAT(Against(file, push), Fails("adb: error: failed to access '/f/': Not a directory\n"));
    EXPECT_THAT(Against(senseless, push), Fails(""));
}

} // namespace

#include "DeviceTest.h"
#include "DravelinModule.h"
#include "SqliteManager.h"
#include "json/JsonText.h"

#include <sqlite3.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <thread>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::MatchesRegex;
using testing::StartsWith;

namespace {

constexpr const char* kPhone = R"({"Brand":"Aster","Model":"A1","SerialNum":"S1","DeviceName":"Its own",)"
                               R"("PrivateIP":"192.168.1.5","Port":22283})";

Json::Value Member(const std::string& text, const char* name)
{
    Json::Value root;
    EXPECT_TRUE(json::parse(text, root)) << text;
    return json::member(root, name);
}

class Information : public DeviceTest {
protected:
    Information()
    {
        _AtlModuleAndroid.SetDataDirectory(dataFolder.Path());
        _AtlModuleAndroid.SetHostName("desk");
        CSqliteManager2::get_instance()->Init();
        net->AlwaysAnswer(kPhone);
    }

    void Rename(std::string name) { EXPECT_EQ(device->SetDeviceName(name), 0); }

    std::string Name()
    {
        EXPECT_EQ(device->GetDeviceName(out), 0);
        return out;
    }

    std::string DescribedName()
    {
        EXPECT_EQ(device->GetDeviceInfo(0, out), 0);
        return json::asString(Member(out, "DeviceName"));
    }

    static std::vector<std::string> Rows()
    {
        CSqliteOperator query(*CSqliteManager2::get_instance());
        query.PrepareSQL("select ID || '=' || Alias from DeviceAlias order by ID");
        std::vector<std::string> rows;
        while (query.Next())
            query >> rows.emplace_back();
        return rows;
    }

    /// Makes the database refuse every `operation` ("insert", "update" or "delete") on the names, as it would refuse
    /// one that the disk has no room for.
    static void Refuse(const std::string& operation)
    {
        Run("create trigger refuse_" + operation + " before " + operation +
            " on DeviceAlias begin select raise(abort, 'full'); end");
    }

    static void Allow(const std::string& operation) { Run("drop trigger refuse_" + operation); }

    static void Run(const std::string& sql)
    {
        CSqliteOperator statement(*CSqliteManager2::get_instance());
        statement.PrepareSQL(sql);
        ASSERT_TRUE(statement.Execute()) << sql;
    }

    TempDir dataFolder;
};

TEST_F(Information, TellsThePhoneWhoIsAsking)
{
    Korvex_DeviceInfo info;
    {
        const LogCapture log;
        EXPECT_EQ(device->GetDeviceInfo(true, info), 0);
        EXPECT_EQ(device->GetDeviceInfo(2, out), 0);
        const char* const success = "GetDeviceInfo CommandType_GetBasicInfo success";
        EXPECT_THAT(log.Lines(), ElementsAre("GetDeviceInfo begin", success, kPhone, "GetDeviceInfo end", //
                                             "GetDeviceInfo begin", success, kPhone, MatchesRegex("[0-9A-Fa-f]{32}"),
                                             "GetDeviceInfo end"));
    }
    EXPECT_EQ(info.SerialNum, "S1");
    EXPECT_EQ(Member(out, "PrivateIP"), "192.168.1.5");
    EXPECT_EQ(MakeDevice(net, "")->GetDeviceName(out), 0);

    const std::vector<std::string> commands = net->TakeCommands();
    EXPECT_THAT(commands,
                ElementsAre(StartsWith(R"(40 {"ConnectMode":1,"GetMoreDetail":true,"HostName":"desk","ip":[)"),
                            StartsWith(R"(40 {"ConnectMode":1,"GetMoreDetail":2,)"),
                            StartsWith(R"(40 {"ConnectMode":0,"GetMoreDetail":0,)")));
    EXPECT_THAT(commands.at(0), HasSubstr(R"("127.0.0.1")"));
}

TEST_F(Information, AFailedRequestChangesNothing)
{
    net->AlwaysAnswer(kPhone, 28);
    Korvex_DeviceInfo info{"before"};
    out = "before";
    {
        const LogCapture log;
        EXPECT_EQ(device->GetDeviceInfo(false, info), 5028);
        EXPECT_THAT(log.Lines(), ElementsAre("GetDeviceInfo begin", "GetDeviceInfo CommandType_GetBasicInfo fail",
                                             "GetDeviceInfo end"));
    }
    EXPECT_EQ(device->GetDeviceInfo(0, out), 5028);
    EXPECT_EQ(info.SerialNum + out, "beforebefore");
    EXPECT_EQ(Name(), "android");
    EXPECT_THAT(Rows(), testing::IsEmpty());
}

TEST_F(Information, TheUsersNameBeatsThePhonesWhichBeatsBrandAndModel)
{
    net->AlwaysAnswer(R"({"Brand":"Aster","Model":"A1","SerialNum":"S1"})");
    EXPECT_EQ(Name(), "AsterA1");
    EXPECT_THAT(Rows(), testing::IsEmpty());

    net->AlwaysAnswer(kPhone);
    EXPECT_EQ(DescribedName(), "Its own");
    EXPECT_THAT(Rows(), ElementsAre("S1=Its own"));

    Rename("Mine");
    device = MakeDevice(net);
    EXPECT_EQ(Name(), "Mine");
    EXPECT_EQ(DescribedName(), "Mine");
}

TEST_F(Information, ANameGivenBeforeThePhoneIsKnownIsKept)
{
    CSqliteManager2::get_instance()->InsertDeviceAliasToDatabase("S1", "Older");
    std::string uniqueId;
    device->GetIdentify(uniqueId);
    Rename("Early");

    net->AlwaysAnswer("not json");
    EXPECT_EQ(DescribedName(), "Early");
    EXPECT_THAT(Rows(), ElementsAre(uniqueId + "=Early", "S1=Older"));

    net->AlwaysAnswer(kPhone);
    EXPECT_EQ(Name(), "Early");
    EXPECT_EQ(DescribedName(), "Early");
    EXPECT_THAT(Rows(), ElementsAre("S1=Early"));
}

TEST_F(Information, ALaterNameReplacesAnEarlyOne)
{
    Rename("Early");
    EXPECT_EQ(Name(), "Early");
    Rename("Later");
    EXPECT_EQ(Name(), "Later");
    EXPECT_THAT(Rows(), ElementsAre("S1=Later"));
}

TEST_F(Information, ANameThatCannotBeStoredIsRefusedAndTheEarlierOneStays)
{
    std::string name = "Mine";
    Refuse("insert");
    EXPECT_EQ(device->SetDeviceName(name), XErrorcode_Failure);
    EXPECT_EQ(Name(), "Its own");
    Allow("insert");

    Rename("Early");
    name = "Later";
    Refuse("update");
    EXPECT_EQ(device->SetDeviceName(name), XErrorcode_Failure);
    EXPECT_EQ(Name(), "Early");
    Allow("update");

    // A folder where SQLite would put its journal fails every statement on the file, writes as on a full disk.
    const std::filesystem::path journal = dataFolder / "Dravelin.db-journal";
    ASSERT_TRUE(std::filesystem::create_directory(journal));
    EXPECT_EQ(device->SetDeviceName(name), XErrorcode_Failure);
    std::filesystem::remove(journal);
    EXPECT_EQ(Name(), "Early");
    EXPECT_THAT(Rows(), ElementsAre("S1=Early"));
}

TEST_F(Information, ANameGivenBeforeThePhoneIsKnownOutlivesAMoveThatFails)
{
    std::string uniqueId;
    device->GetIdentify(uniqueId);
    Rename("Early");
    // With the delete refused, the insert under the phone's id has already happened and must be undone.
    for (const char* refused : {"insert", "delete"}) {
        SCOPED_TRACE(refused);
        Refuse(refused);
        EXPECT_EQ(DescribedName(), "Early");
        std::string later = "Later";
        EXPECT_EQ(device->SetDeviceName(later), XErrorcode_Failure);
        EXPECT_THAT(Rows(), ElementsAre(uniqueId + "=Early"));
        EXPECT_EQ(Name(), "Early");
        Allow(refused);
    }
    EXPECT_EQ(DescribedName(), "Early");
    EXPECT_THAT(Rows(), ElementsAre("S1=Early"));
}

/// Another connection holds an exclusive lock on the file, as another program may for a moment, and lets go of it
/// once the store has been refused `refusals` times: the store's reads fail, and whatever it writes after them lands.
class LockedFile {
public:
    LockedFile(const std::string& path, int refusals) : m_other(path.c_str()), m_refusalsLeft(refusals)
    {
        EXPECT_EQ(sqlite3_exec(m_other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_busy_handler(*CSqliteManager2::get_instance(), Refused, this);
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    ~LockedFile()
    {
        sqlite3_busy_handler(*CSqliteManager2::get_instance(), nullptr, nullptr);
        EXPECT_EQ(m_refusalsLeft, 0) << "the store was refused fewer times than expected";
    }

private:
    static int Refused(void* self, int)
    {
        auto& file = *static_cast<LockedFile*>(self);
        if (--file.m_refusalsLeft == 0)
            sqlite3_exec(file.m_other, "commit", nullptr, nullptr, nullptr);
        return 0; // Gives up at once.
    }

    CSqliteDb m_other;
    int m_refusalsLeft;
};

TEST_F(Information, ANameThatCannotBeReadIsNeitherShownAsLostNorReplaced)
{
    std::string uniqueId;
    device->GetIdentify(uniqueId);
    CSqliteManager2& store = *CSqliteManager2::get_instance();
    struct Case {
        int failedReads;
        const char* early;
        const char* nameAfter;
    };
    // One failed read: the phone's id. Two: the pairing's id as well, where a name given since this pairing may be.
    for (const Case& test : {Case{1, nullptr, "Mine"}, Case{2, "Early", "Early"}}) {
        SCOPED_TRACE(test.failedReads);
        ASSERT_TRUE(store.InsertDeviceAliasToDatabase("S1", "Mine"));
        if (test.early != nullptr) {
            ASSERT_TRUE(store.InsertDeviceAliasToDatabase(uniqueId, test.early));
        }
        const std::vector<std::string> before = Rows();
        {
            const LockedFile locked(dataFolder / "Dravelin.db", test.failedReads);
            EXPECT_EQ(device->GetDeviceInfo(0, out), 0);
        }
        // The description arrived, named as though the user had named nothing.
        EXPECT_EQ(Member(out, "SerialNum"), "S1");
        EXPECT_EQ(Member(out, "DeviceName"), "Its own");
        EXPECT_EQ(Rows(), before);

        EXPECT_EQ(DescribedName(), test.nameAfter);
        EXPECT_THAT(Rows(), ElementsAre(std::string("S1=") + test.nameAfter));
    }
}

TEST_F(Information, AnotherProgramThatKeepsLockingTheFileNeverCostsTheUsersName)
{
    ASSERT_TRUE(CSqliteManager2::get_instance()->InsertDeviceAliasToDatabase("S1", "Mine"));
    std::atomic<bool> done{false};
    std::thread other([&] {
        CSqliteDb file((dataFolder / "Dravelin.db").c_str());
        while (!done) {
            if (sqlite3_exec(file, "begin exclusive", nullptr, nullptr, nullptr) == SQLITE_OK)
                sqlite3_exec(file, "commit", nullptr, nullptr, nullptr);
            std::this_thread::yield();
        }
    });
    for (int call = 0; call < 100; ++call) {
        ASSERT_EQ(device->GetDeviceInfo(0, out), 0);
        EXPECT_THAT(json::asString(Member(out, "DeviceName")), testing::AnyOf("Mine", "Its own"));
    }
    done = true;
    other.join();
    EXPECT_THAT(Rows(), ElementsAre("S1=Mine"));
}

TEST_F(Information, ANameGivenWhileThePhoneIsBeingDescribedIsKept)
{
    for (int round = 0; round < 40; ++round) {
        const std::string name = std::to_string(round);
        net->requests.Take();
        std::thread describing([this] { DescribedName(); });
        while (net->requests.All().empty())
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::microseconds(10 * round)); // Meets it at another point each time.
        Rename(name);
        describing.join();
        ASSERT_EQ(Name(), name);
    }
}

TEST_F(Information, TheBatteryIsScaledForTheHost)
{
    const ScopedEnv zone("TZ", "UTC0");
    net->AlwaysAnswer(R"({"level":25,"scale":50,"total-capacity":3000,"left-capacity":0,"status":2,)"
                      R"("temperature":315,"voltage":4100})");
    const std::time_t before = std::time(nullptr) - 978307200;
    EXPECT_EQ(device->GetBatteryState(out), 0);
    EXPECT_THAT(out, StartsWith(R"({"BatterySerialNumber":"","BootVoltage":0.0,"ChargeState":1,)"
                                R"("CurrentCapacity":1500.0,"CycleCount":0.0,"DesignCapacity":3000.0,"InstantAm":0.0,)"
                                R"("LifeTime":0.0,"MaxCapacity":3000.0,"Power":25.0,"RawPower":50.0,)"
                                R"("Temperature":31.50,"UpdateTime":)"));
    EXPECT_EQ(Member(out, "Voltage"), 4.1);
    EXPECT_GE(json::asDouble(Member(out, "UpdateTime")), before);
    EXPECT_LT(json::asDouble(Member(out, "UpdateTime")), before + 1800);

    const std::pair<const char*, const char*> cases[] = {
        {R"({"level":25,"scale":50,"total-capacity":3000,"left-capacity":7,"status":3})",
         R"("ChargeState":0,"CurrentCapacity":7.0,)"},
        {R"({"level":25,"total-capacity":3000,"temperature":2147483647})", R"("CurrentCapacity":0.0,)"},
        {"not JSON", "not JSON"},
    };
    for (const auto& [reply, expected] : cases) {
        net->AlwaysAnswer(reply);
        EXPECT_EQ(device->GetBatteryState(out), 0);
        EXPECT_THAT(out, HasSubstr(expected));
    }
}

} // namespace

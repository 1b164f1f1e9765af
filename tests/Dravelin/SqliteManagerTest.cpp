#include "SqliteManager.h"

#include "DravelinModule.h"
#include "TestSupport.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <thread>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

/// While it lives, the connections opened take files on which one chosen read, write or sync fails, as on a failing
/// disk. SQLite answers some of these errors by rolling back the whole transaction.
class FailingDisk {
public:
    FailingDisk() : m_base(sqlite3_vfs_find(nullptr)), m_vfs(*m_base)
    {
        s_disk = this;
        m_vfs.zName = "failing";
        m_vfs.szOsFile = static_cast<int>(sizeof(File)) + m_base->szOsFile;
        m_vfs.xOpen = Open;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;
    ~FailingDisk()
    {
        sqlite3_vfs_unregister(&m_vfs);
        s_disk = nullptr;
    }

    /// The `n`th read, write or sync from now fails; with 0 none does.
    void FailAt(int n) { m_countdown = n; }
    bool Failed() const { return m_countdown == 0; }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    static sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->Real(); }

    static bool Fails() { return s_disk->m_countdown > 0 && --s_disk->m_countdown == 0; }

    static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
    {
        sqlite3_file* real = Real(file);
        const int result = s_disk->m_base->xOpen(s_disk->m_base, name, real, flags, outFlags);
        file->pMethods = real->pMethods != nullptr ? &kMethods : nullptr;
        return result;
    }

    // Version 1: neither shared memory nor memory mapping, which the store does not use.
    static constexpr sqlite3_io_methods kMethods = {
        1,
        [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); },
        [](sqlite3_file* f, void* data, int count, sqlite3_int64 offset) {
            return Fails() ? SQLITE_IOERR_READ : Real(f)->pMethods->xRead(Real(f), data, count, offset);
        },
        [](sqlite3_file* f, const void* data, int count, sqlite3_int64 offset) {
            return Fails() ? SQLITE_IOERR_WRITE : Real(f)->pMethods->xWrite(Real(f), data, count, offset);
        },
        [](sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); },
        [](sqlite3_file* f, int flags) {
            return Fails() ? SQLITE_IOERR_FSYNC : Real(f)->pMethods->xSync(Real(f), flags);
        },
        [](sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); },
        [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); },
        [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); },
        [](sqlite3_file* f, int* held) { return Real(f)->pMethods->xCheckReservedLock(Real(f), held); },
        [](sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); },
        [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); },
        [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); },
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };

    static inline FailingDisk* s_disk = nullptr;
    sqlite3_vfs* m_base;
    sqlite3_vfs m_vfs;
    int m_countdown = 0;
};

class AliasStore : public testing::Test {
protected:
    AliasStore() { OpenIn(folder.Path()); }

    void OpenIn(const std::string& dataDirectory)
    {
        _AtlModuleAndroid.SetDataDirectory(dataDirectory);
        store.Init();
    }

    /// The first column of each row, as another program would find it in the file.
    std::vector<std::string> Select(const char* sql) const
    {
        CSqliteDb file((folder / "Dravelin.db").c_str());
        CSqliteOperator query(file);
        query.PrepareSQL(sql);
        std::vector<std::string> rows;
        while (query.Next())
            query >> rows.emplace_back();
        return rows;
    }

    std::vector<std::string> Aliases() const
    {
        return Select("select ID || '=' || Alias from DeviceAlias order by ID");
    }

    /// On the store's own connection.
    void Run(const std::string& sql)
    {
        CSqliteOperator statement(store);
        statement.PrepareSQL(sql);
        ASSERT_TRUE(statement.Execute()) << sql;
    }

    std::string AliasOf(const std::string& id)
    {
        std::string alias = "untouched";
        store.ReadDeviceAlias(id, alias);
        return alias;
    }

    TempDir folder;
    CSqliteManager2& store = *CSqliteManager2::get_instance();
};

TEST_F(AliasStore, CreatesItsTablesOnceAndKeepsTheirRows)
{
    store.InsertDeviceAliasToDatabase("A", "Mira");
    store.UnInit();
    store.Init();
    EXPECT_THAT(Select("select sql from sqlite_master"),
                ElementsAre("CREATE TABLE DeviceAlias (ID text, \t\t Alias  text)",
                            "CREATE TABLE Config (KEY text, \t\t VALUE  text)"));
    EXPECT_EQ(AliasOf("A"), "Mira");
}

TEST_F(AliasStore, KeepsOneAliasForEachIdWhateverTheTexts)
{
    const std::string id = "' or ''='";
    const std::string alias = "Zoë's \"phone\"'); drop table DeviceAlias; --";
    store.InsertDeviceAliasToDatabase("007", "kept");
    store.InsertDeviceAliasToDatabase(id, "first");
    store.InsertDeviceAliasToDatabase(id, alias);
    EXPECT_EQ(AliasOf(id), alias);
    EXPECT_EQ(AliasOf("7"), "untouched");
    EXPECT_THAT(Select("select Alias from DeviceAlias"), ElementsAre("kept", alias));

    store.DeleteDeviceAliasToDatabase(id);
    store.DeleteDeviceAliasToDatabase("%");
    EXPECT_THAT(Select("select ID from DeviceAlias"), ElementsAre("007"));
}

TEST_F(AliasStore, KeepsOneValueForEachSetting)
{
    store.SetConfig("a", "first");
    store.SetConfig("b", "other");
    store.SetConfig("a", "second");
    std::string value;
    store.GetConfig("a", value);
    store.GetConfig("missing", value);
    EXPECT_EQ(value, "second");
    EXPECT_THAT(Select("select KEY || '=' || VALUE from Config"), ElementsAre("a=second", "b=other"));
}

TEST_F(AliasStore, AReadSaysWhetherItCouldRead)
{
    ASSERT_TRUE(store.InsertDeviceAliasToDatabase("A", "Mira"));
    std::string alias = "untouched";
    {
        // Held for longer than the store waits.
        CSqliteDb other((folder / "Dravelin.db").c_str());
        AutoTransaction lock(other, true);
        EXPECT_FALSE(store.ReadDeviceAlias("A", alias));
        EXPECT_FALSE(store.ReadDeviceAlias("B", alias));
        EXPECT_EQ(alias, "untouched");
    }
    EXPECT_TRUE(store.ReadDeviceAlias("B", alias));
    EXPECT_EQ(alias, "untouched");
    EXPECT_TRUE(store.ReadDeviceAlias("A", alias));
    EXPECT_EQ(alias, "Mira");
}

TEST_F(AliasStore, AWriteSaysWhetherItWasStored)
{
    ASSERT_TRUE(store.InsertDeviceAliasToDatabase("A", "Mira"));
    Run("pragma query_only = on"); // Reads still work.
    EXPECT_FALSE(store.InsertDeviceAliasToDatabase("A", "Other"));
    EXPECT_FALSE(store.InsertDeviceAliasToDatabase("B", "New"));
    EXPECT_FALSE(store.DeleteDeviceAliasToDatabase("A"));
    EXPECT_TRUE(store.DeleteDeviceAliasToDatabase("B"));
    EXPECT_FALSE(store.MoveDeviceAlias("A", "B", "Mira"));
    Run("pragma query_only = off");
    EXPECT_THAT(Aliases(), ElementsAre("A=Mira"));
    EXPECT_TRUE(store.DeleteDeviceAliasToDatabase("A"));
    EXPECT_THAT(Aliases(), IsEmpty());
}

TEST_F(AliasStore, AMoveHappensWhollyOrNotAtAll)
{
    const auto moveRefusing = [this](const std::string& operation) {
        Run("create trigger refuse before " + operation + " on DeviceAlias begin select raise(abort, 'full'); end");
        const bool moved = store.MoveDeviceAlias("pairing", "phone", "Early");
        Run("drop trigger refuse");
        return moved;
    };
    ASSERT_TRUE(store.InsertDeviceAliasToDatabase("pairing", "Early"));
    EXPECT_FALSE(moveRefusing("insert"));
    EXPECT_FALSE(moveRefusing("delete"));
    EXPECT_THAT(Aliases(), ElementsAre("pairing=Early"));
    ASSERT_TRUE(store.InsertDeviceAliasToDatabase("phone", "Older"));
    EXPECT_FALSE(moveRefusing("update"));
    EXPECT_FALSE(moveRefusing("delete"));
    EXPECT_THAT(Aliases(), ElementsAre("pairing=Early", "phone=Older"));

    EXPECT_TRUE(store.MoveDeviceAlias("pairing", "phone", "Early"));
    EXPECT_THAT(Aliases(), ElementsAre("phone=Early"));
    EXPECT_TRUE(store.MoveDeviceAlias("pairing", "phone", "Later"));
    EXPECT_THAT(Aliases(), ElementsAre("phone=Later"));
}

TEST_F(AliasStore, AMoveThatMeetsAFailingDiskAnywhereHappensWhollyOrNotAtAll)
{
    FailingDisk disk;
    OpenIn(folder.Path());
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 200);
        ASSERT_TRUE(store.InsertDeviceAliasToDatabase("pairing", "Early"));
        ASSERT_TRUE(store.InsertDeviceAliasToDatabase("phone", "Older"));
        disk.FailAt(n);
        const bool moved = store.MoveDeviceAlias("pairing", "phone", "Early");
        const bool failed = disk.Failed();
        disk.FailAt(0);
        const std::vector<std::string> expected =
            moved ? std::vector<std::string>{"phone=Early"} : std::vector<std::string>{"pairing=Early", "phone=Older"};
        EXPECT_EQ(Aliases(), expected) << (moved ? "moved" : "not moved");
        if (!failed) {
            EXPECT_TRUE(moved);
            break;
        }
    }
}

TEST_F(AliasStore, AMoveGivesUpWhileAnotherProgramReadsTheFile)
{
    ASSERT_TRUE(store.InsertDeviceAliasToDatabase("pairing", "Early"));
    {
        CSqliteDb other((folder / "Dravelin.db").c_str());
        CSqliteOperator reading(other);
        reading.PrepareSQL("select * from DeviceAlias");
        ASSERT_TRUE(reading.Next());
        EXPECT_FALSE(store.MoveDeviceAlias("pairing", "phone", "Early"));
    }
    EXPECT_THAT(Aliases(), ElementsAre("pairing=Early"));
    EXPECT_TRUE(store.MoveDeviceAlias("pairing", "phone", "Early"));
    EXPECT_THAT(Aliases(), ElementsAre("phone=Early"));
}

TEST_F(AliasStore, ThreadsThatNameTheSamePhonesLeaveOneRowEach)
{
    std::vector<std::thread> writers(4);
    for (std::thread& writer : writers) {
        writer = std::thread([this] {
            for (const char* id : {"A", "B", "C", "D"})
                store.InsertDeviceAliasToDatabase(id, "name");
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_THAT(Select("select ID from DeviceAlias"), ElementsAre("A", "B", "C", "D"));
}

TEST_F(AliasStore, WithoutAUsableFileChangesNothing)
{
    const std::string foreign = "this is some other program's file, and no database";
    WriteFile(folder / "foreign/Dravelin.db", foreign);
    for (const char* dataDirectory : {"missing", "foreign"}) {
        OpenIn(folder / dataDirectory);
        EXPECT_FALSE(store.InsertDeviceAliasToDatabase("A", "Mira"));
        EXPECT_EQ(AliasOf("A"), "untouched");
        EXPECT_FALSE(store.DeleteDeviceAliasToDatabase("A"));
        EXPECT_FALSE(store.MoveDeviceAlias("A", "B", "Mira"));
    }
    EXPECT_FALSE(PathExists(folder / "missing"));
    EXPECT_EQ(ReadFile(folder / "foreign/Dravelin.db"), foreign);
    EXPECT_THAT(Select("select ID from DeviceAlias"), IsEmpty());
}

} // namespace

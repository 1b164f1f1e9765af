#include "SqliteOperator.h"

#include "FormatUtil.h"
#include "TestSupport.h"
#include "Variant.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <atomic>
#include <thread>

using namespace std::string_literals;
using testing::ElementsAre;

namespace {

class Sqlite : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Run("create table t (a)")); }

    bool Run(const std::string& sql)
    {
        CSqliteOperator statement(m_db);
        statement.PrepareSQL(sql);
        return statement.Execute();
    }

    std::vector<std::string> Column(const std::string& sql = "select a from t")
    {
        std::vector<std::string> values;
        CSqliteOperator query(m_db);
        for (query.PrepareSQL(sql); query.Next();)
            query >> values.emplace_back("unchanged");
        return values;
    }

    TempDir m_dir;
    std::string m_path = m_dir / "test.db";
    CSqliteDb m_db{m_path.c_str()};
};

} // namespace

TEST_F(Sqlite, StatementIsBoundAndRunAgain)
{
    CSqliteOperator insert(m_db);
    ASSERT_NE(insert.PrepareSQL("insert into t values (?), (?)"), nullptr);
    EXPECT_TRUE((insert << "'); drop table t; --"s
                        << ""s)
                    .Execute());
    EXPECT_TRUE((insert << "a\0b"s
                        << "d"s)
                    .Execute());
    EXPECT_TRUE(Run("insert into t values (null)"));

    EXPECT_THAT(Column(), ElementsAre("'); drop table t; --", "", "a\0b"s, "d", "unchanged"));
    EXPECT_TRUE(m_db.IsTableExist("t"));
    EXPECT_FALSE(m_db.IsTableExist("' or ''='"));
}

TEST_F(Sqlite, NumbersAndBlobsKeepTheirTypes)
{
    unsigned char bytes[] = {1, 0, 255};
    CSqliteOperator::tagBlob blob;
    blob.SetData(bytes, 3);
    CVariant buffer;
    CFormatUtil::string_to_bytes("x\0y"s, buffer);

    CSqliteOperator query(m_db);
    query.PrepareSQL("select ?, ?, ?, ?, ?, ?, ?, ?, typeof(?)");
    query << static_cast<unsigned char>(200) << static_cast<short>(-2) << 0x10203 << 5000000000LL << 0.5F << 0.1;
    query << blob << buffer << CSqliteOperator::tagBlob();
    ASSERT_TRUE(query.Next());

    int fromByte = 0;
    short fromShort = 0;
    unsigned char cut = 0;
    long long wide = 0;
    float single = 0;
    double real = 0;
    std::string emptyBlobType;
    query >> fromByte >> fromShort >> cut >> wide >> single >> real >> buffer >> blob >> emptyBlobType;
    EXPECT_THAT(std::tie(fromByte, fromShort, cut, wide, single, real),
                testing::FieldsAre(200, -2, 3, 5000000000, 0.5F, 0.1));
    EXPECT_EQ(buffer.ToString(), "\x01\0\xFF"s);
    EXPECT_EQ(std::string(blob.data.get(), blob.data.get() + blob.length), "x\0y"s);
    EXPECT_EQ(emptyBlobType, "blob");
}

TEST_F(Sqlite, NothingHappensWithoutAStatement)
{
    CSqliteDb unopened((m_dir / "missing/test.db").c_str());
    EXPECT_EQ(unopened.GetDBPtr(), nullptr);
    EXPECT_FALSE(unopened.IsTableExist("t"));
    EXPECT_NE(unopened.ExecuteWalCheckpoint(), SQLITE_OK);
    EXPECT_EQ(CSqliteOperator().PrepareSQL("select 1"), nullptr);

    CSqliteOperator statement(m_db);
    ASSERT_NE(statement.PrepareSQL("insert into t values (1)"), nullptr);
    EXPECT_EQ(statement.PrepareSQL("nonsense"), nullptr);
    int value = 7;
    statement << 1 >> value;
    EXPECT_EQ(value, 7);
    EXPECT_FALSE(statement.Next());
    EXPECT_FALSE(statement.Execute());
}

TEST_F(Sqlite, OpenClosesTheEarlierConnection)
{
    const std::size_t descriptors = CountDescriptors();
    ASSERT_TRUE(Run("begin exclusive"));
    m_db.Open(m_path.c_str());
    EXPECT_TRUE(Run("insert into t values (1)"));
    EXPECT_EQ(CountDescriptors(), descriptors);
}

TEST_F(Sqlite, ExecuteGivesUpOnABusyDatabaseAndCanBeRepeated)
{
    CSqliteOperator insert(m_db);
    insert.PrepareSQL("insert into t values (1)");
    CSqliteDb other(m_path.c_str());
    AutoTransaction lock(other, true);
    EXPECT_FALSE(insert.Execute());
    lock.Commit();
    EXPECT_TRUE(insert.Execute());
    EXPECT_THAT(Column(), ElementsAre("1"));
}

TEST_F(Sqlite, FetchTellsTheEndOfTheRowsFromAFailedStep)
{
    using Fetched = CSqliteOperator::Fetched;
    ASSERT_TRUE(Run("insert into t values ('x')"));
    CSqliteOperator query(m_db);
    query.PrepareSQL("select a from t");
    EXPECT_EQ(query.Fetch(), Fetched::Row);
    EXPECT_EQ(query.Fetch(), Fetched::End);
    query.Reset();
    {
        CSqliteDb other(m_path.c_str());
        AutoTransaction lock(other, true);
        EXPECT_EQ(query.Fetch(), Fetched::Failed);
        EXPECT_FALSE(query.Next());
    }
    query.Reset();
    EXPECT_TRUE(query.Next());
    EXPECT_EQ(query.PrepareSQL("nonsense"), nullptr);
    EXPECT_EQ(query.Fetch(), Fetched::Failed);
}

TEST_F(Sqlite, TransactionIsRolledBackUnlessCommitted)
{
    for (const bool commit : {false, true}) {
        AutoTransaction transaction(m_db, false);
        Run("insert into t values (" + std::to_string(commit) + ")");
        EXPECT_FALSE(AutoTransaction(m_db, false).Commit()); // A nested guard must not end the outer transaction.
        if (commit) {
            EXPECT_TRUE(transaction.Commit());
        }
    }
    EXPECT_THAT(Column(), ElementsAre("1"));
}

TEST_F(Sqlite, RefusedCommitLeavesNoTransactionOpen)
{
    ASSERT_TRUE(Run("pragma foreign_keys = on"));
    ASSERT_TRUE(Run("create table n (id integer primary key, parent references n deferrable initially deferred)"));
    {
        AutoTransaction transaction(m_db, false);
        ASSERT_TRUE(Run("insert into n values (1, 2)"));
        EXPECT_FALSE(transaction.Commit());
    }
    EXPECT_NE(sqlite3_get_autocommit(m_db), 0);
}

TEST_F(Sqlite, TransactionWaitsForABusyDatabase)
{
    std::atomic<int> refusals{0};
    const auto countRefusal = [](void* counter, int) {
        ++*static_cast<std::atomic<int>*>(counter);
        return 0;
    };
    sqlite3_busy_handler(m_db, countRefusal, &refusals);
    CSqliteDb other(m_path.c_str());
    AutoTransaction lock(other, true);

    std::thread waiter([&] { EXPECT_TRUE(AutoTransaction(m_db, true).Commit()); });
    EXPECT_TRUE(WaitUntil([&] { return refusals > 2; }));
    lock.Commit();
    waiter.join();
}

#include "SqliteManager.h"

#include "DravelinModule.h"
#include "filesystem/path_utility.h"

#include <sqlite3.h>

#include <iterator>

namespace {

// How long one step of a statement waits for a file that another program keeps busy; a change is stepped twice. Its
// callers hold a device's lock, and one call runs a few statements, so this stays short: a moment's lock is waited out,
// a long one makes the call fail.
constexpr int kBusyWaitMs = 50;

constexpr const char* CREATE_TABLE_DEVICEALIAS = "create table DeviceAlias (ID text, \t\t Alias  text);";
constexpr const char* CREATE_TABLE_CONFIG = "create table Config (KEY text, \t\t VALUE  text);";

constexpr const char* s_szTableName[] = {"DeviceAlias", "Config"};
constexpr const char* szCreateTableSQL[] = {CREATE_TABLE_DEVICEALIAS, CREATE_TABLE_CONFIG};

/// The statements on a table of keys and values.
struct Statements {
    const char* find;
    const char* read;
    const char* update;
    const char* insert;
};

constexpr Statements kAliases = {
    "select * from DeviceAlias where ID = ?1",
    "select Alias from DeviceAlias where ID=?1",
    "update DeviceAlias set Alias=?1 where ID=?2",
    "insert into DeviceAlias values(?1,?2)",
};

constexpr Statements kSettings = {
    "select * from Config where KEY = ?1",
    "select VALUE from Config where KEY = ?1",
    "update Config set VALUE=?1 where KEY=?2",
    "insert into Config values(?1,?2)",
};

template <class... Texts>
CSqliteOperator Prepare(CSqliteDb& db, const char* sql, const Texts&... parameters)
{
    CSqliteOperator statement(db);
    statement.PrepareSQL(sql);
    ((statement << parameters), ...);
    return statement;
}

/// Rolled back at the end of the scope unless committed. Unlike AutoTransaction it gives up on a busy file as a single
/// statement does, since its caller holds a device's lock and another program may keep the file open for long.
class Transaction {
public:
    explicit Transaction(CSqliteDb& db) : m_db(db), m_begun(Prepare(db, "begin transaction").Execute()) {}
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction()
    {
        if (IsOpen())
            Prepare(m_db, "rollback transaction").Execute();
    }

    /// False once SQLite has rolled it back by itself, as it may after an I/O error or on a full disk: a statement run
    /// then would be stored on its own.
    bool IsOpen() const { return m_begun && sqlite3_get_autocommit(m_db.GetDBPtr()) == 0; }

    /// True if the changes are stored. A commit that the file refuses leaves the transaction to be rolled back.
    bool Commit()
    {
        if (!IsOpen() || !Prepare(m_db, "commit transaction").Execute())
            return false;
        m_begun = false;
        return true;
    }

private:
    CSqliteDb& m_db;
    bool m_begun;
};

/// Runs a statement that changes the file; within a transaction, only while it is still open.
bool Change(CSqliteOperator statement, const Transaction* within)
{
    return (within == nullptr || within->IsOpen()) && statement.Execute();
}

using Fetched = CSqliteOperator::Fetched;

/// Whether `key` has a row, has none, or could not be looked up.
Fetched Find(CSqliteDb& db, const Statements& table, const std::string& key)
{
    return Prepare(db, table.find, key).Fetch();
}

/// False when the read failed; `value` is then as it was, as it is when there is no row.
bool ReadValue(CSqliteDb& db, const Statements& table, const std::string& key, std::string& value)
{
    CSqliteOperator row = Prepare(db, table.read, key);
    const Fetched step = row.Fetch();
    if (step == Fetched::Row)
        row >> value;
    return step != Fetched::Failed;
}

bool WriteValue(CSqliteDb& db, const Statements& table, const std::string& key, const std::string& value,
                const Transaction* within = nullptr)
{
    const Fetched row = Find(db, table, key);
    if (row == Fetched::Row)
        return Change(Prepare(db, table.update, value, key), within);
    return row == Fetched::End && Change(Prepare(db, table.insert, key, value), within);
}

bool RemoveAlias(CSqliteDb& db, const std::string& id, const Transaction* within = nullptr)
{
    const Fetched row = Find(db, kAliases, id);
    if (row == Fetched::Row)
        return Change(Prepare(db, "delete from DeviceAlias where ID=?1", id), within);
    return row == Fetched::End;
}

} // namespace

CSqliteManager2* CSqliteManager2::get_instance()
{
    static CSqliteManager2 s_CSqliteManager;
    return &s_CSqliteManager;
}

void CSqliteManager2::Init()
{
    const std::string folder = _AtlModuleAndroid.DataDirectory();
    const std::lock_guard lock(m_mutex);
    Open(ku::filesystem::path_utility::combine(folder.c_str(), "Dravelin.db", "/").c_str());
    if (GetDBPtr() != nullptr)
        sqlite3_busy_timeout(GetDBPtr(), kBusyWaitMs);
    for (std::size_t i = 0; i < std::size(s_szTableName); ++i) {
        if (!IsTableExist(s_szTableName[i]))
            Prepare(*this, szCreateTableSQL[i]).Execute();
    }
}

bool CSqliteManager2::ReadDeviceAlias(const std::string& id, std::string& alias)
{
    const std::lock_guard lock(m_mutex);
    return ReadValue(*this, kAliases, id, alias);
}

bool CSqliteManager2::InsertDeviceAliasToDatabase(const std::string& id, const std::string& alias)
{
    const std::lock_guard lock(m_mutex);
    return WriteValue(*this, kAliases, id, alias);
}

bool CSqliteManager2::DeleteDeviceAliasToDatabase(const std::string& id)
{
    const std::lock_guard lock(m_mutex);
    return RemoveAlias(*this, id);
}

bool CSqliteManager2::MoveDeviceAlias(const std::string& formerId, const std::string& id, const std::string& alias)
{
    // Under the mutex, so that no other write on this connection joins the transaction and shares its fate.
    const std::lock_guard lock(m_mutex);
    Transaction transaction(*this);
    return transaction.IsOpen() && WriteValue(*this, kAliases, id, alias, &transaction) &&
           RemoveAlias(*this, formerId, &transaction) && transaction.Commit();
}

void CSqliteManager2::SetConfig(const std::string& key, const std::string& value)
{
    const std::lock_guard lock(m_mutex);
    WriteValue(*this, kSettings, key, value);
}

void CSqliteManager2::GetConfig(const std::string& key, std::string& value)
{
    const std::lock_guard lock(m_mutex);
    ReadValue(*this, kSettings, key, value);
}

std::string wrapQuote(const std::string& text)
{
    return '"' + text + '"';
}

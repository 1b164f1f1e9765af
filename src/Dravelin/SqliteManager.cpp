#include "SqliteManager.h"

#include "DravelinModule.h"
#include "filesystem/path_utility.h"

#include <iterator>

namespace {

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

enum class Lookup {
    Found,
    Missing,
    Failed
};

Lookup Find(CSqliteDb& db, const Statements& table, const std::string& key)
{
    // Execute is done only once there is no row to give, so a lookup that fails is not taken for one that finds none.
    if (Prepare(db, table.find, key).Execute())
        return Lookup::Missing;
    return Prepare(db, table.find, key).Next() ? Lookup::Found : Lookup::Failed;
}

void ReadValue(CSqliteDb& db, const Statements& table, const std::string& key, std::string& value)
{
    CSqliteOperator row = Prepare(db, table.read, key);
    if (row.Next())
        row >> value;
}

bool WriteValue(CSqliteDb& db, const Statements& table, const std::string& key, const std::string& value)
{
    const Lookup row = Find(db, table, key);
    if (row == Lookup::Found)
        return Prepare(db, table.update, value, key).Execute();
    return row == Lookup::Missing && Prepare(db, table.insert, key, value).Execute();
}

bool RemoveAlias(CSqliteDb& db, const std::string& id)
{
    const Lookup row = Find(db, kAliases, id);
    if (row == Lookup::Found)
        return Prepare(db, "delete from DeviceAlias where ID=?1", id).Execute();
    return row == Lookup::Missing;
}

/// Rolled back at the end of the scope unless committed. Unlike AutoTransaction it gives up on a busy file as a single
/// statement does, since its caller holds a device's lock and another program may keep the file open for long.
class Transaction {
public:
    explicit Transaction(CSqliteDb& db) : m_db(db), m_open(Prepare(db, "begin transaction").Execute()) {}
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction()
    {
        if (m_open)
            Prepare(m_db, "rollback transaction").Execute();
    }

    bool IsOpen() const { return m_open; }

    /// True if the changes are stored. A commit that the file refuses leaves the transaction to be rolled back.
    bool Commit()
    {
        if (!m_open || !Prepare(m_db, "commit transaction").Execute())
            return false;
        m_open = false;
        return true;
    }

private:
    CSqliteDb& m_db;
    bool m_open;
};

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
    for (std::size_t i = 0; i < std::size(s_szTableName); ++i) {
        if (!IsTableExist(s_szTableName[i]))
            Prepare(*this, szCreateTableSQL[i]).Execute();
    }
}

void CSqliteManager2::ReadDeviceAlias(const std::string& id, std::string& alias)
{
    const std::lock_guard lock(m_mutex);
    ReadValue(*this, kAliases, id, alias);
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
    return transaction.IsOpen() && WriteValue(*this, kAliases, id, alias) && RemoveAlias(*this, formerId) &&
           transaction.Commit();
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

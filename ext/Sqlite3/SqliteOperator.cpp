/*
 * Wraps SQLite so that a statement is used like a stream: PrepareSQL compiles it, `<<` binds
 * parameters, Next or Execute runs it and `>>` reads the row. One cursor serves both directions:
 * it numbers the parameters until a step sets it back to number the columns, so a statement that
 * has been stepped needs Reset before it is bound again. An AutoTransaction covers the statements
 * run on its own connection, as SQLite keeps transactions per connection.
 */
#include "SqliteOperator.h"

#include "FormatUtil.h"
#include "Variant.h"

#include <sqlite3.h>

namespace {

constexpr int kWaitWhileBusyMs = 1;

bool RunWhenFree(sqlite3* db, const std::string& sql)
{
    int result = SQLITE_OK;
    // Only SQLITE_BUSY leads to another try. Any other failure ends the loop with false, a null
    // connection too, for which sqlite3_exec gives SQLITE_MISUSE.
    while ((result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr)) == SQLITE_BUSY)
        sqlite3_sleep(kWaitWhileBusyMs);
    return result == SQLITE_OK;
}

CVariant ColumnBuffer(sqlite3_stmt* statement, int column)
{
    // The pointer is fetched before the length: the first call may convert the column, and the
    // second then counts the converted bytes.
    const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, column));
    CVariant buffer;
    buffer.SetBuffer(bytes, sqlite3_column_bytes(statement, column));
    return buffer;
}

CSqliteOperator::tagBlob BlobOf(const CVariant& buffer)
{
    return {buffer.Get<CVariant::Buffer>(), static_cast<int>(buffer.GetLength())};
}

} // namespace

CSqliteDb::CSqliteDb(const char* path)
{
    Open(path);
}

CSqliteDb::~CSqliteDb()
{
    Close();
}

void CSqliteDb::Open(const char* path)
{
    // Without this an earlier connection would be lost when its handle is overwritten.
    Close();
    // FULLMUTEX has SQLite serialise the calls on the connection, which sharing it between threads
    // relies on. It does not guard the cursor of a CSqliteOperator.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    m_openResult = sqlite3_open_v2(path, &m_connection, flags, nullptr);
    if (m_openResult != SQLITE_OK)
        Close(); // SQLite hands out a connection even then.
}

void CSqliteDb::Close()
{
    // This form copes with statements that are still alive: the last of them takes the connection with it.
    sqlite3_close_v2(m_connection);
    // SQLite ignores a null handle, so Close may run again, as it does when the destructor follows
    // a failed Open.
    m_connection = nullptr;
}

bool CSqliteDb::IsTableExist(const std::string& name)
{
    CSqliteOperator query(*this);
    query.PrepareSQL("select tbl_name from sqlite_master where tbl_name = ? ");
    // Bound rather than pasted into the SQL, so a quote in the name needs no escaping.
    query << name;
    return query.Next();
}

int CSqliteDb::ExecuteWalCheckpoint()
{
    if (m_connection == nullptr)
        return SQLITE_MISUSE;
    // The null name means every attached database. A passive checkpoint does not wait for readers
    // or writers, so it can succeed with part of the log still to be copied.
    return sqlite3_wal_checkpoint_v2(m_connection, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

void CSqliteOperator::tagBlob::SetData(unsigned char* bytes, int count)
{
    CVariant copy;
    copy.SetBuffer(bytes, count);
    *this = BlobOf(copy);
}

void CSqliteOperator::Finalizer::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}

sqlite3_stmt* CSqliteOperator::PrepareSQL(const std::string& sql)
{
    m_cursor = 0;
    // The old statement goes first, so that a failure below leaves none at all and not the earlier
    // one, ready to be run by mistake.
    m_statement.reset();
    if (m_db == nullptr || m_db->GetDBPtr() == nullptr)
        return nullptr;

    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(m_db->GetDBPtr(), sql.data(), sql.size(), &statement, nullptr);
    m_statement.reset(statement);
    return statement;
}

// SQLite counts parameters from 1 but columns from 0, hence the increment before use here and
// after use in Read. After PrepareSQL, `<< a << b` binds parameters 1 and 2; once Step has set the
// cursor to 0, `>> x >> y` reads columns 0 and 1.
template <class Binder, class... Arguments>
CSqliteOperator& CSqliteOperator::Bind(Binder binder, Arguments... arguments)
{
    if (m_statement)
        binder(m_statement.get(), ++m_cursor, arguments...);
    return *this;
}

CSqliteOperator& CSqliteOperator::BindBlob(const void* bytes, int length)
{
    // A null pointer would bind NULL rather than an empty blob.
    if (bytes == nullptr || length <= 0)
        return Bind(sqlite3_bind_zeroblob, 0);
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once. The variant's operator needs that, as
    // its local string is gone before the statement runs.
    return Bind(sqlite3_bind_blob, bytes, length, SQLITE_TRANSIENT);
}

CSqliteOperator& CSqliteOperator::operator<<(int value)
{
    return Bind(sqlite3_bind_int, value);
}

CSqliteOperator& CSqliteOperator::operator<<(unsigned char value)
{
    return Bind(sqlite3_bind_int, value);
}

CSqliteOperator& CSqliteOperator::operator<<(short value)
{
    return Bind(sqlite3_bind_int, value);
}

CSqliteOperator& CSqliteOperator::operator<<(float value)
{
    return Bind(sqlite3_bind_double, value);
}

CSqliteOperator& CSqliteOperator::operator<<(double value)
{
    return Bind(sqlite3_bind_double, value);
}

CSqliteOperator& CSqliteOperator::operator<<(long long value)
{
    return Bind(sqlite3_bind_int64, value);
}

CSqliteOperator& CSqliteOperator::operator<<(const std::string& text)
{
    return Bind(sqlite3_bind_text64, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

CSqliteOperator& CSqliteOperator::operator<<(CVariant& buffer)
{
    const std::string bytes = CFormatUtil::bytes_to_string(buffer);
    return BindBlob(bytes.data(), bytes.size());
}

CSqliteOperator& CSqliteOperator::operator<<(const tagBlob& blob)
{
    return BindBlob(blob.data.get(), blob.length);
}

// The cast cuts a number down to a narrow target: a column of 300 read into an unsigned char gives
// 300 - 256 = 44. A NULL column reads as 0 into the numeric types.
template <class Reader, class Value>
CSqliteOperator& CSqliteOperator::Read(Reader reader, Value& value)
{
    if (m_statement)
        value = static_cast<Value>(reader(m_statement.get(), m_cursor++));
    return *this;
}

CSqliteOperator& CSqliteOperator::operator>>(int& value)
{
    return Read(sqlite3_column_int, value);
}

CSqliteOperator& CSqliteOperator::operator>>(unsigned char& value)
{
    return Read(sqlite3_column_int, value);
}

CSqliteOperator& CSqliteOperator::operator>>(short& value)
{
    return Read(sqlite3_column_int, value);
}

CSqliteOperator& CSqliteOperator::operator>>(float& value)
{
    return Read(sqlite3_column_double, value);
}

CSqliteOperator& CSqliteOperator::operator>>(double& value)
{
    return Read(sqlite3_column_double, value);
}

CSqliteOperator& CSqliteOperator::operator>>(long long& value)
{
    return Read(sqlite3_column_int64, value);
}

CSqliteOperator& CSqliteOperator::operator>>(std::string& text)
{
    // For a NULL column this hands back the present text, which Read then assigns to itself. The
    // explicit length keeps any NUL inside the text.
    const auto textOrUnchanged = [&](sqlite3_stmt* statement, int column) {
        const auto* characters = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return characters != nullptr ? std::string(characters, sqlite3_column_bytes(statement, column)) : text;
    };
    return Read(textOrUnchanged, text);
}

CSqliteOperator& CSqliteOperator::operator>>(CVariant& buffer)
{
    return Read(ColumnBuffer, buffer);
}

CSqliteOperator& CSqliteOperator::operator>>(tagBlob& blob)
{
    return Read([](sqlite3_stmt* statement, int column) { return BlobOf(ColumnBuffer(statement, column)); }, blob);
}

int CSqliteOperator::Step()
{
    m_cursor = 0;
    return m_statement ? sqlite3_step(m_statement.get()) : SQLITE_ERROR;
}

// After End, SQLite starts the statement over on the next step, so a loop must stop there or it
// reads the first row again.
CSqliteOperator::Fetched CSqliteOperator::Fetch()
{
    switch (Step()) {
    case SQLITE_ROW:
        return Fetched::Row;
    case SQLITE_DONE:
        return Fetched::End;
    default:
        return Fetched::Failed;
    }
}

bool CSqliteOperator::Next()
{
    return Fetch() == Fetched::Row;
}

bool CSqliteOperator::Execute()
{
    int result = Step();
    if (result == SQLITE_BUSY)
        result = Step();
    // The result is already saved. The reset ends the statement, which gives up its locks, but
    // keeps the bound values until they are replaced.
    Reset();
    return result == SQLITE_DONE;
}

void CSqliteOperator::Reset()
{
    m_cursor = 0;
    if (m_statement)
        sqlite3_reset(m_statement.get());
}

// A BEGIN that fails counts as done, so Commit then gives false and the destructor rolls nothing
// back.
AutoTransaction::AutoTransaction(sqlite3* db, bool exclusive)
    : m_done(!RunWhenFree(db, std::string("BEGIN ") + (exclusive ? "EXCLUSIVE " : "") + " TRANSACTION;")), m_db(db)
{}

AutoTransaction::~AutoTransaction()
{
    if (!m_done)
        sqlite3_exec(m_db, "ROLLBACK TRANSACTION;", nullptr, nullptr, nullptr);
}

bool AutoTransaction::Commit()
{
    if (m_done)
        return false;
    const bool committed = RunWhenFree(m_db, "END TRANSACTION;");
    // A refused commit can leave the transaction open, and every later write on the connection would be lost in it.
    m_done = committed || sqlite3_get_autocommit(m_db) != 0;
    return committed;
}

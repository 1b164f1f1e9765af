#pragma once

#include <boost/shared_array.hpp>

#include <memory>
#include <string>

class CVariant;
struct sqlite3;
struct sqlite3_stmt;

/// Owns one connection, which several threads may use at once.
class CSqliteDb {
public:
    CSqliteDb() = default;
    explicit CSqliteDb(const char* path);
    CSqliteDb(const CSqliteDb&) = delete;
    CSqliteDb& operator=(const CSqliteDb&) = delete;
    ~CSqliteDb();

    /// Closes what is open, then opens the file, creating it if need be. After a failure the handle is null.
    void Open(const char* path);
    void Close();

    operator sqlite3*() { return m_connection; }
    sqlite3* GetDBPtr() const { return m_connection; }

    bool IsTableExist(const std::string& name);

    /// A passive checkpoint. Gives SQLite's result code.
    int ExecuteWalCheckpoint();

private:
    int m_openResult = 0;
    sqlite3* m_connection = nullptr;
};

/// One prepared statement: `<<` binds its parameters in order, `>>` reads a row's columns in order. Without a
/// statement both do nothing, and Next and Execute give false. For one thread at a time.
class CSqliteOperator {
public:
    struct tagBlob {
        /// Takes a copy of the bytes.
        void SetData(unsigned char* bytes, int count);

        boost::shared_array<unsigned char> data;
        int length = 0;
    };

    CSqliteOperator() = default;
    /// `db` must outlive every call of PrepareSQL.
    explicit CSqliteOperator(CSqliteDb& db) : m_db(&db) {}

    /// Replaces the statement. Null on failure; the operator keeps ownership.
    sqlite3_stmt* PrepareSQL(const std::string& sql);

    CSqliteOperator& operator<<(int value);
    CSqliteOperator& operator<<(unsigned char value);
    CSqliteOperator& operator<<(short value);
    CSqliteOperator& operator<<(float value);
    CSqliteOperator& operator<<(double value);
    CSqliteOperator& operator<<(long long value);
    CSqliteOperator& operator<<(const std::string& text);
    /// The variant must be a buffer.
    CSqliteOperator& operator<<(CVariant& buffer);
    CSqliteOperator& operator<<(const tagBlob& blob);

    CSqliteOperator& operator>>(int& value);
    CSqliteOperator& operator>>(unsigned char& value);
    CSqliteOperator& operator>>(short& value);
    CSqliteOperator& operator>>(float& value);
    CSqliteOperator& operator>>(double& value);
    CSqliteOperator& operator>>(long long& value);
    /// A NULL column leaves `text` as it is.
    CSqliteOperator& operator>>(std::string& text);
    CSqliteOperator& operator>>(CVariant& buffer);
    CSqliteOperator& operator>>(tagBlob& blob);

    /// What a step came to.
    enum class Fetched {
        Row,    ///< A row is ready to be read.
        End,    ///< There are no more rows; the statement has run to its end.
        Failed, ///< The step failed (a busy or unreadable file, no statement), which is no proof that rows are missing.
    };
    /// Steps once.
    Fetched Fetch();

    /// True when a row is ready. Says no both when there are no more rows and when the step failed: see Fetch.
    bool Next();

    /// Runs a statement that gives no rows and makes it ready to be bound again. Does not wait for a busy database.
    bool Execute();

    void Reset();

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const;
    };

    template <class Binder, class... Arguments>
    CSqliteOperator& Bind(Binder binder, Arguments... arguments);
    CSqliteOperator& BindBlob(const void* bytes, int length);

    template <class Reader, class Value>
    CSqliteOperator& Read(Reader reader, Value& value);

    int Step();

    int m_cursor = 0;
    std::unique_ptr<sqlite3_stmt, Finalizer> m_statement;
    CSqliteDb* m_db = nullptr;
};

/// A transaction that is rolled back at the end of the scope unless it was committed. Beginning and committing wait
/// for as long as the database is busy.
class AutoTransaction {
public:
    AutoTransaction(sqlite3* db, bool exclusive);
    AutoTransaction(const AutoTransaction&) = delete;
    AutoTransaction& operator=(const AutoTransaction&) = delete;
    ~AutoTransaction();

    /// True if this call committed the transaction.
    bool Commit();

private:
    bool m_done;
    sqlite3* m_db;
};

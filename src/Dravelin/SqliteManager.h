#pragma once

#include "SqliteOperator.h"

#include <mutex>
#include <string>

/// Dravelin.db in the data directory: the names that the user has given to phones, and a table of settings.
///
/// Any thread may call. A statement waits a moment for a file that another program keeps busy, then fails: a read a
/// twentieth of a second, a change, which is tried twice, a tenth. A write of an alias says whether it was stored; one
/// that was not, on a full disk or a busy file, leaves the database as it was. A read of an alias says whether it could
/// read. The settings report nothing: one that cannot run leaves the database and its output as they were, and so does
/// a read that finds no row.
class CSqliteManager2 : public CSqliteDb {
public:
    static CSqliteManager2* get_instance();

    /// Opens the file in the module's data directory, in place of any that is open, and creates the missing tables.
    void Init();
    /// The connection stays open until the process ends, because devices may outlive their monitor.
    void UnInit() {}

    /// Puts the alias of `id` in `alias`, or leaves `alias` as it is if there is none. False if the file could not be
    /// read, which is no proof that `id` has none: `alias` is then as it was.
    bool ReadDeviceAlias(const std::string& id, std::string& alias);
    /// Replaces the alias if `id` has one. True once it is stored.
    bool InsertDeviceAliasToDatabase(const std::string& id, const std::string& alias);
    /// True when `id` has no alias left; an id that had none needs no write, so this holds even where none can be made.
    bool DeleteDeviceAliasToDatabase(const std::string& id);
    /// Stores `alias` under `id` and removes the one under `formerId`, in one transaction: true if both happened,
    /// and otherwise neither did.
    bool MoveDeviceAlias(const std::string& formerId, const std::string& id, const std::string& alias);

    void SetConfig(const std::string& key, const std::string& value);
    void GetConfig(const std::string& key, std::string& value);

private:
    CSqliteManager2() = default;

    /// Neither table has a key, so looking and writing must be one step.
    std::mutex m_mutex;
};

/// `text` between double quotes, with nothing escaped.
std::string wrapQuote(const std::string& text);

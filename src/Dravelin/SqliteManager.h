#pragma once

#include "SqliteOperator.h"

#include <mutex>
#include <string>

/// Dravelin.db in the data directory: the names that the user has given to phones, and a table of settings.
///
/// Any thread may call. No operation reports a failure: one that cannot run leaves the database and its output as they
/// were, and so does a read that finds no row.
class CSqliteManager2 : public CSqliteDb {
public:
    static CSqliteManager2* get_instance();

    /// Opens the file in the module's data directory, in place of any that is open, and creates the missing tables.
    void Init();
    /// The connection stays open until the process ends, because devices may outlive their monitor.
    void UnInit() {}

    void ReadDeviceAlias(const std::string& id, std::string& alias);
    /// Replaces the alias if `id` has one.
    void InsertDeviceAliasToDatabase(const std::string& id, const std::string& alias);
    void DeleteDeviceAliasToDatabase(const std::string& id);

    void SetConfig(const std::string& key, const std::string& value);
    void GetConfig(const std::string& key, std::string& value);

private:
    CSqliteManager2() = default;

    /// Neither table has a key, so looking and writing must be one step.
    std::mutex m_mutex;
};

/// `text` between double quotes, with nothing escaped.
std::string wrapQuote(const std::string& text);

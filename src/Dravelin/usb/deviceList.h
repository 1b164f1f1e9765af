#pragma once

// A process-wide list of USB devices by key. It owns none of its items, and is for one thread at a time.

#include <list>
#include <map>
#include <memory>
#include <string>

struct ListResultItem_t {
    int location = 0;
    int vid = 0;
    int pid = 0;
    std::string bus;
    std::string port;
    std::string name;
    std::string vendor;
    std::string serial;
    int address = 0;
    std::string note;
};

struct _DeviceItem_t : ListResultItem_t {
    /// Takes a copy of `text`.
    void SetKey(char* text);
    /// Null until SetKey has been called.
    char* GetKey() { return m_key.get(); }

private:
    std::unique_ptr<char[]> m_key;
};

extern std::map<std::string, _DeviceItem_t*> deviceMap;

/// Gives `item` the key and stores it, unless another is stored under that key already.
void AddItemToList(char* key, _DeviceItem_t* item);
void RemoveItemFromList(_DeviceItem_t* item);
/// Null if there is none.
_DeviceItem_t* GetItemFromList(char* key);
bool IsItemAlreadyStored(char* key);

/// A new item, for the caller to delete, with all but the bus, the port and the note.
ListResultItem_t* CopyElement(ListResultItem_t* item);

/// Appends a CopyElement of each item that matches, in key order. A `pid` of 0 matches every product of the vendor, and
/// with a `vid` of 0 every item; any other `pid` needs a `vid`. Gives false.
bool CreateFilteredList(std::list<ListResultItem_t*>* out, int vid, int pid);

#include "deviceList.h"

#include <cstring>

std::map<std::string, _DeviceItem_t*> deviceMap;

namespace {

bool Matches(const ListResultItem_t& item, int vid, int pid)
{
    if (vid == 0)
        return pid == 0;
    return item.vid == vid && (pid == 0 || item.pid == pid);
}

} // namespace

void _DeviceItem_t::SetKey(char* text)
{
    // The old key goes last, since `text` may be that very key.
    const std::size_t size = std::strlen(text) + 1;
    auto key = std::make_unique<char[]>(size);
    std::memcpy(key.get(), text, size);
    m_key = std::move(key);
}

void AddItemToList(char* key, _DeviceItem_t* item)
{
    item->SetKey(key);
    deviceMap.emplace(item->GetKey(), item);
}

void RemoveItemFromList(_DeviceItem_t* item)
{
    if (item->GetKey())
        deviceMap.erase(item->GetKey());
}

_DeviceItem_t* GetItemFromList(char* key)
{
    const auto entry = deviceMap.find(key);
    return entry != deviceMap.end() ? entry->second : nullptr;
}

bool IsItemAlreadyStored(char* key)
{
    return deviceMap.count(key) != 0;
}

ListResultItem_t* CopyElement(ListResultItem_t* item)
{
    return new ListResultItem_t{item->location, item->vid,    item->pid,     "", "", item->name,
                                item->vendor,   item->serial, item->address, ""};
}

bool CreateFilteredList(std::list<ListResultItem_t*>* out, int vid, int pid)
{
    for (const auto& [key, item] : deviceMap) {
        if (Matches(*item, vid, pid))
            out->push_back(CopyElement(item));
    }
    return false;
}

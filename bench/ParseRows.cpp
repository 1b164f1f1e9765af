// Reading a backup's messages and contacts.

#include "Desktop.h"
#include "PhoneFiles.h"
#include "Rows.h"
#include "Samples.h"

#include <malloc.h>
#include <unistd.h>

namespace {

constexpr char kFloor[] = "jsoncpp parsing and writing it";

Json::Value Filled(Json::Value item, const Json::Value& defaults)
{
    for (const std::string& key : defaults.getMemberNames()) {
        if (!item.isMember(key))
            item[key] = defaults[key];
    }
    return item;
}

Json::Value ParsedMessage(int index)
{
    Json::Value message = SampleMessage(index);
    message["Operator"] = OperationType_Restore;
    return message;
}

Json::Value ParsedContact(int index)
{
    static const Json::Value kContact = phone::Parse(R"({"Address":[],"Company":"","Department":"","Email":[],
        "Event":[],"Group":[],"IM":[],"Job":"","MiddleName":"","NickerName":"","Note":"","Operator":1,"Photo":"",
        "Website":[]})");
    static const Json::Value kAddress = phone::Parse(R"({"Country":"","CountryCode":"","State":""})");

    Json::Value contact = Filled(SampleContact(index), kContact);
    for (const char* parts : {"Address", "Email", "Phone"}) {
        for (Json::Value& part : contact[parts])
            part["Operator"] = OperationType_None;
    }
    for (Json::Value& address : contact["Address"])
        address = Filled(address, kAddress);
    for (Json::Value& group : contact["Group"])
        group = group.asString();
    return contact;
}

struct ListKind {
    const char* command;
    const char* items;
    Json::Value (*stored)(int);
    Json::Value (*parsed)(int);
};

constexpr ListKind kMessages{"ParseSMSBackupInfo", "messages", SampleMessage, ParsedMessage};
constexpr ListKind kContacts{"ParseContactBackupInfo", "contacts", SampleContact, ParsedContact};

class ListFile {
public:
    ListFile(const ListKind& kind, int count)
        : m_kind(kind), m_count(count), m_path("lists/" + std::to_string(count) + kind.items)
    {
        InOwnProcess([&] {
            phone::Save(m_path, SampleList(count, kind.stored) + '\n');
            phone::Save(m_path + ".parsed", SampleList(count, kind.parsed));
            sync();
            return Cost{};
        });
    }

    std::string Name() const { return std::string("`") + m_kind.command + "`, " + Count(m_count) + ' ' + m_kind.items; }

    Cost Parse(const Desktop& desktop) const
    {
        const std::string request = std::string(R"({"Msg":")") + m_kind.command + R"(","Path":")" + m_path + "\"}";
        std::string result;
        const Cost cost = TimeAndMemory([&] { result = desktop.Invoke(request); });
        Require(result == phone::Load(m_path + ".parsed"), "every item from " + request);
        return cost;
    }

    Cost ParseWithJsoncpp() const
    {
        std::string result;
        const Cost cost = TimeAndMemory([&] {
            const Json::Value list = phone::Parse(phone::Load(m_path));
            result = phone::Print(list);
        });
        Require(result + '\n' == phone::Load(m_path), "jsoncpp to write what it read");
        return cost;
    }

private:
    const ListKind& m_kind;
    int m_count;
    std::string m_path;
};

/// Where fresh pages are dear, as on a virtual machine, jsoncpp's need for more of them would hide our computing.
void KeepFreedMemory()
{
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, -1);
}

void ListRows(const ListKind& kind, int count, const Plan& plan, const Table& table)
{
    const ListFile file(kind, count);
    const ListFile large(kind, 10 * count);
    const Trial floor = [&] { return file.ParseWithJsoncpp(); };
    const Comparison memory{InOwnProcess([&] { return file.Parse(Desktop()); }), InOwnProcess(floor)};

    // Apart too, so that the next measurement of memory inherits no heap that is already grown.
    InOwnProcess([&] {
        KeepFreedMemory();
        const Desktop desktop;
        const Trial work = [&] { return file.Parse(desktop); };
        const Trial tenfold = [&] { return large.Parse(desktop); };
        table.Time(file.Name(), kFloor, InTurn(plan.longRounds, work, floor), 1.5);
        table.Memory("its peak memory", kFloor, memory, 1.5);
        table.Growth(large.Name(), 10 * count, InTurn(plan.growthRounds, tenfold, work));
        return Cost{};
    });
}

} // namespace

void ParseRows(const Plan& plan, const Table& table)
{
    ListRows(kMessages, plan.parsedMessages, plan, table);
    ListRows(kContacts, plan.parsedContacts, plan, table);
}

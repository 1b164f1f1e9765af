// Listing a phone's messages.

#include "Desktop.h"
#include "PhoneFiles.h"
#include "Rows.h"
#include "Samples.h"

namespace {

/// Makes no copy, as the floor makes none.
struct ListTaker final : IGetInfoListCallback {
    void OnGetInfoList(std::string& json, std::string&) override { list = std::move(json); }

    std::string list;
};

class Inbox {
public:
    Inbox(const Desktop& desktop, int messages)
        : m_list(SampleList(messages, SampleMessage)), m_phone("phone-" + std::to_string(messages)),
          m_device(desktop.PairAndConnect(m_phone))
    {
        phone::Save(m_phone.Storage().Local("/data/messages.json"), m_list);
        m_replay = desktop.service->Record([&] { Get(); });
    }

    Cost Get() const
    {
        const auto sink = boost::make_shared<ListTaker>();
        std::string userText;
        XErrorcode result = XErrorcode_Failure;
        const Cost cost = Time([&] { result = m_device->GetSMS(sink, {}, userText); });
        RequireSuccess(result, "GetSMS to succeed");
        Require(sink->list == m_list, "GetSMS to deliver the phone's messages");
        return cost;
    }

    Cost Replay() const
    {
        std::string reply;
        const Cost cost = Time([&] { m_replay(reply); });
        Require(reply == m_list, "the phone's messages in the reply");
        return cost;
    }

private:
    std::string m_list;
    StandinPhone m_phone;
    Device m_device;
    Recorder::Replay m_replay;
};

} // namespace

void MessageRows(const Plan& plan, const Table& table)
{
    const auto name = [](int messages) { return "`GetSMS`, " + Count(messages) + " messages"; };
    const Desktop desktop;
    const Inbox inbox(desktop, plan.listedMessages);
    const Trial get = [&] { return inbox.Get(); };
    const Trial replay = [&] { return inbox.Replay(); };
    table.Time(name(plan.listedMessages), "its request, straight to the host", InTurn(plan.shortRounds, get, replay),
               1.05);

    const int tenfold = 10 * plan.listedMessages;
    const Inbox large(desktop, tenfold);
    const Trial getLarge = [&] { return large.Get(); };
    table.Growth(name(tenfold), tenfold, InTurn(plan.shortRounds, getLarge, get));
}

/*
 * Builds a FakeNet whose answers come from a list of replies, and runs a device's Restore against
 * it. Each request is checked first, then matched with a reply, then recorded together with its
 * answer.
 */
#include "ScriptedPhone.h"

#include "Fence.h"
#include "StrictJson.h"
#include "device/KorvexAndroidDevice.h"

#include <algorithm>

namespace {

// Not one of the errors after which the device connects anew.
constexpr int kTimedOut = 28;

} // namespace

boost::shared_ptr<FakeNet> MakePhone(std::vector<Section> replies, std::shared_ptr<Recorded<Exchange>> exchanges)
{
    auto phone = boost::make_shared<FakeNet>();
    // The function owns the replies and the count of downloads, and changes both from call to
    // call, hence `mutable`.
    phone->answer = [replies = std::move(replies), exchanges = std::move(exchanges),
                     downloads = 0](const Request& request) mutable {
        Fence::RequireInside(request.localPath);
        if (!request.data.empty())
            RequireJsonLine(request.data);

        const std::string name = std::to_string(request.type);
        const auto next = std::find_if(replies.begin(), replies.end(), [&](auto& reply) { return reply.name == name; });
        Answer answer;
        if (next == replies.end()) {
            answer.text = request.kind == Request::Download ? "download " + std::to_string(++downloads) : "";
        } else {
            answer.text = std::move(next->text);
            answer.error = answer.text == "timeout" ? kTimedOut : 0;
            // Used up, so that the next request of this type finds the next reply of that name.
            // The text was moved out beforehand, as erasing ends the element.
            replies.erase(next);
        }
        if (exchanges)
            exchanges->Add({request, answer.text, answer.error != 0});
        return answer;
    };
    return phone;
}

XErrorcode Restore(std::string folder, const boost::shared_ptr<FakeNet>& phone)
{
    std::string everything;
    return MakeDevice(phone, "127.0.0.1")->Restore(folder, everything, nullptr, nullptr);
}

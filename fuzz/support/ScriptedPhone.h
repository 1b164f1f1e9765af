#pragma once

#include "FakeHost.h"
#include "Fuzzer.h"

#include <memory>

/// One request to the phone and what the phone answered.
struct Exchange {
    Request request;
    std::string reply; ///< Of a download, the body that its file was given.
    bool failed;       ///< The transport failed instead, and `reply` is no reply.
};

/// A phone that answers each request with the next of `replies` that is named after its command's number, and with
/// nothing once those are used up. The reply "timeout" is a failure of the transport instead. A download gives a text
/// that no other does, unless there is a reply for it. Each exchange is added to `exchanges`, if given.
///
/// It is a finding if a request's argument is not JSON, or a transfer's file is outside the Fence.
boost::shared_ptr<FakeNet> MakePhone(std::vector<Section> replies,
                                     std::shared_ptr<Recorded<Exchange>> exchanges = nullptr);

/// Restores `folder` through `phone`.
XErrorcode Restore(std::string folder, const boost::shared_ptr<FakeNet>& phone);

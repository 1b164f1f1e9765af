#pragma once

#include <korvex/HostServices.h>

#include <boost/shared_ptr.hpp>

#include <string>

struct CopyFileParam;

/// What the reports of one transfer say.
struct InterCallbackParam {
    InterCallbackParam() = default;
    explicit InterCallbackParam(const CopyFileParam& job);

    boost::shared_ptr<IProgressCallback> Callback;
    const char* Argument = nullptr;
    std::string Text; ///< Never reported.
    int Total = 1;
    int Current = 1;
    float BytesTotal = 1.0F;
    float BytesBefore = 0.0F;
};

/// Turns each notice of the host's HTTP service into one report. `param` is an InterCallbackParam.
void InterFileTransferCallback(NetCore_State state, unsigned long total, unsigned long done, unsigned long chunk,
                               void* param);

#pragma once

#include <korvex/Errorcode.h>

#include <cxxabi.h>

/// Runs `body` and gives its result, or `fallback` if it throws. Stands wherever an exception would otherwise leave
/// a host-facing operation or one of our threads.
template <class Result, class Body>
Result GuardedOr(Result fallback, Body&& body)
{
    try {
        return body();
    } catch (const abi::__forced_unwind&) {
        throw; // The host is cancelling its own thread; swallowing this would abort the process.
    } catch (...) {
        return fallback;
    }
}

/// For an operation with a result code.
template <class Body>
XErrorcode Guarded(Body&& body)
{
    return GuardedOr(XErrorcode_Failure, body);
}

/// For work without a result. False if it threw.
template <class Body>
bool RunGuarded(Body&& body)
{
    return GuardedOr(false, [&] {
        body();
        return true;
    });
}

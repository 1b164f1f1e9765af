#pragma once

#include <korvex/Errorcode.h>

#include <cstddef>

/// The results of a job that goes on past a step that fails, so that a later success cannot hide the failure.
class StepResults {
public:
    /// True if the step succeeded.
    bool Add(XErrorcode result)
    {
        if (m_firstFailure == XErrorcode_Success)
            m_firstFailure = result;
        m_last = result;
        m_failures += result != XErrorcode_Success ? 1 : 0;
        return result == XErrorcode_Success;
    }

    /// How many steps have failed, so that a part of the job can tell whether it went wholly well.
    std::size_t Failures() const { return m_failures; }

    /// Both are 0 only if no step failed.
    XErrorcode FirstFailure() const { return m_firstFailure; }
    XErrorcode LastOrFirstFailure() const { return m_last != XErrorcode_Success ? m_last : m_firstFailure; }

private:
    XErrorcode m_firstFailure = XErrorcode_Success;
    XErrorcode m_last = XErrorcode_Success;
    std::size_t m_failures = 0;
};

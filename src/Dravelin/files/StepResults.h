#pragma once

#include <korvex/Errorcode.h>

/// The results of a job that goes on past a step that fails, so that a later success cannot hide the failure.
class StepResults {
public:
    /// True if the step succeeded.
    bool Add(XErrorcode result)
    {
        if (m_firstFailure == XErrorcode_Success)
            m_firstFailure = result;
        m_last = result;
        return result == XErrorcode_Success;
    }

    /// Both are 0 only if no step failed.
    XErrorcode FirstFailure() const { return m_firstFailure; }
    XErrorcode LastOrFirstFailure() const { return m_last != XErrorcode_Success ? m_last : m_firstFailure; }

private:
    XErrorcode m_firstFailure = XErrorcode_Success;
    XErrorcode m_last = XErrorcode_Success;
};

// The factory through which a host obtains and releases the monitor.

#include "KorvexDravelin.h"

IKorvexMonitorAddin* IKorvexMonitorAddin::CreateInstance(InstanceType type)
{
    return type == InstanceType_Android ? new CKorvexDravelin : nullptr;
}

void IKorvexMonitorAddin::DestroyInstance(IKorvexMonitorAddin* addin)
{
    // The interface has no virtual destructor, and CreateInstance makes nothing else.
    delete static_cast<CKorvexDravelin*>(addin);
}

#pragma once

// All that a host needs. Start with IKorvexMonitorAddin.

#include <korvex/Device.h>
#include <korvex/Errorcode.h>
#include <korvex/FileSystem.h>
#include <korvex/HostServices.h>
#include <korvex/Monitor.h>
#include <korvex/Types.h>

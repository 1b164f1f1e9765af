#pragma once

#include <korvex/Export.h>

#include <string>
#include <unordered_set>

/// The names of the optional protocols that one side speaks.
using FeatureSet = std::unordered_set<std::string>;

KORVEX_EXPORT extern const char* const kFeatureShell2;
KORVEX_EXPORT extern const char* const kFeatureCmd;

/// Our own side's.
const FeatureSet& supported_features();

/// From and to the comma-separated form.
FeatureSet StringToFeatureSet(const std::string& s);
std::string FeatureSetToString(const FeatureSet& set);

/// Whether both the device and we have `feature`.
bool CanUseFeature(const FeatureSet& device_set, const std::string& feature);

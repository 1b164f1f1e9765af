#include "protocol/feature_set.h"

#include "base/string_utils.h"

const char* const kFeatureShell2 = "shell_v2";
const char* const kFeatureCmd = "cmd";

namespace {

constexpr char kFeatureStringDelimiter = ',';

} // namespace

const FeatureSet& supported_features()
{
    // Never freed: a command may still be running on another thread when the process exits.
    static const auto* const features = new FeatureSet{kFeatureShell2, kFeatureCmd};
    return *features;
}

FeatureSet StringToFeatureSet(const std::string& s)
{
    if (s.empty())
        return {};
    const std::vector<std::string> names = bridge::base::Split(s, {kFeatureStringDelimiter});
    return {names.begin(), names.end()};
}

std::string FeatureSetToString(const FeatureSet& set)
{
    return bridge::base::Join(set, kFeatureStringDelimiter);
}

bool CanUseFeature(const FeatureSet& device_set, const std::string& feature)
{
    return device_set.count(feature) != 0 && supported_features().count(feature) != 0;
}

#pragma once

#include "PhoneStorage.h"

#include <string>

namespace phone {

/// Adds a little of everything, all made up. It has text in several scripts, and two photos of one name in one album.
void FillWithSamples(Storage& storage);

/// The content of a package file that the phone can install.
std::string SamplePackage(const std::string& package, const std::string& name, int appType = kUserApp);

} // namespace phone

#pragma once

#include "PhoneStorage.h"

#include <cstddef>
#include <string>
#include <vector>

namespace phone {

struct Comparison {
    std::string what; ///< "contacts", "photos", …
    std::size_t first;
    std::size_t second;
    bool same;
};

/// Counts and compares each kind of thing that a backup covers, in whatever order it is kept: personal data field by
/// field, apart from the ids; media and the user's applications byte by byte, whatever their names and albums.
std::vector<Comparison> Compare(const Storage& first, const Storage& second);

} // namespace phone

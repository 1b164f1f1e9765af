#pragma once

#include <string>
#include <vector>

/// Each fuzzer defines this. It is called once for each input.
void Fuzz(const std::string& input);

/// Ends the process with a finding unless `holds`. `detail` is shown with the `promise` that was broken.
void Require(bool holds, const char* promise, const std::string& detail = "");

/// Several texts in one input: each begins with a line "@name" and ends before the next such line.
struct Section {
    std::string name;
    std::string text;
};
std::vector<Section> SectionsOf(const std::string& input);

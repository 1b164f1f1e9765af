#include "Fuzzer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <sanitizer/asan_interface.h>

// Freed memory need not be held back for much longer than one input takes, and fresh pages are slow.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16:allocator_release_to_os_interval_ms=-1";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Several variables change what a command line does, and a finding has to repeat on any machine.
    const std::string scratch = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    clearenv();
    setenv("TMPDIR", scratch.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz(std::string(data, data + size));
    return 0;
}

void Require(bool holds, const char* promise, const std::string& detail)
{
    if (holds)
        return;
    // Not to standard error, which is closed while fuzzing because the libraries print so much.
    __sanitizer_report_error_summary((std::string("BROKEN: ") + promise + "\n" + detail).c_str());
    std::abort();
}

std::vector<Section> SectionsOf(const std::string& input)
{
    const std::string mark = "\n@";
    const std::string lines = '\n' + input;
    std::vector<Section> sections;
    for (std::size_t start = lines.find(mark); start != std::string::npos;) {
        start += mark.size();
        const std::size_t end = lines.find(mark, start);
        const std::string section = lines.substr(start, end - start);
        const std::string name = section.substr(0, section.find('\n'));
        sections.push_back({name, section.substr(std::min(name.size() + 1, section.size()))});
        start = end;
    }
    return sections;
}

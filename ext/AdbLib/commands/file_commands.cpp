#include "commands/file_commands.h"

#include "base/adb_utils.h"
#include "commands/help.h"
#include "commands/product_path.h"
#include "commands/status.h"
#include "sync/file_sync_client.h"

#include <algorithm>

namespace {

struct Partition {
    const char* name;
    bool optional; ///< Not every product has it.
};

// In the order in which they are sent.
constexpr Partition kPartitions[] = {{"system", false}, {"vendor", true}, {"oem", true}, {"data", false}};

bool is_partition(const std::string& name)
{
    return std::any_of(std::begin(kPartitions), std::end(kPartitions),
                       [&](const Partition& partition) { return name == partition.name; });
}

bool sync_partition(const Partition& partition, bool list_only, const char* serial)
{
    const std::string folder = product_file(partition.name);
    if (folder.empty())
        return false;
    if (partition.optional && !directory_exists(folder))
        return true;
    return do_sync_sync(folder, std::string("/") + partition.name, list_only, serial);
}

} // namespace

int list_folder(const Words& words, const char* serial)
{
    return status_of(do_sync_ls(words[1].c_str(), serial));
}

int push_files(const Words& words, const char* serial)
{
    const Words arguments = words_after(words, 1);
    std::vector<const char*> sources;
    const char* destination = nullptr;
    bool copy_attrs = false;
    if (!parse_push_pull_args(arguments, &sources, &destination, &copy_attrs))
        return kStatusFailure;
    return destination ? status_of(do_sync_push(sources, destination, serial)) : usage();
}

int pull_files(const Words& words, const char* serial)
{
    const Words arguments = words_after(words, 1);
    std::vector<const char*> sources;
    const char* destination = ".";
    bool copy_attrs = false;
    if (!parse_push_pull_args(arguments, &sources, &destination, &copy_attrs))
        return kStatusFailure;
    return sources.empty() ? usage() : status_of(do_sync_pull(sources, destination, copy_attrs, serial, nullptr));
}

int sync_partitions(const Words& words, const char* serial)
{
    const bool list_only = words.size() > 1 && words[1] == "-l";
    const Words names = words_after(words, list_only ? 2 : 1);
    const std::string chosen = names.size() == 1 ? names[0] : "";
    if (names.size() > 1 || (!chosen.empty() && !is_partition(chosen)))
        return usage();

    for (const Partition& partition : kPartitions) {
        if ((chosen.empty() || chosen == partition.name) && !sync_partition(partition, list_only, serial))
            return kStatusFailure;
    }
    return kStatusSuccess;
}

bool parse_push_pull_args(const Words& arguments, std::vector<const char*>* sources, const char** destination,
                          bool* copy_attrs)
{
    sources->clear();
    *copy_attrs = false;

    bool options_ended = false;
    for (const std::string& word : arguments) {
        if (options_ended || word[0] != '-') {
            sources->push_back(word.c_str());
        } else if (word == "--") {
            options_ended = true;
        } else if (word == "-a") {
            *copy_attrs = true;
        } else if (word != "-p") {
            complain("adb: unrecognized option '%s'\n", word.c_str());
            return false;
        }
    }

    if (sources->size() > 1) {
        *destination = sources->back();
        sources->pop_back();
    }
    return true;
}

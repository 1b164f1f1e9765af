#pragma once

// "ls", "push", "pull" and "sync".

#include "commands/words.h"

#include <vector>

int list_folder(const Words& words, const char* serial);
int push_files(const Words& words, const char* serial);
int pull_files(const Words& words, const char* serial);
int sync_partitions(const Words& words, const char* serial);

/// Sorts out the words after the command's name; the results point into `arguments`. With fewer than two paths
/// `*destination` keeps its value. False, after a message, for an unknown option.
bool parse_push_pull_args(const Words& arguments, std::vector<const char*>* sources, const char** destination,
                          bool* copy_attrs);

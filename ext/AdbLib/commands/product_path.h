#pragma once

// The folder of a locally built system image, from which "sync" takes its files.

#include <string>

/// Stays from one command line to the next, but per thread, so that concurrent lines do not swap it.
extern thread_local std::string gProductOutPath;

/// The folder for a path, or for the name of a product below ANDROID_BUILD_TOP. Empty if there is none.
std::string find_product_out_path(const std::string& hint);

/// A partition's folder. Empty, after a message, if no product is known.
std::string product_file(const char* partition);

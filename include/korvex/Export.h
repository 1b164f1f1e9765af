#pragma once

/// Marks what a library offers to the host or to the other library. Everything else is hidden.
#define KORVEX_EXPORT __attribute__((visibility("default")))

#pragma once

#include <clocale>

/// For the system library's functions that would otherwise follow the locale that the host has set.
inline locale_t CLocale()
{
    // For "C", glibc hands out a static object: this cannot fail, and there is nothing to free.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

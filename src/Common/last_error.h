#pragma once

#include "tstring.h"

namespace ku {

/// A null, empty or over-long argument.
constexpr unsigned int kErrorWrongParameter = 20100001;

/// The last error is the thread's errno, so read it before the next system call.
void set_last_error(unsigned int code);
unsigned int get_last_error();

/// The English text of one of the utility library's codes; empty for any other.
tstring get_error_desc(unsigned int code);
tstring get_error_desc();

} // namespace ku

#pragma once

// The phone's status words in the shapes in which they arrive, for the tests of every operation that reads one.

#include <korvex/Errorcode.h>

#include <utility>

/// Each word of refusal alone and with white space and line feeds around it, and the result that it stands for.
constexpr std::pair<const char*, XErrorcode> kRefusals[] = {
    {"401", 3003}, {"401\n", 3003},       {"401\r\n", 3003},   {" 401 ", 3003},         {"400", -1},
    {"400\n", -1}, {"\t400\r\n\r\n", -1}, {"BAD REQUEST", -1}, {"BAD REQUEST\r\n", -1}, {"  BAD REQUEST\n", -1},
};

/// The word that confirms a change, likewise.
constexpr const char* kConfirmations[] = {"1", "1\n", "1\r\n", " 1 ", "\n1\n"};

/// Replies that hold a status word but are none.
constexpr const char* kNoWords[] = {"4010",        "1401", "40 1", "401\n401", "BAD  REQUEST",
                                    "bad request", "11",   "[]\n", ""};

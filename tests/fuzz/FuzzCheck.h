#pragma once
// The checks a fuzz target makes on what a parser returned. A check that fails prints what did not
// hold and aborts, so that libFuzzer keeps the input as a crash and the replay program fails its test.

#include <cstdio>
#include <cstdlib>

namespace fuzzsupport
{
inline void fuzzCheck(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}
} // namespace fuzzsupport

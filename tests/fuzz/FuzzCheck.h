#pragma once
// What a fuzz target checks beyond "no crash": a broken promise prints what broke and aborts, so
// libFuzzer keeps the input that broke it.
#include <cstdio>
#include <cstdlib>
#include <string>

#define FUZZ_CHECK(cond, what)                                                                   \
    do {                                                                                         \
        if (!(cond)) {                                                                           \
            std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n  %s\n", __FILE__, __LINE__, #cond, \
                         std::string(what).c_str());                                             \
            std::abort();                                                                        \
        }                                                                                        \
    } while (0)

namespace fuzz {

// A fresh folder of its own under the temporary directory, made once per process.
std::string ScratchFolder(const char* name);
// Removes everything inside folder, keeping the folder.
void Empty(const std::string& folder);

}  // namespace fuzz

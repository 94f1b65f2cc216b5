// Sets or clears one environment variable for a test, the same way on every platform
// (Windows has no setenv/unsetenv; an empty value there removes the variable).
#pragma once
#include <cstdlib>

inline void SetEnvironment(const char* name, const char* value /* null: remove */) {
#ifdef _WIN32
    _putenv_s(name, value ? value : "");
#else
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

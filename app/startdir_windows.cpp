#include <windows.h>

#include <string>

#include "startdir.h"

bool startdir() {
    // GetModuleFileNameW cuts a name that does not fit and says so only by filling
    // the whole buffer, and a program's path may be far longer than MAX_PATH; so
    // grow the buffer until the name fits with room to spare.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return false;
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return false;
    // Keep the separator: "C:" alone would name the drive's current folder, "C:\"
    // its root.
    path.resize(slash + 1);
    return SetCurrentDirectoryW(path.c_str()) != 0;
}

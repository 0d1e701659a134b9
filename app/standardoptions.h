// What every program of the project answers to --help and --version, on standard output and without opening a
// window, as GNU programs do. Standard C++ only, so that it can be asked before any window system is started.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace standardoptions {

// The lines after a program's name and version.
inline const char* const kCopyright = "Copyright (C) 2026 The Quavrel Thumbnailer developers.\n"
                                      "License MIT: <https://opensource.org/licenses/MIT>.\n"
                                      "This is free software: you are free to change and redistribute it.\n"
                                      "There is NO WARRANTY, to the extent permitted by law.\n";

// "quavrel-help (Quavrel Thumbnailer) 1.0" and the copyright lines.
inline std::string VersionText(std::string_view program, std::string_view version) {
    return std::string(program) + " (Quavrel Thumbnailer) " + std::string(version) + "\n" + kCopyright;
}

// Writes the text to standard output and ends as GNU programs end: a failed write is "write error" and status 1.
inline int Print(std::string_view program, const std::string& text) {
    std::fputs(text.c_str(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int error = errno;
        std::fprintf(stderr, "%.*s: write error: %s\n", int(program.size()), program.data(), std::strerror(error));
        return 1;
    }
    return 0;
}

// For a program whose other arguments are files: --help or --version among them (before a "--") is answered and
// gives the status to end with; nullopt when neither is there.
inline std::optional<int> Answer(int argc, char** argv, std::string_view program, std::string_view version,
                                 const std::string& help) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--")
            break;
        if (arg == "--help")
            return Print(program, help);
        if (arg == "--version")
            return Print(program, VersionText(program, version));
    }
    return std::nullopt;
}

} // namespace standardoptions

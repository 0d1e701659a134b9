#pragma once

#include <cstddef>
#include <string_view>

// Names and paths are UTF-8, but the wizard's rules count characters as a user sees them, not bytes.

inline bool IsUtf8ContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

inline std::size_t CodePointCount(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) {
        if (!IsUtf8ContinuationByte(c)) {
            ++count;
        }
    }
    return count;
}

// Byte offset at which the code point numbered `index` (from 0) starts; text.size() when there are fewer.
inline std::size_t CodePointOffset(std::string_view text, std::size_t index) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsUtf8ContinuationByte(text[i])) {
            if (seen == index) {
                return i;
            }
            ++seen;
        }
    }
    return text.size();
}

/*
 * Builds the quoted literal in one pass over the bytes, escaping where JSON requires it and
 * copying UTF-8 sequences unchanged.
 */
#include "platform/text/json_string.h"

#include <cstdio>

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    // Unsigned, so bytes from 0x80 up do not compare as below 0x20.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

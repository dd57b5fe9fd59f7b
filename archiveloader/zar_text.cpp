/*
 * Both routines scan from the start, since whether a byte is a trail byte depends on what came
 * before it; a search from the end could take a trail byte for a real '.'.
 */
#include "archiveloader/zar_text.h"

#include "include/sjis.h"

namespace zarloader {

std::string ToLowerAscii(const std::string& text) {
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i) {
        char& c = out[i];
        if (IsSjisLead(c)) {
            ++i;  // the trail byte (when there is one) stays as it is
        } else if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
    }
    return out;
}

std::string RemoveExtension(const std::string& text) {
    size_t dot = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsSjisLead(text[i]))
            ++i;
        else if (text[i] == '.')
            dot = i;
    }
    return dot == std::string::npos ? text : text.substr(0, dot);
}

}  // namespace zarloader

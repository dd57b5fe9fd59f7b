#include "debugger/logviewer/log_page.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/fileutil.h"

namespace dplogviewer {
namespace {

constexpr std::string_view kColorTag = "<color=";
constexpr std::string_view kFileTag = "<file \"";
constexpr std::string_view kFileEnd = "</file>";

bool At(std::string_view text, size_t i, std::string_view tag) { return text.substr(i, tag.size()) == tag; }

// One colour pair read as "%x" reads it; a pair that does not read is 0.
uint32_t HexPair(std::string_view pair) {
    char buf[3] = {pair.size() > 0 ? pair[0] : '\0', pair.size() > 1 ? pair[1] : '\0', '\0'};
    unsigned v = 0;
    if (std::sscanf(buf, "%x", &v) != 1) return 0;
    return v & 0xFF;
}

// The index after the character at i: two bytes for a lead byte that has its
// second byte, else one.
size_t NextChar(std::string_view text, size_t i) {
    return IsLogLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? i + 2 : i + 1;
}

}  // namespace

CLogWnd::CLogWnd(std::string logFolder) : logFolder_(std::move(logFolder)) {}

CLogWnd::~CLogWnd() {
    if (autoSave_) SaveToFile(autoSaveName_, false);
}

void CLogWnd::Flush() {
    if (segment_.empty()) return;
    if (lines_.empty())
        lines_.push_back(std::move(segment_));
    else
        lines_.back() += segment_;
    segment_.clear();
    widest_ = std::max(widest_, static_cast<int>(std::min<size_t>(lines_.back().size(), INT32_MAX)));
}

void CLogWnd::NewLine() {
    lines_.emplace_back();
    Trim();
}

void CLogWnd::Trim() {
    if (lineLimit_ == 0) return;
    while (lines_.size() > lineLimit_) {
        lines_.pop_front();
        ++dropped_;
    }
    // Marks of lines no longer kept go with them.
    marks_.erase(marks_.begin(), marks_.lower_bound(dropped_ + 1));
}

void CLogWnd::SetLineLimit(size_t maxLines) {
    lineLimit_ = maxLines;
    Trim();
}

int CLogWnd::AddText(std::string_view text) {
    const size_t before = lines_.size();
    size_t i = 0;
    const size_t n = text.size();
    auto append = [&](size_t from, size_t to) {
        // A run longer than the segment goes out in parts, never splitting a character.
        if (segment_.size() + (to - from) > kSegmentBytes) Flush();
        segment_.append(text.substr(from, to - from));
    };
    while (i < n) {
        if (At(text, i, kColorTag)) {
            // Always 14 bytes: the tag, three hex pairs and the byte that closes it.
            if (n - i < kColorTag.size() + 7) break;  // cut short: nothing of it is kept
            const std::string_view rgb = text.substr(i + kColorTag.size(), 6);
            const uint32_t colour = HexPair(rgb.substr(0, 2)) | HexPair(rgb.substr(2, 2)) << 8 |
                                    HexPair(rgb.substr(4, 2)) << 16;
            const int64_t line = lines_.empty() ? 1 : static_cast<int64_t>(lines_.size());
            marks_[dropped_ + line] = colour;
            i += kColorTag.size() + 7;
            continue;
        }
        if (At(text, i, kFileTag)) {
            Flush();
            i += kFileTag.size();
            while (i < n && text[i] != '"') i = NextChar(text, i);  // the path
            i += 2;                                                  // its quote and the byte after
            while (i < n && text[i] >= '0' && text[i] <= '9') ++i;  // the line number
            ++i;                                                     // the closing '>'
            if (i >= n) break;
            // The link text, up to the closing tag or the end of the text.
            size_t end = i;
            while (end < n && !At(text, end, kFileEnd)) end = NextChar(text, end);
            size_t from = i;
            while (from < end) {
                size_t to = from;
                while (to < end && to - from < kSegmentBytes) to = NextChar(text, to);
                append(from, std::min(to, end));
                from = std::min(to, end);
            }
            Flush();
            i = end < n ? end + kFileEnd.size() : n;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            Flush();
            NewLine();
            ++i;
            continue;
        }
        const size_t next = NextChar(text, i);
        append(i, next);
        i = next;
    }
    Flush();
    Trim();
    return before > 0 ? static_cast<int>(std::min<size_t>(before - 1, INT32_MAX)) : 0;
}

void CLogWnd::Clear() {
    lines_.clear();
    widest_ = 0;
    marks_.clear();
    dropped_ = 0;
}

std::map<int, uint32_t> CLogWnd::ColourMarks() const {
    std::map<int, uint32_t> out;
    for (const auto& [line, colour] : marks_) out[static_cast<int>(line - dropped_)] = colour;
    return out;
}

std::string CLogWnd::TextWithLineEnds() const {
    size_t size = 0;
    for (const std::string& l : lines_) size += l.size() + 2;
    std::string out;
    out.reserve(size);
    for (const std::string& l : lines_) {
        out += l;
        out += "\r\n";
    }
    return out;
}

bool CLogWnd::SaveToFile(std::string_view name, bool fullPath) {
    std::string path;
    if (fullPath) {
        path = name;
    } else {
        if (logFolder_.empty()) return false;
        if (!base::IsDirectoryExist(logFolder_)) base::MakeDirectory(logFolder_);
        path = logFolder_ + "\\" + std::string(name);
    }
    if (lines_.empty()) return false;
    const std::string text = TextWithLineEnds();
    return base::WriteVectorToFile(std::vector<uint8_t>(text.begin(), text.end()), path);
}

}  // namespace dplogviewer

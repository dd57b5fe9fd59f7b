#include "updater/install_list.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "platform/fileio.h"
#include "updater/path_routines.h"

namespace updater {
namespace {

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(unsigned char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsPunct(unsigned char c) {
    for (char p : std::string_view("#()*+,/=[]{}"))
        if (c == static_cast<unsigned char>(p)) return true;
    return false;
}

}  // namespace

size_t ListTokenizer::Unit(size_t i) const {
    return IsLeadByte(static_cast<unsigned char>(text_[i])) ? 2 : 1;
}

bool ListTokenizer::SkipLine() {
    while (pos_ < text_.size()) {
        const bool lf = text_[pos_] == '\n';
        pos_ += Unit(pos_);
        if (lf) return true;
    }
    pos_ = text_.size();  // a lead byte at the end steps no further than the end
    return false;
}

void ListTokenizer::SkipBlank() {
    for (;;) {
        while (pos_ < text_.size()) {
            const auto c = static_cast<unsigned char>(text_[pos_]);
            if (c > 0x20 && c != 0x7F) break;
            ++pos_;
        }
        if (pos_ + 1 < text_.size() && text_[pos_] == '/' && text_[pos_ + 1] == '/') {
            SkipLine();
            continue;
        }
        return;
    }
}

bool ListTokenizer::NextToken(std::string* text, TokenKind* kind) {
    start_ = pos_;
    return Lex(text, kind);
}

bool ListTokenizer::Lex(std::string* text, TokenKind* kind) {
    text->clear();
    auto fail = [&](TokenKind k) {
        *kind = k;
        text->clear();
        return false;
    };
    for (;;) {
        SkipBlank();
        if (pos_ >= text_.size()) return fail(TokenKind::End);
        const size_t n = text_.size();
        const auto c = static_cast<unsigned char>(text_[pos_]);
        size_t end = pos_;
        if (IsLetter(c) || IsLeadByte(c)) {
            while (end < n) {
                const auto d = static_cast<unsigned char>(text_[end]);
                if (IsLeadByte(d)) {
                    if (end + 1 >= n) return fail(TokenKind::Error);  // its trail byte would lie past the end
                    end += 2;
                } else if (IsLetter(d) || IsDigit(d)) {
                    ++end;
                } else {
                    break;
                }
            }
            *kind = TokenKind::Identifier;
        } else if (n - pos_ > 2 && c == '0' && text_[pos_ + 1] == 'x') {
            end = pos_ + 2;
            while (end < n && IsHexDigit(static_cast<unsigned char>(text_[end]))) ++end;
            *kind = TokenKind::Hex;
        } else if (IsDigit(c) || c == '-') {
            bool dot = false;
            end = pos_ + 1;
            while (end < n) {
                const auto d = static_cast<unsigned char>(text_[end]);
                if (d == '.' && !dot) {
                    dot = true;
                } else if (!IsDigit(d)) {
                    break;
                }
                ++end;
            }
            *kind = dot ? TokenKind::Real : TokenKind::Integer;
        } else if (c == '"') {
            end = pos_ + 1;
            while (end < n && text_[end] != '"') {
                if (IsLeadByte(static_cast<unsigned char>(text_[end]))) {
                    if (end + 1 >= n) return fail(TokenKind::Error);
                    end += 2;
                } else {
                    ++end;
                }
            }
            if (end >= n) return fail(TokenKind::Error);
            if (end - pos_ - 1 > kMaxToken) return fail(TokenKind::Error);
            text->assign(text_.substr(pos_ + 1, end - pos_ - 1));
            pos_ = end + 1;
            *kind = TokenKind::String;
            return true;
        } else if (IsPunct(c)) {
            end = pos_ + 1;
            *kind = TokenKind::Punct;
        } else if (c == ';') {
            if (!SkipLine()) return fail(TokenKind::Error);
            continue;
        } else {
            return fail(TokenKind::Error);
        }
        if (end - pos_ > kMaxToken) return fail(TokenKind::Error);
        text->assign(text_.substr(pos_, end - pos_));
        pos_ = end;
        return true;
    }
}

bool ListTokenizer::ReadString(std::string* text) {
    TokenKind k;
    return NextToken(text, &k) && k == TokenKind::String;
}

bool ListTokenizer::ReadIdentifier(std::string* text) {
    TokenKind k;
    return NextToken(text, &k) && k == TokenKind::Identifier;
}

bool ListTokenizer::ReadInt(int32_t* value) {
    std::string t;
    TokenKind k;
    if (!NextToken(&t, &k) || k != TokenKind::Integer) return false;
    // As "%d" reads: an optional sign and digits, kept to 32 bits.
    size_t i = 0;
    const bool negative = t[0] == '-';
    if (negative) ++i;
    if (i >= t.size()) return false;
    uint64_t v = 0;
    for (; i < t.size(); ++i) {
        v = v * 10 + uint64_t(t[i] - '0');
        if (v > 0xFFFFFFFFFFull) v = 0xFFFFFFFFFFull;  // far out of range: saturate before the cut
    }
    const uint32_t low = static_cast<uint32_t>(v);
    *value = static_cast<int32_t>(negative ? 0u - low : low);
    return true;
}

bool ListTokenizer::ReadHex(uint32_t* value) {
    std::string t;
    TokenKind k;
    if (!NextToken(&t, &k) || k != TokenKind::Hex || t.size() < 3) return false;
    uint32_t v = 0;
    for (size_t i = 2; i < t.size(); ++i) {
        const char c = t[i];
        const uint32_t d = c <= '9' ? uint32_t(c - '0') : c <= 'F' ? uint32_t(c - 'A' + 10) : uint32_t(c - 'a' + 10);
        v = v << 4 | d;
    }
    *value = v;
    return true;
}

bool ListTokenizer::Expect(std::string_view literal) {
    std::string t;
    TokenKind k;
    const size_t start = pos_;
    if (NextToken(&t, &k) && t == literal) return true;
    pos_ = start;
    return false;
}

bool ParseInstallFileList(std::string_view text, std::vector<UpdateFileEntry>* list) {
    list->clear();
    ListTokenizer t(text);
    for (;;) {
        std::string tok;
        TokenKind kind;
        if (!t.NextToken(&tok, &kind)) return kind == TokenKind::End;
        if (tok != "#") return false;
        std::string name;
        if (!t.ReadIdentifier(&name)) return false;
        if (name == "InstallerSetupFileVersion") {
            int32_t v;
            if (!t.Expect("=") || !t.ReadInt(&v)) return false;
        } else if (name == "InstallFileList") {
            if (!t.Expect("{")) return false;
            while (!t.Expect("}")) {
                UpdateFileEntry e;
                int32_t size = 0;
                if (!t.ReadString(&e.path) || !t.Expect(",") || !t.ReadInt(&size) || !t.Expect(",") ||
                    !t.ReadHex(&e.crc))
                    return false;
                e.size = static_cast<uint32_t>(size);
                list->push_back(std::move(e));
            }
        } else {
            return false;
        }
    }
}

bool ReadInstallFileList(std::string_view path, std::vector<UpdateFileEntry>* list) {
    list->clear();
    platform::InputFile f;
    if (!f.Open(path) || f.Size() == 0 || f.Size() > kMaxInstallListSize) return false;
    std::string bytes(size_t(f.Size()), '\0');
    size_t got = 0;
    if (!f.Read(bytes.data(), bytes.size(), &got) || got != bytes.size()) return false;
    f.Close();
    return ParseInstallFileList(bytes, list);
}

void SetInstallFileEntry(std::vector<UpdateFileEntry>* list, std::string_view path, uint32_t size, uint32_t crc) {
    for (auto& e : *list)
        if (e.path == path) {
            e.size = size;
            e.crc = crc;
            return;
        }
    list->push_back({std::string(path), size, crc});
    // std::string compares its bytes as unsigned values, a prefix first.
    std::sort(list->begin(), list->end(), [](const UpdateFileEntry& a, const UpdateFileEntry& b) {
        return std::tie(a.path, a.size, a.crc) < std::tie(b.path, b.size, b.crc);
    });
}

std::string FormatInstallFileList(const std::vector<UpdateFileEntry>& list) {
    std::string out = "#InstallFileList {\r\n";
    char numbers[48];
    for (const auto& e : list) {
        std::snprintf(numbers, sizeof numbers, ", %d, 0x%08x\r\n", static_cast<int32_t>(e.size), e.crc);
        out += '"';
        out += e.path;
        out += '"';
        out += numbers;
    }
    out += "}\r\n\r\n";
    return out;
}

bool WriteInstallFileList(std::string_view path, const std::vector<UpdateFileEntry>& list) {
    const std::string text = FormatInstallFileList(list);
    return platform::WriteFileAtomic(path, text.data(), text.size());
}

}  // namespace updater

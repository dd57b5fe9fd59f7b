/*
 * Turns a table stored as nibble-swapped text or as a binary file into the arrays and the key map
 * of CTable, which the getters then read. For text, CApp swaps the bytes and runs a Parser, which
 * pulls tokens from a Lexer and writes through references straight into the table's fields. CApp2
 * reads the same fields in sequence through a ByteReader. Each load starts with Reset and stops at
 * the first error, leaving whatever was stored up to then. In text, NumofLink has to come before
 * NumofDWORD and NumofString, because these size the links that exist at that moment.
 */
#include "resources/xxi/xxi_loader.h"

#include <cstring>
#include <new>

#include "include/bytereader.h"
#include "base/fileutil.h"
#include "base/shellmemory.h"
#include "base/usernotice.h"
#include "include/sjis.h"

namespace xxi {

// The object deletes itself when the count reaches zero, so only instances made with new may be
// released that far. The 0 is a literal because ref_ is gone by then.
int CTable::Release() {
    if (--ref_ <= 0) {
        delete this;
        return 0;
    }
    return ref_;
}

void CTable::Reset() {
    version_ = -1;
    numLink_ = numDWORD_ = numString_ = 0;
    links_.clear();
    data_.clear();
}

// The declared counts and the real vector sizes are both tested because they can differ:
// "NumofDWORD = 3 NumofLink = 2" declares 3 DWORDs per link but leaves the vectors empty. A bad
// index gives 0, which a caller can't tell from a stored 0.
uint32_t CTable::GetDWORD(int32_t link, int32_t index) {
    if (link < 0 || link >= numLink_ || size_t(link) >= links_.size()) return 0;
    const auto& d = links_[size_t(link)].dwords;
    if (index < 0 || index >= numDWORD_ || size_t(index) >= d.size()) return 0;
    return d[size_t(index)];
}

// Null means an index outside the table, while a declared but unset string is "". The pointer
// refers to the table's own storage, so it goes stale at the next load or the final Release.
const char* CTable::GetString(int32_t link, int32_t index) {
    if (link < 0 || link >= numLink_ || size_t(link) >= links_.size()) return nullptr;
    const auto& s = links_[size_t(link)].strings;
    if (index < 0 || index >= numString_ || size_t(index) >= s.size()) return nullptr;
    return s[size_t(index)].c_str();
}

uint32_t CTable::GetData(const char* key) {
    if (!key) return 0;
    auto it = data_.find(key);
    return it == data_.end() ? 0 : it->second;
}

namespace {

// End means the text ran out between tokens. Bad is a byte that starts no token, or a refused
// string, and leaves the position on it.
enum class Tok { End, Ident, Symbol, Number, String, Bad };

// The XXI lexer. A '-' is a sign where the parser asks for a number and a
// symbol where it asks for one, so "[0-1]" reads as a range.
class Lexer {
public:
    Lexer(const std::vector<uint8_t>& text) : t_(text) {}

    int line() const { return line_; }

    struct Token {
        Tok kind = Tok::End;
        std::string text;
        char symbol = 0;
        uint32_t number = 0;
    };

    // signedNumber matters only for a '-' directly before a digit: with it "-3" is one Number,
    // without it the Symbol '-' and then 3. A '-' followed by a blank is a Symbol in both modes.
    Token Next(bool signedNumber) {
        SkipBlank();
        Token tk;
        if (pos_ >= t_.size()) return tk;
        uint8_t c = t_[pos_];
        if (IsIdentStart(c)) {
            size_t s = pos_;
            while (pos_ < t_.size() && IsIdentChar(t_[pos_])) ++pos_;
            tk.kind = Tok::Ident;
            tk.text.assign(reinterpret_cast<const char*>(&t_[s]), pos_ - s);
            return tk;
        }
        bool minus = c == '-' && signedNumber && pos_ + 1 < t_.size() && IsDigit(t_[pos_ + 1]);
        if (IsDigit(c) || minus) {
            if (minus) ++pos_;
            // Digits accumulate modulo 2^32 with no range check, and a minus sign negates in the
            // same arithmetic: -1 becomes 0xFFFFFFFF, which a cast to int32_t turns back into -1.
            uint32_t v = 0;
            while (pos_ < t_.size() && IsDigit(t_[pos_])) v = v * 10 + uint32_t(t_[pos_++] - '0');
            tk.kind = Tok::Number;
            tk.number = minus ? 0u - v : v;
            return tk;
        }
        // strchr also finds the terminating zero of its list, so c itself is tested too.
        if (std::strchr(",-=[]{}", c) && c) {
            ++pos_;
            tk.kind = Tok::Symbol;
            tk.symbol = char(c);
            return tk;
        }
        if (c == '"') return ReadString();
        tk.kind = Tok::Bad;
        return tk;
    }

    // Save covers only the position. The caller notes line() beside it and hands both to Restore,
    // or newlines read a second time would be counted twice.
    size_t Save() const { return pos_; }
    void Restore(size_t p, int line) {
        pos_ = p;
        line_ = line;
    }

private:
    static bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
    static bool IsIdentStart(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
    static bool IsIdentChar(uint8_t c) { return IsIdentStart(c) || IsDigit(c); }

    void SkipBlank() {
        while (pos_ < t_.size()) {
            uint8_t c = t_[pos_];
            if (c <= 0x20 || c == 0x7F) {
                // The comment branch below stops at the newline rather than behind it, so that the
                // line is counted here.
                if (c == '\n') ++line_;
                ++pos_;
            } else if (c == '/' && pos_ + 1 < t_.size() && t_[pos_ + 1] == '/') {
                while (pos_ < t_.size() && t_[pos_] != '\n') ++pos_;
            } else {
                break;
            }
        }
    }

    // Strings hold at most 1023 bytes and must close before the end of the text.
    Token ReadString() {
        Token tk;
        size_t p = pos_ + 1;
        std::string s;
        while (p < t_.size() && t_[p] != '"') {
            // A Shift-JIS lead byte takes its trail byte along unexamined, so the second half of a
            // character isn't compared with the quote. A backslash has no special meaning.
            if (IsSjisLead(t_[p])) {
                if (p + 1 >= t_.size()) break;
                s.push_back(char(t_[p++]));
            }
            s.push_back(char(t_[p++]));
            // Tested after the push, so 1023 bytes pass and the 1024th refuses the string.
            if (s.size() > 1023) {
                tk.kind = Tok::Bad;
                return tk;
            }
        }
        if (p >= t_.size()) {
            tk.kind = Tok::Bad;
            return tk;
        }
        pos_ = p + 1;
        tk.kind = Tok::String;
        tk.text = std::move(s);
        return tk;
    }

    const std::vector<uint8_t>& t_;
    size_t pos_ = 0;
    int line_ = 1;
};

// A statement method either consumes its tokens and returns true, or shows one message and returns
// false, which Run passes on without adding another.
class Parser {
public:
    Parser(const std::vector<uint8_t>& text, const char* path, int32_t& version, int32_t& numLink,
           int32_t& numDWORD, int32_t& numString, std::vector<Link>& links, std::map<std::string, uint32_t>& data)
        : lx_(text), path_(path), version_(version), numLink_(numLink), numDWORD_(numDWORD),
          numString_(numString), links_(links), data_(data) {}

    bool Run() {
        for (;;) {
            Lexer::Token tk = lx_.Next(false);
            if (tk.kind == Tok::End) return true;
            if (tk.kind == Tok::Bad) return TokenError();
            if (tk.kind != Tok::Ident) tk.text = TokenText(tk);
            bool ok;
            if (tk.text == "Version") ok = Assignment("Version", &version_);
            else if (tk.text == "NumofLink") ok = NumofLink();
            else if (tk.text == "NumofDWORD") ok = NumofDWORD();
            else if (tk.text == "NumofString") ok = NumofString();
            else if (tk.text == "DefaultDWORD") ok = DefaultDWORD();
            else if (tk.text == "DWORD") ok = DWORDBlock();
            else if (tk.text == "data") ok = DataBlock();
            else {
                base::ShowErrorMessage("%s (%d)\n【 %s 】解析不能なキーワードです", path_, lx_.line(), tk.text.c_str());
                return false;
            }
            if (!ok) return false;
        }
    }

private:
    static std::string TokenText(const Lexer::Token& tk) {
        if (tk.kind == Tok::Symbol) return std::string(1, tk.symbol);
        if (tk.kind == Tok::Number) return std::to_string(int32_t(tk.number));
        if (tk.kind == Tok::String) return tk.text;
        return std::string();
    }

    bool TokenError() {
        base::ShowErrorMessage("XXI解析エラー(%d)\nトークン解析エラーです", lx_.line());
        return false;
    }

    // A failed expectation puts the position back; a character that starts no
    // token is an error wherever it stands.
    enum class Got { Yes, No, Bad };
    Got Symbol(char c) {
        size_t p = lx_.Save();
        int line = lx_.line();
        Lexer::Token tk = lx_.Next(false);
        if (tk.kind == Tok::Bad) return Got::Bad;
        if (tk.kind == Tok::Symbol && tk.symbol == c) return Got::Yes;
        lx_.Restore(p, line);
        return Got::No;
    }
    Got Number(uint32_t* out) {
        size_t p = lx_.Save();
        int line = lx_.line();
        Lexer::Token tk = lx_.Next(true);
        if (tk.kind == Tok::Bad) return Got::Bad;
        if (tk.kind == Tok::Number) {
            *out = tk.number;
            return Got::Yes;
        }
        lx_.Restore(p, line);
        return Got::No;
    }
    Got String(std::string* out) {
        size_t p = lx_.Save();
        int line = lx_.line();
        Lexer::Token tk = lx_.Next(false);
        if (tk.kind == Tok::Bad) return Got::Bad;
        if (tk.kind == Tok::String) {
            *out = std::move(tk.text);
            return Got::Yes;
        }
        lx_.Restore(p, line);
        return Got::No;
    }

    // Expect a symbol; on a miss show msg (which carries one %d, the line).
    bool Need(Got g, const char* msg) {
        if (g == Got::Yes) return true;
        if (g == Got::Bad) return TokenError();
        base::ShowErrorMessage(msg, lx_.line());
        return false;
    }

    bool ReadAssigned(const char* eqMsg, const char* numMsg, uint32_t* v) {
        return Need(Symbol('='), eqMsg) && Need(Number(v), numMsg);
    }

    bool Assignment(const char*, int32_t* target) {
        uint32_t v;
        if (!ReadAssigned("XXI解析エラー(%d)\n【 Version 】の後に【 = 】がありません",
                          "XXI解析エラー(%d)\n【 Version = 】の後に数値がありません", &v))
            return false;
        *target = int32_t(v);
        return true;
    }

    bool NumofLink() {
        uint32_t v;
        if (!ReadAssigned("XXI解析エラー(%d)\n【 NumofLink 】の後に【 = 】がありません",
                          "XXI解析エラー(%d)\n【 NumofLink = 】の後に数値がありません", &v))
            return false;
        int32_t n = int32_t(v);
        // Zero and negative counts are accepted but change nothing. A positive one replaces the
        // links and drops their values and strings, so NumofDWORD and NumofString have to follow
        // it again.
        if (n > 0) {
            if (!Affordable(uint64_t(n))) return false;
            links_.assign(size_t(n), Link{});
            numLink_ = n;
        }
        return true;
    }

    bool NumofDWORD() {
        uint32_t v;
        if (!ReadAssigned("XXI解析エラー(%d)\n【 NumofDWORD 】の後に【 = 】がありません",
                          "XXI解析エラー(%d)\n【 NumofDWORD = 】の後に数値がありません", &v))
            return false;
        int32_t n = int32_t(v);
        if (n > 0) {
            // Without links the product is 0 and the loop does nothing, yet numDWORD_ is still
            // set. With links present, the values stored so far go back to 0.
            if (!Affordable(uint64_t(n) * links_.size())) return false;
            for (auto& l : links_) l.dwords.assign(size_t(n), 0);
            numDWORD_ = n;
        }
        return true;
    }

    bool NumofString() {
        uint32_t v;
        if (!ReadAssigned("XXI解析エラー(%d)\n【 NumofString 】の後に【 = 】がありません",
                          "XXI解析エラー(%d)\n【 NumofString = 】の後に数値がありません", &v))
            return false;
        int32_t n = int32_t(v);
        if (n > 0) {
            if (!Affordable(uint64_t(n) * links_.size())) return false;
            // No statement of the text form fills these strings, so GetString returns "" for them.
            for (auto& l : links_) l.strings.assign(size_t(n), std::string());
            numString_ = n;
        }
        return true;
    }

    // A table text can ask for any count; refuse what no real table needs
    // instead of exhausting memory.
    bool Affordable(uint64_t cells) {
        if (cells <= kMaxCells) return true;
        base::ShowErrorMessage("XXI解析エラー(%d)\nデータの個数がNumofDWORDを超えました", lx_.line());
        return false;
    }
    // Applied to each count statement by itself: with 4096 links, NumofDWORD may be at most 4096,
    // as 4096 * 4096 = 16777216 is just accepted.
    static constexpr uint64_t kMaxCells = 1u << 24;

    bool DefaultDWORD() {
        uint32_t idx, v;
        if (!Need(Symbol('['), "XXI解析エラー(%d)\n【 DefaultDWORD 】の後に【 [ 】がありません") ||
            !Need(Number(&idx), "XXI解析エラー(%d)\n【 DefaultDWORD[ 】の後に数値がありません") ||
            !Need(Symbol(']'), "XXI解析エラー(%d)\n【 DefaultDWORD[nNum 】の後に【 ] 】がありません") ||
            !Need(Symbol('='), "XXI解析エラー(%d)\n【 DefaultDWORD[nNum] 】の後に【 = 】がありません") ||
            !Need(Number(&v), "XXI解析エラー(%d)\n【 DefaultDWORD[nNum] = 】の後に数値がありません"))
            return false;
        int32_t i = int32_t(idx);
        if (i < 0 || i >= numDWORD_) {
            base::ShowErrorMessage("XXI解析エラー(%d)\nデータの個数がNumofDWORDを超えました", lx_.line());
            return false;
        }
        // Overwrites this index in the links that have storage, including values set by an earlier
        // DWORD block, so defaults belong before the blocks.
        for (auto& l : links_)
            if (size_t(i) < l.dwords.size()) l.dwords[size_t(i)] = v;
        return true;
    }

    // The values after an entry: ", v, v, ..." (possibly none).
    bool Values(std::vector<uint32_t>* vals) {
        // The list ends at the first token that isn't a comma, and that token stays unread: in
        // "[0-1], 5, 6 2, -3" the range gets 5 and 6, and 2 names the next link. A comma commits
        // to a number, so "0, }" is an error.
        for (;;) {
            Got g = Symbol(',');
            if (g == Got::Bad) return TokenError();
            if (g == Got::No) return true;
            uint32_t v;
            if (!Need(Number(&v), "XXI解析エラー(%d)\n【 unsigned int { ..., 】の後に数値がありません")) return false;
            vals->push_back(v);
        }
    }

    // Expects a valid link and a count passed by CheckCount, because d[k] isn't checked here. A
    // list shorter than the row leaves the remaining values as they were.
    bool Assign(int32_t link, const std::vector<uint32_t>& vals) {
        auto& d = links_[size_t(link)].dwords;
        for (size_t k = 0; k < vals.size(); ++k) d[k] = vals[k];
        return true;
    }

    // Compares with the link's own storage, not with numDWORD_, since a link created after
    // NumofDWORD has none.
    bool CheckCount(int32_t link, size_t count) {
        if (count <= links_[size_t(link)].dwords.size()) return true;
        base::ShowErrorMessage("XXI解析エラー(%d)\nデータの個数がNumofDWORDを超えました", lx_.line());
        return false;
    }

    bool InLinks(int32_t a) const { return a >= 0 && a < numLink_ && size_t(a) < links_.size(); }

    bool DWORDBlock() {
        if (!Need(Symbol('{'), "XXI解析エラー(%d)\n【 unsigned int 】の後に【 { 】がありません")) return false;
        for (;;) {
            Got g = Symbol('}');
            if (g == Got::Bad) return TokenError();
            if (g == Got::Yes) return true;
            g = Symbol('[');
            if (g == Got::Bad) return TokenError();
            std::vector<uint32_t> vals;
            if (g == Got::Yes) {
                uint32_t ua, ub;
                if (!Need(Number(&ua), "XXI解析エラー(%d)\n【 unsigned int { ... [ 】の後に数値がありません") ||
                    !Need(Symbol('-'), "XXI解析エラー(%d)\n【 unsigned int { ... [nNum1 】の後に【 - 】がありません") ||
                    !Need(Number(&ub), "XXI解析エラー(%d)\n【 unsigned int { ... [nNum1- 】の後に数値がありません") ||
                    !Need(Symbol(']'), "XXI解析エラー(%d)\n【 unsigned int { ... [nNum1-nNum2 】の後に【 ] 】がありません"))
                    return false;
                // Both ends are inclusive and must be existing links. The separating '-' was read
                // as a symbol, so "[0--1]" gives b = -1 and is refused.
                int32_t a = int32_t(ua), b = int32_t(ub);
                if (!InLinks(a) || !InLinks(b)) {
                    base::ShowErrorMessage("XXI解析エラー(%d)\n[%d - %d]の範囲がNumofLinkを超えました", lx_.line(), a, b);
                    return false;
                }
                // The count is tested against the first link even if the loop doesn't run: with a
                // reversed range such as [2-1] the values are read and checked but stored nowhere.
                if (!Values(&vals) || !CheckCount(a, vals.size())) return false;
                for (int32_t l = a; l <= b; ++l) {
                    if (!CheckCount(l, vals.size())) return false;
                    Assign(l, vals);
                }
                continue;
            }
            uint32_t un;
            g = Number(&un);
            if (!Need(g, "XXI解析エラー(%d)\n【 unsigned int { ... 】の後に数値がありません")) return false;
            int32_t n = int32_t(un);
            if (!InLinks(n)) {
                base::ShowErrorMessage("XXI解析エラー(%d)\n[%d - %d]の範囲がNumofLinkを超えました", lx_.line(), n, n);
                return false;
            }
            if (!Values(&vals) || !CheckCount(n, vals.size())) return false;
            Assign(n, vals);
        }
    }

    bool DataBlock() {
        size_t p = lx_.Save();
        int line = lx_.line();
        Lexer::Token tk = lx_.Next(false);
        if (tk.kind == Tok::Bad) return TokenError();
        if (tk.kind != Tok::Ident || tk.text != "DWORD") {
            lx_.Restore(p, line);
            base::ShowErrorMessage("XXI解析エラー(%d)\n【 data 】の後に【 unsigned int 】がありません", lx_.line());
            return false;
        }
        if (!Need(Symbol('{'), "XXI解析エラー(%d)\n【 data unsigned int 】の後に【 { 】がありません")) return false;
        for (;;) {
            Got g = Symbol('}');
            if (g == Got::Bad) return TokenError();
            if (g == Got::Yes) return true;
            std::string key;
            uint32_t v;
            if (!Need(String(&key), "XXI解析エラー(%d)\n【 data unsigned int 】のキーが文字列ではありません") ||
                !Need(Symbol('='), "XXI解析エラー(%d)\n【 data unsigned int 】キーの後に【 = 】がありません") ||
                !Need(Number(&v), "XXI解析エラー(%d)\n【 data unsigned int { ... キー = 】の後に数値がありません"))
                return false;
            // A repeated key keeps the last value, also across several data blocks.
            data_[key] = v;
        }
    }

    Lexer lx_;
    const char* path_;
    int32_t& version_;
    int32_t& numLink_;
    int32_t& numDWORD_;
    int32_t& numString_;
    std::vector<Link>& links_;
    std::map<std::string, uint32_t>& data_;
};

}  // namespace

bool CApp::Load(const char* path) {
    Reset();
    std::vector<uint8_t> bytes;
    if (!base::ReadFileToVector(path, &bytes) || bytes.empty()) {
        base::ShowErrorMessage("XXIファイル【 %s 】\n読み込みに失敗しました", path);
        return false;
    }
    return LoadFromMemory(bytes.data(), bytes.size(), path);
}

bool CApp::LoadFromMemory(const uint8_t* data, size_t size, const char* path) {
    Reset();
    // The copy leaves the caller's bytes unchanged and outlives the parser, whose lexer only
    // refers to it.
    std::vector<uint8_t> text(data, data + size);
    // Exchanging the halves is its own inverse: a stored 0x65 becomes 0x56, which is 'V'. The cast
    // drops the bits that the shift pushes above the byte.
    for (auto& b : text) b = uint8_t(b << 4 | b >> 4);
    Parser p(text, path, version_, numLink_, numDWORD_, numString_, links_, data_);
    return p.Run();
}

bool CApp2::Load(const char* path) {
    Reset();
    std::vector<uint8_t> bytes;
    if (!base::ReadFileToVector(path, &bytes)) {
        base::ShowErrorMessage("%s\nファイルの読み込みに失敗しました", path);
        return false;
    }
    return LoadFromMemory(bytes.data(), bytes.size(), path);
}

bool CApp2::LoadFromMemory(const uint8_t* data, size_t size, const char* path) {
    Reset();
    // No bytes at all make a valid empty table with version -1, whereas CApp::Load treats an empty
    // file as a read failure.
    if (size == 0) return true;
    ByteReader r(data, size);
    std::string magic;
    // Running out of data returns false without a message; the header mismatch is the only case in
    // this method that shows one.
    if (!r.ReadString(&magic)) return false;
    if (magic != "XI2") {
        base::ShowErrorMessage("%s\nヘッダエラー", path);
        return false;
    }
    int32_t version, nLink, nDword, nString, nData;
    if (!r.ReadInt(&version) || !r.ReadInt(&nLink) || !r.ReadInt(&nDword) || !r.ReadInt(&nString) ||
        !r.ReadInt(&nData))
        return false;
    // Counts are stored as read, before the body, so after a truncated file they may exceed what
    // the vectors hold. Negative ones make the getters refuse every index.
    version_ = version;
    numLink_ = nLink;
    numDWORD_ = nDword;
    numString_ = nString;
    if (nLink > 0) {
        // Every DWORD takes 4 bytes and every string at least 1: counts the
        // file cannot hold are refused before allocating.
        uint64_t dw = nDword > 0 ? uint64_t(nDword) : 0, st = nString > 0 ? uint64_t(nString) : 0;
        if (uint64_t(nLink) * (dw * 4 + st) > r.Remaining() || uint64_t(nLink) > r.Remaining() + 1) return false;
        links_.resize(size_t(nLink));
        for (auto& l : links_) {
            l.dwords.assign(size_t(dw), 0);
            l.strings.assign(size_t(st), std::string());
        }
        // The DWORDs of all links come first, then the strings of all links: with 2 links of 2
        // DWORDs, the values 1 2 3 4 put 3 at link 1, index 0.
        for (auto& l : links_)
            for (auto& d : l.dwords)
                if (!r.ReadUInt(&d)) return false;
        for (auto& l : links_)
            for (auto& s : l.strings)
                if (!r.ReadString(&s)) return false;
    }
    // Runs also when there are no links. A zero or negative count reads nothing, and too large a
    // count fails once the data runs out.
    for (int32_t i = 0; i < nData; ++i) {
        std::string key;
        uint32_t v;
        if (!r.ReadString(&key) || !r.ReadUInt(&v)) return false;
        data_[key] = v;
    }
    return true;
}

// The new object carries a count of 1 that belongs to the caller, who gives it back with Release.
// Null stands for an unknown id as well as for a failed allocation.
IXXILoader* CreateInterface(const InterfaceID& id) {
    if (IsEqualInterfaceID(id, IID_XXILoaderText)) return new (std::nothrow) CApp;
    if (IsEqualInterfaceID(id, IID_XXILoaderBinary)) return new (std::nothrow) CApp2;
    return nullptr;
}

}  // namespace xxi

/*
 * Turns assembler source text into a binary image in three passes: the text is split into tokens,
 * the tokens are parsed into chunks whose code items already have offsets, and the chunks are
 * written out in source order. Names are collected between parsing and writing, so a chunk may
 * refer to a function, label or constant declared further down. The functions at the end run these
 * passes, pack the payload with zlib behind a 16-byte header and turn a thrown AsmError into a
 * false result with a message. Debug information is built from the same parsed chunks, so it can
 * be made only after the assembler has run. Many options replace a computed count, size or header
 * field with a given number, which lets a source describe an image whose fields disagree with its
 * contents.
 */
#include "tools/vdbasm/vdbasm.h"

#include <iconv.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>

#include "vm/image/opcodes.h"
#include "include/value_types.h"

namespace {

using orvanevm::OperandKind;

struct AsmError : std::runtime_error {
    AsmError(int line, const std::string& what) : std::runtime_error("line " + std::to_string(line) + ": " + what) {}
};

// ---- tokens ---------------------------------------------------------------

enum class Tok { Word, String, Open, Close, End };

// An option such as rank=2 is one token of kind Word with key "rank" and text "2", so code that
// wants a plain value has to test the option flag as well as the kind.
struct Token {
    Tok kind = Tok::End;
    std::string text;   // CP932 bytes for words and strings
    std::string key;    // for options: the part before '='
    bool option = false;
    bool valueIsString = false;
    int line = 0;
    size_t pos = 0;     // byte offset of the token in the source
};

// Holds a reference to the source, so the string must outlive the lexer. The tokens own copies of
// their text and can be kept after it is gone.
class Lexer {
public:
    explicit Lexer(const std::string& s) : s_(s) {}

    std::vector<Token> All() {
        std::vector<Token> out;
        for (;;) {
            Token t = Next();
            out.push_back(t);
            // The End token is pushed before returning, so the list is never empty and the parser
            // can stop on it without checking an index.
            if (t.kind == Tok::End) return out;
        }
    }

private:
    // Text that is valid UTF-8 is converted; anything else is taken as CP932
    // already (C++ literals compiled for CP932 reach the library that way).
    std::string Convert(const std::string& text, int line) const {
        // In Auto mode the choice is made for each piece of text, so one source can mix both
        // encodings. In Utf8 mode text that is not valid reaches the converter and ends in an
        // error.
        if (mode_ == Mode::Cp932 || (mode_ == Mode::Auto && !ValidUtf8(text))) return text;
        std::string out;
        if (!Utf8ToCp932(text, &out)) throw AsmError(line, "text has no CP932 form: " + text);
        return out;
    }

    static bool ValidUtf8(const std::string& s) {
        size_t i = 0;
        while (i < s.size()) {
            uint8_t c = uint8_t(s[i]);
            // n is the number of continuation bytes that must follow: 0 for ASCII, 1 to 3 for
            // longer forms, and -1 for a byte that can't begin a character.
            int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
            // 0xC0 and 0xC1 could only begin an overlong form of an ASCII character. The last test
            // makes sure the sequence fits: a two-byte lead at the final index i gives i + 1 ==
            // size and is refused.
            if (n < 0 || (n == 1 && c < 0xC2) || i + size_t(n) >= s.size()) return false;
            for (int k = 1; k <= n; ++k)
                if ((uint8_t(s[i + size_t(k)]) & 0xC0) != 0x80) return false;
            i += size_t(n) + 1;
        }
        return true;
    }

    enum class Mode { Auto, Utf8, Cp932 };
    Mode mode_ = Mode::Auto;

    // The first byte of a two-byte CP932 character. The gap from 0xA0 to 0xDF matters, because the
    // half-width katakana there are single bytes and must not swallow the byte after them.
    static bool IsLead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

    // The bytes of the quoted text ahead (after its opening quote), escapes read as two bytes each.
    std::string RawQuoted() const {
        std::string raw;
        // Looks ahead from p_ without moving it, as the result is used only to judge the encoding
        // before the string is really read.
        for (size_t q = p_; q < s_.size() && s_[q] != '"'; ++q) {
            if (s_[q] == '\\') {
                // Steps over the escaped character too, so an escaped quote does not end the text.
                // Neither byte is added to the result, which keeps escapes out of the encoding
                // test.
                ++q;
                continue;
            }
            raw += s_[q];
        }
        return raw;
    }

    // A quoted string: UTF-8 text converted to CP932, escapes kept as bytes.
    std::string ReadQuoted() {
        // Errors name the line where the string opens, since line_ moves on when the string spans
        // several lines.
        int line = line_;
        ++p_;  // opening quote
        // run gathers source text that still has to be converted, while out holds finished bytes.
        std::string out, run;
        // Text that is not UTF-8 is CP932: its pairs are taken whole, so a 0x5C
        // second byte (表, ソ) is never an escape. UTF-8 text never has such a byte.
        bool cp932 = mode_ == Mode::Cp932 || (mode_ == Mode::Auto && !ValidUtf8(RawQuoted()));
        auto flush = [&] {
            out += Convert(run, line);
            run.clear();
        };
        for (;;) {
            if (p_ >= s_.size()) throw AsmError(line, "unterminated string");
            char c = s_[p_++];
            if (c == '"') break;
            if (c == '\n') ++line_;
            // Without this a pair such as 0x95 0x5C would have its second byte read as a
            // backslash. A second byte can't be a quote either, so taking the pair whole loses no
            // string end.
            if (cp932 && IsLead(uint8_t(c)) && p_ < s_.size()) {
                run += c;
                run += s_[p_++];
                continue;
            }
            if (c != '\\') {
                run += c;
                continue;
            }
            if (p_ >= s_.size()) throw AsmError(line, "unterminated string");
            char e = s_[p_++];
            switch (e) {
            case 'n': run += '\n'; break;
            case 't': run += '\t'; break;
            case 'r': run += '\r'; break;
            // The pending text is converted first to keep the order, then the zero byte goes
            // straight into out.
            case '0': flush(); out += '\0'; break;
            case '\\': run += '\\'; break;
            case '"': run += '"'; break;
            case 'x': {
                // Exactly two digits belong to the escape, so \x41F is the byte 0x41 followed by
                // the letter F.
                if (p_ + 2 > s_.size()) throw AsmError(line, "bad \\x escape");
                std::string hex = s_.substr(p_, 2);
                char* endp;
                long v = std::strtol(hex.c_str(), &endp, 16);
                if (*endp) throw AsmError(line, "bad \\x escape");
                p_ += 2;
                // The byte skips conversion, so \x82\xA0 puts these two bytes into the result
                // whatever the encoding mode is. Adding it to run instead would have it judged and
                // converted as source text.
                flush();
                out += char(v);
                break;
            }
            default: throw AsmError(line, std::string("unknown escape \\") + e);
            }
        }
        flush();
        return out;
    }

    Token Next() {
        // Loops because a comment may be followed by more blanks and further comments before the
        // next token.
        for (;;) {
            while (p_ < s_.size() && std::isspace(uint8_t(s_[p_]))) {
                if (s_[p_] == '\n') ++line_;
                ++p_;
            }
            // Both signs open a comment at the start of a token. Inside a word only ';' ends it,
            // so a#b is one word while a;b is the word a and a comment.
            if (p_ < s_.size() && (s_[p_] == ';' || s_[p_] == '#')) {
                while (p_ < s_.size() && s_[p_] != '\n') ++p_;
                continue;
            }
            break;
        }
        Token t;
        t.line = line_;
        t.pos = p_;
        // At the end of the source the token keeps its default kind End but already has a line,
        // which errors about missing text can name.
        if (p_ >= s_.size()) return t;
        char c = s_[p_];
        if (c == '{' || c == '}') {
            ++p_;
            t.kind = c == '{' ? Tok::Open : Tok::Close;
            return t;
        }
        if (c == '"') {
            t.kind = Tok::String;
            t.text = ReadQuoted();
            return t;
        }
        t.kind = Tok::Word;
        std::string w;
        while (p_ < s_.size() && !std::isspace(uint8_t(s_[p_])) && s_[p_] != '{' && s_[p_] != '}' && s_[p_] != '"' &&
               s_[p_] != ';') {
            w += s_[p_++];
        }
        size_t eq = w.find('=');
        // The sign must have a key before it, so a word that begins with '=' stays an ordinary
        // value.
        if (eq != std::string::npos && eq > 0) {
            t.option = true;
            t.key = w.substr(0, eq);
            // A quoted value has to follow the '=' directly. With a blank between them the option
            // gets an empty text and the string becomes a token of its own.
            if (eq + 1 == w.size() && p_ < s_.size() && s_[p_] == '"') {
                t.text = ReadQuoted();
                t.valueIsString = true;
            } else {
                t.text = Convert(w.substr(eq + 1), t.line);
            }
            return t;
        }
        // This directive is used up here and the token after it is returned in its place, so the
        // parser never sees it. Tokens are read in order, so the new mode holds for the text that
        // follows and leaves earlier tokens alone. A name spelled "encoding" must be quoted to be
        // taken as a name.
        if (w == "encoding") {
            Token m = Next();
            if (m.text == "utf8" || m.text == "utf-8") mode_ = Mode::Utf8;
            else if (m.text == "cp932" || m.text == "sjis") mode_ = Mode::Cp932;
            else if (m.text == "auto") mode_ = Mode::Auto;
            else throw AsmError(t.line, "encoding is utf8, cp932 or auto");
            return Next();
        }
        t.text = Convert(w, t.line);
        return t;
    }

    const std::string& s_;
    size_t p_ = 0;
    int line_ = 1;
};

// ---- generic records --------------------------------------------------------

// A record: positional tokens, key=value options and an optional braced list.
struct Node {
    int line = 0;
    std::vector<Token> pos;
    std::map<std::string, Token> opts;
    bool hasBlock = false;
    std::vector<Node> children;

    // Gives null when the option is absent, which the writers use to choose their default. The
    // pointer refers into this record and lives as long as it does.
    const Token* Opt(const char* k) const {
        auto it = opts.find(k);
        return it == opts.end() ? nullptr : &it->second;
    }
};

// Describes the shape of a record: how many plain values it must begin with and, if child is set,
// the shape of the records in its braces. ParseNode follows the child pointers, so the nesting of
// a chunk is set by these constants and not by separate parsing code.
struct Schema {
    int positional;
    const Schema* child;
};
const Schema kVarSchema{2, nullptr};
const Schema kFuncSchema{1, &kVarSchema};
const Schema kOneSchema{1, nullptr};
const Schema kTwoSchema{2, nullptr};
const Schema kThreeSchema{3, nullptr};
// A case is a key followed by the label it jumps to.
const Schema kCaseSchema{2, nullptr};
const Schema kSwitchSchema{1, &kCaseSchema};
const Schema kHllFuncSchema{1, &kVarSchema};
// Three levels deep: a library holds functions, and a function holds its parameters as type and
// name.
const Schema kHllLibSchema{1, &kHllFuncSchema};

// One item of a CODE or raw block.
struct CodeItem {
    enum Kind { Instr, U8, U16, I32, F32, Bytes } kind = Instr;
    int line = 0;
    int32_t offset = 0;  // from the start of the code block
    const orvanevm::OpcodeInfo* op = nullptr;
    std::vector<Token> operands;
    Token value;
};

// One parsed chunk. Which of arg, records and code is filled depends on the tag, and Emit reads
// the same one again.
struct Chunk {
    std::string tag;  // "raw", "shape", "container" for the pseudo chunks
    int line = 0;
    Token arg;        // single-value chunks
    std::map<std::string, Token> opts;
    std::vector<Node> records;
    std::vector<CodeItem> code;
    std::map<std::string, int32_t> labels;  // CODE: label -> offset
    int32_t codeSize = 0;
};

// ---- numbers and type names ---------------------------------------------------

std::optional<int64_t> ParseInt(const std::string& s) {
    if (s.empty()) return std::nullopt;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise make a good number fail.
    errno = 0;
    char* end;
    // Base 0 reads the prefix: 0x10 is 16 and 010 is 8. The whole text has to be used up, so 12ab
    // is no number and can still serve as a name.
    long long v = std::strtoll(s.c_str(), &end, 0);
    if (*end || errno) return std::nullopt;
    return v;
}

// Takes both the signed and the unsigned range, so -1 and 0xFFFFFFFF give the same word, while
// 0x100000000 is refused.
int32_t ToWord(const Token& t, int64_t v) {
    if (v < INT32_MIN || v > int64_t(UINT32_MAX)) throw AsmError(t.line, "number out of 32-bit range: " + t.text);
    return int32_t(uint32_t(uint64_t(v)));
}

// A quoted text is refused even if it holds digits, because quotes mark a name or text.
int32_t IntOf(const Token& t) {
    auto v = ParseInt(t.text);
    if (!v || t.kind == Tok::String) throw AsmError(t.line, "expected a number, found '" + t.text + "'");
    return ToWord(t, *v);
}

float FloatOf(const Token& t) {
    char* end;
    float f = std::strtof(t.text.c_str(), &end);
    if (t.text.empty() || *end) throw AsmError(t.line, "expected a float, found '" + t.text + "'");
    return f;
}

const std::map<std::string, int32_t>& TypeNames() {
    static const std::map<std::string, int32_t> m = {
        {"void", kTypeVoid}, {"int", kTypeInt}, {"float", kTypeFloat}, {"string", kTypeString},
        {"struct", kTypeStruct}, {"int_array", kTypeIntArray}, {"float_array", kTypeFloatArray},
        {"string_array", kTypeStringArray}, {"struct_array", kTypeStructArray}, {"ref_int", kTypeRefInt},
        {"ref_float", kTypeRefFloat}, {"ref_string", kTypeRefString}, {"ref_struct", kTypeRefStruct},
        {"ref_int_array", kTypeRefIntArray}, {"ref_float_array", kTypeRefFloatArray},
        {"ref_string_array", kTypeRefStringArray}, {"ref_struct_array", kTypeRefStructArray},
        {"mainsystem", kTypeMainSystem}, {"int27", kTypeIntLike}, {"int27_array", kTypeIntLikeArray},
        {"ref_int27", kTypeRefIntLike}, {"ref_int27_array", kTypeRefIntLikeArray}, {"bool", kTypeBool},
        {"bool_array", kTypeBoolArray}, {"ref_bool", kTypeRefBool}, {"ref_bool_array", kTypeRefBoolArray},
        {"lint", kTypeLongInt}, {"lint_array", kTypeLongIntArray}, {"ref_lint", kTypeRefLongInt},
        {"ref_lint_array", kTypeRefLongIntArray},
    };
    return m;
}

// A type name counts only when unquoted. Plain numbers are accepted as well, which allows types
// that have no name in the table.
int32_t TypeOf(const Token& t) {
    auto it = TypeNames().find(t.text);
    if (it != TypeNames().end() && t.kind == Tok::Word) return it->second;
    auto v = ParseInt(t.text);
    if (!v) throw AsmError(t.line, "unknown type '" + t.text + "'");
    return ToWord(t, *v);
}

// The two range tests need the array constants to be numbered in one run, in the order int to
// struct; the other array types are tested one by one. Variable uses the answer to choose the
// default rank, so a new array type has to be added here too.
bool IsArrayType(int32_t t) {
    return (t >= kTypeIntArray && t <= kTypeStructArray) || (t >= kTypeRefIntArray && t <= kTypeRefStructArray) ||
           t == kTypeIntLikeArray || t == kTypeRefIntLikeArray || t == kTypeBoolArray || t == kTypeRefBoolArray ||
           t == kTypeLongIntArray || t == kTypeRefLongIntArray;
}

// ---- the assembler ------------------------------------------------------------

class Assembler {
public:
    explicit Assembler(const std::string& src) : toks_(Lexer(src).All()) {}

    // The order is fixed: parsing gives labels their offsets, collecting numbers the declared
    // names, and only then can operands be resolved. The payload is assigned at the very end, so
    // an error leaves the caller's vector as it was.
    void Run(std::vector<uint8_t>* payload) {
        Parse();
        Collect();
        // Until a VERS or shape chunk sets a version, records are written in the layout for
        // version 0.
        version_ = 0;
        for (const Chunk& c : chunks_) Emit(c);
        *payload = std::move(out_);
    }

    const std::map<std::string, Token>& ContainerOptions() const { return container_; }

    // The debug information of what Run assembled (see vdbasm.h).
    void WriteDebugInfo(const std::string& source, const std::string& sourceName, VdbDebugInfo* out);

private:
    // -- parsing
    const Token& Peek() const { return toks_[i_]; }
    // The End token is never passed, so Peek stays within the list however often this is called.
    // The reference stays good because the token list does not change after construction.
    const Token& Take() {
        const Token& t = toks_[i_];
        if (t.kind != Tok::End) ++i_;
        return t;
    }
    // Options are words too, so without the last test rank=2 could be taken as a name or a number.
    bool AtValue() const { return (Peek().kind == Tok::Word || Peek().kind == Tok::String) && !Peek().option; }
    void Expect(Tok k, const char* what) {
        if (Peek().kind != k) throw AsmError(Peek().line, std::string("expected ") + what);
        Take();
    }

    void Options(std::map<std::string, Token>* opts) {
        // Takes options as long as they follow one another. A key given twice keeps its last
        // value.
        while (Peek().kind == Tok::Word && Peek().option) {
            const Token& t = Take();
            (*opts)[t.key] = t;
        }
    }

    Node ParseNode(const Schema& s) {
        Node n;
        n.line = Peek().line;
        // The order within a record is strict: plain values, then options, then the braces.
        for (int k = 0; k < s.positional; ++k) {
            if (!AtValue()) throw AsmError(Peek().line, "record needs " + std::to_string(s.positional) + " values");
            n.pos.push_back(Take());
        }
        Options(&n.opts);
        // A record kind without a child schema leaves an open brace unread, and the caller then
        // reports it as a bad next record.
        if (s.child && Peek().kind == Tok::Open) {
            Take();
            n.hasBlock = true;
            while (Peek().kind != Tok::Close) {
                if (Peek().kind == Tok::End) throw AsmError(n.line, "missing }");
                n.children.push_back(ParseNode(*s.child));
            }
            Take();
        }
        return n;
    }

    void ParseRecords(Chunk* c, const Schema& s) {
        Options(&c->opts);
        Expect(Tok::Open, "{");
        while (Peek().kind != Tok::Close) {
            if (Peek().kind == Tok::End) throw AsmError(c->line, "missing }");
            c->records.push_back(ParseNode(s));
        }
        Take();
    }

    void ParseCode(Chunk* c, bool allowInstructions) {
        Options(&c->opts);
        Expect(Tok::Open, "{");
        // Offsets are worked out while reading: after "u8 1" and "i32 5" a label stands at 1 + 4 =
        // 5. The count starts at 0 for each block, but labels_ is shared, so a label name may be
        // used only once in the whole source.
        int32_t at = 0;
        while (Peek().kind != Tok::Close) {
            const Token& t = Take();
            if (t.kind == Tok::End) throw AsmError(c->line, "missing }");
            if (t.kind != Tok::Word || t.option) throw AsmError(t.line, "unexpected '" + t.text + "' in code");
            // The size test keeps a lone ':' from becoming a label with an empty name. In a raw
            // block the test is off, and such a word is reported as an unknown item.
            if (allowInstructions && t.text.size() > 1 && t.text.back() == ':') {
                std::string name = t.text.substr(0, t.text.size() - 1);
                if (labels_.count(name)) throw AsmError(t.line, "label defined twice: " + name);
                labels_[name] = at;
                // The line is kept only for the debug information, which names where a function's
                // code begins.
                labelLines_[name] = t.line;
                continue;
            }
            CodeItem item;
            item.kind = CodeItem::Instr;
            item.line = t.line;
            item.offset = at;
            // The number is the size in bytes of a fixed item. It isn't used for bytes and str,
            // whose size comes from their text.
            static const std::map<std::string, std::pair<CodeItem::Kind, int>> raw = {
                {"u8", {CodeItem::U8, 1}}, {"u16", {CodeItem::U16, 2}}, {"i32", {CodeItem::I32, 4}},
                {"f32", {CodeItem::F32, 4}}, {"bytes", {CodeItem::Bytes, 0}}, {"str", {CodeItem::Bytes, 1}}};
            auto r = raw.find(t.text);
            if (r != raw.end()) {
                item.kind = r->second.first;
                if (!AtValue()) throw AsmError(t.line, t.text + " needs a value");
                item.value = Take();
                if (item.kind == CodeItem::Bytes) {
                    // str adds the closing zero before the size is taken, so "str abc" advances by
                    // 4 and "bytes abc" by 3.
                    if (t.text == "str") item.value.text.push_back('\0');
                    at += int32_t(item.value.text.size());
                } else {
                    at += r->second.second;
                }
                c->code.push_back(item);
                continue;
            }
            if (!allowInstructions) throw AsmError(t.line, "unknown raw item '" + t.text + "'");
            item.op = orvanevm::FindOpcodeByName(t.text);
            if (!item.op) throw AsmError(t.line, "unknown instruction '" + t.text + "'");
            for (int k = 0; k < item.op->operandCount; ++k) {
                if (!AtValue()) throw AsmError(t.line, t.text + " needs " + std::to_string(item.op->operandCount) + " operands");
                item.operands.push_back(Take());
            }
            // This size must equal what EmitCode writes, which is two bytes for the code and four
            // for each operand. If the two differed, the labels after the instruction would point
            // to the wrong place.
            at += orvanevm::InstructionSize(*item.op);
            c->code.push_back(item);
        }
        Take();
        c->codeSize = at;
    }

    void Parse() {
        while (Peek().kind != Tok::End) {
            const Token& t = Take();
            if (t.kind != Tok::Word || t.option) throw AsmError(t.line, "expected a chunk name, found '" + t.text + "'");
            Chunk c;
            c.tag = t.text;
            c.line = t.line;
            const std::string& g = c.tag;
            if (g == "VERS" || g == "KEYC" || g == "MAIN" || g == "MSGF" || g == "OJMP" || g == "GVER" || g == "shape") {
                if (!AtValue()) throw AsmError(t.line, g + " needs a value");
                c.arg = Take();
            } else if (g == "container") {
                // Container options describe the header around the payload, so they are stored
                // apart and no chunk is made. Several container lines add up, and a later value
                // replaces an earlier one for the same key.
                Options(&container_);
                continue;
            } else if (g == "CODE") {
                ParseCode(&c, true);
            } else if (g == "raw") {
                ParseCode(&c, false);
            } else if (g == "MSG0" || g == "STR0" || g == "FNAM" || g == "OBJG") {
                ParseRecords(&c, kOneSchema);
            } else if (g == "SLBL") {
                ParseRecords(&c, kTwoSchema);
            } else if (g == "FUNC" || g == "FNCT" || g == "STRT") {
                ParseRecords(&c, kFuncSchema);
            } else if (g == "GLOB") {
                ParseRecords(&c, kTwoSchema);
            } else if (g == "GSET") {
                ParseRecords(&c, kThreeSchema);
            } else if (g == "SWI0") {
                ParseRecords(&c, kSwitchSchema);
            } else if (g == "HLL0") {
                ParseRecords(&c, kHllLibSchema);
            } else {
                throw AsmError(t.line, "unknown chunk '" + g + "'");
            }
            // The reference g points into c and must not be used after this move.
            chunks_.push_back(std::move(c));
        }
    }

    // -- symbols: a later chunk's declaration of a name wins, as in the loader
    void Collect() {
        for (const Chunk& c : chunks_) {
            // Declarations: the later of equal names, as the loader's maps keep
            // it. Texts: the first, so that a constant names its first copy.
            auto index = [&](std::map<std::string, int32_t>* m, size_t at, bool later) {
                // The first-or-later rule holds within one chunk. STR0 with a, b, a maps a to 0,
                // while FUNC with f, g, f maps f to 2.
                std::map<std::string, int32_t> fresh;
                for (size_t i = 0; i < c.records.size(); ++i) {
                    if (later) fresh[c.records[i].pos[at].text] = int32_t(i);
                    else fresh.emplace(c.records[i].pos[at].text, int32_t(i));
                }
                // Entries of this chunk replace those of an earlier one with the same tag, for
                // texts as well as for declarations. Names that occur only in the earlier chunk
                // remain known.
                for (auto& [k, v] : fresh) (*m)[k] = v;
            };
            if (c.tag == "FUNC") index(&functions_, 0, true);
            else if (c.tag == "STRT") index(&structs_, 0, true);
            else if (c.tag == "STR0") index(&strings_, 0, false);
            else if (c.tag == "MSG0") index(&messages_, 0, false);
            else if (c.tag == "GLOB") index(&globals_, 1, true);
            else if (c.tag == "FNCT") index(&functionTypes_, 0, true);
            else if (c.tag == "OBJG") {
                // Groups are numbered on through all OBJG chunks and the first of equal names
                // keeps its number. A repeated name still uses one up: a, b, a and then c in a
                // second chunk give a = 0, b = 1 and c = 3.
                for (const Node& n : c.records) groups_.emplace(n.pos[0].text, int32_t(groupCount_++));
            } else if (c.tag == "SWI0") {
                for (size_t i = 0; i < c.records.size(); ++i)
                    if (const Token* nm = c.records[i].Opt("name")) switches_[nm->text] = int32_t(i);
            } else if (c.tag == "HLL0") {
                // Unlike the other tables, a later HLL0 chunk replaces the earlier one completely.
                hll_.clear();
                for (size_t i = 0; i < c.records.size(); ++i) {
                    auto& lib = hll_[c.records[i].pos[0].text];
                    lib.first = int32_t(i);
                    for (size_t k = 0; k < c.records[i].children.size(); ++k)
                        lib.second.emplace(c.records[i].children[k].pos[0].text, int32_t(k));
                }
            }
        }
    }

    int32_t Resolve(const Token& t, const std::map<std::string, int32_t>& m, const char* what) {
        // An unquoted number is taken as the index itself, with no check against the table. A
        // function whose name is 12 must therefore be written in quotes to be found by name.
        if (t.kind == Tok::Word) {
            if (auto v = ParseInt(t.text)) return ToWord(t, *v);
        }
        auto it = m.find(t.text);
        if (it == m.end()) throw AsmError(t.line, std::string("unknown ") + what + " '" + t.text + "'");
        return it->second;
    }
    int32_t Function(const Token& t) { return Resolve(t, functions_, "function"); }
    int32_t Struct(const Token& t) { return Resolve(t, structs_, "struct"); }
    int32_t Label(const Token& t) { return Resolve(t, labels_, "label"); }

    // -- output
    void Bytes(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        out_.insert(out_.end(), b, b + n);
    }
    // Reads exactly four bytes. The tags that come here passed the list in Parse and all have four
    // letters; the longer pseudo names are handled before.
    void Tag(const char* t) { Bytes(t, 4); }
    void I32(int32_t v) {
        // Shifting fixes the order as little-endian, whatever the machine that runs the assembler
        // uses.
        uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        Bytes(b, 4);
    }
    void U16(uint16_t v) {
        uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        Bytes(b, 2);
    }
    void F32(float f) {
        int32_t v;
        std::memcpy(&v, &f, 4);
        I32(v);
    }
    // The text's own length is used, so a zero byte written with an escape is kept inside and the
    // closing zero follows it.
    void Text(const std::string& s) { Bytes(s.data(), s.size()), out_.push_back(0); }

    int32_t OptInt(const Node& n, const char* key, int32_t def) {
        const Token* t = n.Opt(key);
        return t ? IntOf(*t) : def;
    }
    // A count option changes only the number written. The records themselves are all still
    // emitted.
    void Count(const Chunk& c, size_t n) {
        auto it = c.opts.find("count");
        I32(it != c.opts.end() ? IntOf(it->second) : int32_t(n));
    }

    // type NAME [struct=S] [rank=N]; arrays default to rank 1.
    void Variable(const Node& v, bool global) {
        // The source gives the type before the name, but the image stores the name first.
        int32_t type = TypeOf(v.pos[0]);
        Text(v.pos[1].text);
        I32(type);
        const Token* st = v.Opt("struct");
        I32(st ? Struct(*st) : -1);
        I32(OptInt(v, "rank", IsArrayType(type) ? 1 : 0));
        // The group word exists only for globals and only from version 5 on, with -1 for a global
        // outside any group.
        if (global && version_ >= 5) {
            const Token* g = v.Opt("group");
            I32(g ? Resolve(*g, groups_, "group") : -1);
        }
    }
    void Variables(const Node& n, const char* countKey) {
        // As with Count, the option replaces the written number while all children still follow.
        I32(OptInt(n, countKey, int32_t(n.children.size())));
        for (const Node& v : n.children) Variable(v, false);
    }

    void Emit(const Chunk& c) {
        const std::string& g = c.tag;
        if (g == "shape") {
            // Sets the record layout without writing a byte, which serves a source that has no
            // VERS chunk or wants a layout other than the one it states.
            version_ = IntOf(c.arg);
            return;
        }
        if (g == "raw") {
            // Raw items go out bare, with neither a tag nor a size before them.
            EmitCode(c, false);
            return;
        }
        Tag(g.c_str());
        if (g == "VERS") {
            // The version acts from here on, so VERS has to stand before the FUNC and GLOB chunks
            // whose layout depends on it.
            version_ = IntOf(c.arg);
            I32(version_);
        } else if (g == "KEYC" || g == "GVER") {
            I32(IntOf(c.arg));
        } else if (g == "MAIN" || g == "MSGF" || g == "OJMP") {
            I32(Function(c.arg));
        } else if (g == "CODE") {
            auto it = c.opts.find("size");
            // The default is the size counted while parsing. A size option changes the stored
            // number but not the bytes after it.
            I32(it != c.opts.end() ? IntOf(it->second) : c.codeSize);
            EmitCode(c, true);
        } else if (g == "MSG0" || g == "STR0" || g == "FNAM" || g == "OBJG") {
            Count(c, c.records.size());
            for (const Node& n : c.records) Text(n.pos[0].text);
        } else if (g == "SLBL") {
            Count(c, c.records.size());
            for (const Node& n : c.records) {
                Text(n.pos[0].text);
                I32(IntOf(n.pos[1]));
            }
        } else if (g == "FUNC") {
            Count(c, c.records.size());
            for (const Node& n : c.records) {
                const Token* e = n.Opt("entry");
                // Without an entry option, a label with the function's own name gives the entry,
                // and 0 is used if there is none. The count test comes first because operator[]
                // would add a missing label to the table.
                int32_t entry = e ? Label(*e) : (labels_.count(n.pos[0].text) ? labels_[n.pos[0].text] : 0);
                I32(entry);
                Text(n.pos[0].text);
                I32(OptInt(n, "scenario", 0));
                const Token* ret = n.Opt("ret");
                I32(ret ? TypeOf(*ret) : 0);
                const Token* rs = n.Opt("retstruct");
                I32(rs ? Struct(*rs) : -1);
                I32(OptInt(n, "args", 0));
                // From version 4 on a crc word stands between the variable count and the
                // variables, so Variables, which writes both together, can't be used for this
                // layout.
                if (version_ >= 4) {
                    I32(OptInt(n, "vars", int32_t(n.children.size())));
                    I32(OptInt(n, "crc", 0));
                    for (const Node& v : n.children) Variable(v, false);
                } else {
                    Variables(n, "vars");
                }
            }
        } else if (g == "FNCT") {
            // This chunk has one more word between its tag and its count, 0 by default.
            auto it = c.opts.find("unused");
            I32(it != c.opts.end() ? IntOf(it->second) : 0);
            Count(c, c.records.size());
            for (const Node& n : c.records) {
                Text(n.pos[0].text);
                const Token* ret = n.Opt("ret");
                I32(ret ? TypeOf(*ret) : 0);
                const Token* rs = n.Opt("retstruct");
                I32(rs ? Struct(*rs) : -1);
                I32(OptInt(n, "args", 0));
                Variables(n, "vars");
            }
        } else if (g == "STRT") {
            Count(c, c.records.size());
            for (const Node& n : c.records) {
                Text(n.pos[0].text);
                const Token* ct = n.Opt("ctor");
                // -1 marks a struct without this function, since 0 is the index of a real one.
                I32(ct ? Function(*ct) : -1);
                const Token* dt = n.Opt("dtor");
                I32(dt ? Function(*dt) : -1);
                Variables(n, "members");
            }
        } else if (g == "GLOB") {
            Count(c, c.records.size());
            for (const Node& n : c.records) Variable(n, true);
        } else if (g == "GSET") {
            Count(c, c.records.size());
            for (const Node& n : c.records) {
                I32(Resolve(n.pos[0], globals_, "global"));
                int32_t type = TypeOf(n.pos[1]);
                I32(type);
                // The type decides the form of the value: a float is stored as its four bytes, a
                // string as text with a closing zero, and other types as a number.
                if (type == kTypeFloat) F32(FloatOf(n.pos[2]));
                else if (type == kTypeString) Text(n.pos[2].text);
                else I32(IntOf(n.pos[2]));
            }
        } else if (g == "SWI0") {
            Count(c, c.records.size());
            for (const Node& n : c.records) {
                const Token& k = n.pos[0];
                // The two words are shorthand for the kinds 2 and 4; any other kind has to be
                // given as a number.
                int32_t kind = k.text == "int" ? 2 : k.text == "string" ? 4 : IntOf(k);
                I32(kind);
                const Token* d = n.Opt("default");
                I32(d ? Label(*d) : -1);
                I32(OptInt(n, "cases", int32_t(n.children.size())));
                for (const Node& cs : n.children) {
                    const Token& key = cs.pos[0];
                    // A quoted key is stored as the index of that text among the string constants,
                    // so the text must also stand in an STR0 chunk.
                    if (key.kind == Tok::String) I32(Resolve(key, strings_, "string constant"));
                    else I32(IntOf(key));
                    I32(Label(cs.pos[1]));
                }
            }
        } else if (g == "HLL0") {
            Count(c, c.records.size());
            for (const Node& lib : c.records) {
                Text(lib.pos[0].text);
                I32(OptInt(lib, "functions", int32_t(lib.children.size())));
                for (const Node& f : lib.children) {
                    Text(f.pos[0].text);
                    const Token* ret = f.Opt("ret");
                    I32(ret ? TypeOf(*ret) : 0);
                    I32(OptInt(f, "params", int32_t(f.children.size())));
                    for (const Node& p : f.children) {
                        Text(p.pos[1].text);
                        I32(TypeOf(p.pos[0]));
                    }
                }
            }
        }
    }

    // The operand kind from the opcode table decides in which name table a word is looked up.
    // Operands must be resolved from left to right, because a library function depends on the
    // library operand before it.
    int32_t Operand(const CodeItem& item, int k) {
        const Token& t = item.operands[size_t(k)];
        switch (item.op->operands[k]) {
        case OperandKind::CodeOffset: return Label(t);
        case OperandKind::Function: return Function(t);
        case OperandKind::StructType: return Struct(t);
        case OperandKind::String:
            // Only quoted text is searched among the constants. An unquoted word must be the index
            // itself.
            if (t.kind == Tok::String) return Resolve(t, strings_, "string constant");
            return IntOf(t);
        case OperandKind::Float: {
            float f = FloatOf(t);
            int32_t v;
            // A float operand travels as its bit pattern in a 32-bit word, so 1.0 is returned as
            // 0x3F800000.
            std::memcpy(&v, &f, 4);
            return v;
        }
        case OperandKind::Number:
            // A plain number operand has three forms: quoted text is the index of a message, a
            // word that names a switch is the index of that switch, and anything else must be a
            // number. Numbers are tested before switch names.
            if (t.kind == Tok::String) return Resolve(t, messages_, "message");
            if (!ParseInt(t.text) && switches_.count(t.text)) return switches_[t.text];
            return IntOf(t);
        case OperandKind::HllLibrary: {
            if (t.kind == Tok::Word && ParseInt(t.text)) {
                // A library given by number leaves no name to look functions up in, so the
                // function after it has to be a number as well.
                libName_.clear();
                return IntOf(t);
            }
            auto it = hll_.find(t.text);
            if (it == hll_.end()) throw AsmError(t.line, "unknown library '" + t.text + "'");
            libName_ = t.text;
            // The pair holds the library's index first and its function table second.
            return it->second.first;
        }
        case OperandKind::HllFunction: {
            if (t.kind == Tok::Word && ParseInt(t.text)) return IntOf(t);
            auto lib = hll_.find(libName_);
            if (libName_.empty() || lib == hll_.end())
                throw AsmError(t.line, "a library function by name needs its library by name");
            auto it = lib->second.second.find(t.text);
            if (it == lib->second.second.end()) throw AsmError(t.line, "unknown library function '" + t.text + "'");
            return it->second;
        }
        default: return IntOf(t);
        }
    }

    void EmitCode(const Chunk& c, bool instructions) {
        (void)instructions;
        for (const CodeItem& item : c.code) {
            switch (item.kind) {
            case CodeItem::Instr: {
                U16(item.op->code);
                // Cleared for each instruction so that a function name can't be looked up in the
                // library of an earlier one.
                libName_.clear();
                for (int k = 0; k < item.op->operandCount; ++k) I32(Operand(item, k));
                break;
            }
            // The value must fit 32 bits, and then its low 8 bits are kept, so -1 gives 0xFF.
            case CodeItem::U8: out_.push_back(uint8_t(IntOf(item.value))); break;
            case CodeItem::U16: U16(uint16_t(IntOf(item.value))); break;
            case CodeItem::I32: I32(IntOf(item.value)); break;
            case CodeItem::F32: F32(FloatOf(item.value)); break;
            case CodeItem::Bytes: Bytes(item.value.text.data(), item.value.text.size()); break;
            }
        }
    }

    std::vector<Token> toks_;
    size_t i_ = 0;
    std::vector<Chunk> chunks_;
    std::map<std::string, Token> container_;
    std::map<std::string, int32_t> functions_, structs_, strings_, messages_, globals_, functionTypes_, groups_,
        labels_, switches_;
    std::map<std::string, int> labelLines_;
    size_t groupCount_ = 0;
    // Library name to its index and to a table of its function names with their indexes.
    std::map<std::string, std::pair<int32_t, std::map<std::string, int32_t>>> hll_;
    // The library that the current instruction named, empty if it gave a number or none yet.
    std::string libName_;
    int32_t version_ = 0;
    std::vector<uint8_t> out_;
};

// ---- debug information ----------------------------------------------------------

// Little-endian words and NUL-ended texts, as both debug files store them.
struct DebugOut {
    std::vector<uint8_t> bytes;
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void Str(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
    }
    void Raw(const std::string& s) { bytes.insert(bytes.end(), s.begin(), s.end()); }
};

// Where the debug records name the source: a root folder, then the file.
const char* const kDebugRoot = "src\\";

void Assembler::WriteDebugInfo(const std::string& source, const std::string& sourceName, VdbDebugInfo* out) {
    // The text is stored as Shift-JIS: a UTF-8 source is converted (lines
    // stay where they are), anything else is taken as it is.
    std::string text;
    // False when the source isn't valid UTF-8 or holds a character CP932 lacks. The original bytes
    // are then stored, and columns have to be counted in these too.
    const bool convert = Utf8ToCp932(source, &text);
    if (!convert) text = source;
    std::string name;
    if (!Utf8ToCp932(sourceName, &name)) name = sourceName;
    const std::string path = kDebugRoot + name;

    // Byte offsets of the source lines, for columns in the stored text.
    std::vector<size_t> lineStart{0};
    for (size_t i = 0; i < source.size(); ++i)
        if (source[i] == '\n') lineStart.push_back(i + 1);
    auto column = [&](const Token& t) {
        const size_t begin = lineStart[size_t(t.line - 1)];
        // Converting just the part of the line before the token gives its length in the stored
        // text. A kana before the token takes three bytes in UTF-8 but two in CP932, so the column
        // is 2 and not 3.
        std::string prefix = source.substr(begin, t.pos - begin), conv;
        return int32_t(convert && Utf8ToCp932(prefix, &conv) ? conv.size() : prefix.size());
    };

    // One entry per source line. 0xFFFFFFFF marks a line without code, because 0 is a real offset.
    std::vector<uint32_t> lines(lineStart.size(), 0xFFFFFFFFu);
    uint32_t key = 0;
    for (const Chunk& c : chunks_) {
        if (c.tag == "KEYC") key = uint32_t(IntOf(c.arg));
        if (c.tag != "CODE") continue;
        for (const CodeItem& item : c.code) {
            uint32_t& at = lines[size_t(item.line - 1)];
            // The first item on a line sets its offset: with items at 0 and 6 on one line, 0
            // stays.
            if (at == 0xFFFFFFFFu) at = uint32_t(item.offset);
        }
    }

    auto typeOf = [&](const Node& n, const char* key) -> uint32_t {
        const Token* t = n.Opt(key);
        return t ? uint32_t(TypeOf(*t)) : 0;
    };
    auto structName = [](const Token* t) -> std::string {
        // A struct given by number has no name to record, so the text is left empty, as it is when
        // the option is absent.
        return t && !ParseInt(t->text) ? t->text : std::string();
    };
    auto function = [&](DebugOut& o, const Node& n, int32_t number) {
        const std::string& fname = n.pos[0].text;
        o.U32(uint32_t(number));
        o.Str(fname);
        o.U32(0);
        o.U32(typeOf(n, "ret"));
        o.U32(0);
        o.Str(structName(n.Opt("retstruct")));
        // Counts the variables really listed, not a vars option, because the reader must find
        // exactly this many entries after it.
        o.U32(uint32_t(n.children.size()));
        for (const Node& v : n.children) {
            const int32_t type = TypeOf(v.pos[0]);
            o.U32(uint32_t(type));
            o.U32(uint32_t(OptInt(v, "rank", IsArrayType(type) ? 1 : 0)));
            o.Str(structName(v.Opt("struct")));
            o.Str(v.pos[1].text);
        }
        o.Str(path);
        const Token* e = n.Opt("entry");
        // Prefers the line of the label where the code begins, found by the same entry-or-name
        // rule as in Emit. Without such a label the line of the declaration is used.
        auto label = labelLines_.find(e ? e->text : fname);
        o.U32(uint32_t(label != labelLines_.end() ? label->second : n.line));
    };

    // Methods ("Class@name") go with their struct; every other function in the list.
    std::vector<std::pair<const Node*, int32_t>> plain;
    std::vector<const Node*> classes;
    std::map<std::string, std::vector<std::pair<const Node*, int32_t>>> methods;
    // The structs of all chunks are gathered before any function is sorted, so a FUNC chunk may
    // stand ahead of its STRT. The pointers stay good because chunks_ is not changed here.
    for (const Chunk& c : chunks_) {
        if (c.tag == "STRT")
            for (const Node& n : c.records) classes.push_back(&n);
    }
    for (const Chunk& c : chunks_) {
        if (c.tag != "FUNC") continue;
        for (size_t i = 0; i < c.records.size(); ++i) {
            const std::string& fname = c.records[i].pos[0].text;
            const size_t at = fname.find('@');
            // The '@' alone isn't enough: Foo@bar is a method only if a struct Foo is declared,
            // and otherwise it goes into the plain list.
            const bool method = at != std::string::npos &&
                                std::any_of(classes.begin(), classes.end(),
                                            [&](const Node* k) { return k->pos[0].text == fname.substr(0, at); });
            // The record's index is kept beside it, since sorting into lists would otherwise lose
            // the function's number.
            if (method) methods[fname.substr(0, at)].push_back({&c.records[i], int32_t(i)});
            else plain.push_back({&c.records[i], int32_t(i)});
        }
    }

    DebugOut p;
    p.U32(1);  // one source: the assembled text
    p.U32(uint32_t(lines.size()));
    for (uint32_t v : lines) p.U32(v);
    p.U32(1);
    p.Str(name);
    p.U32(uint32_t(text.size()));
    p.Raw(text);
    p.U32(uint32_t(plain.size()));
    for (const auto& [n, number] : plain) function(p, *n, number);
    p.U32(uint32_t(classes.size()));
    for (const Node* k : classes) {
        p.Str(k->pos[0].text);
        p.Str(path);
        p.U32(uint32_t(k->line));
        // For a struct without methods operator[] adds an empty list, and a count of 0 is written.
        const auto& list = methods[k->pos[0].text];
        p.U32(uint32_t(list.size()));
        for (const auto& [n, number] : list) function(p, *n, number);
    }

    // The symbol block: the declarations of globals and of function variables.
    DebugOut occ;
    uint32_t count = 0;
    auto occurrence = [&](uint32_t kind, const Node& v, int32_t index, uint32_t fn) {
        const Token& t = v.pos[1];
        const int32_t col = column(t);
        occ.U32(kind);
        occ.Str(t.text);
        occ.U32(uint32_t(col));
        // Lines count from 0 in this block, while the function and struct records above count them
        // from 1.
        occ.U32(uint32_t(t.line - 1));
        // The end column is the start plus the length of the name, which the lexer has already
        // turned into CP932, so both are in bytes of the stored text.
        occ.U32(uint32_t(col + int32_t(t.text.size())));
        occ.U32(0);
        occ.U32(uint32_t(index));
        occ.U32(uint32_t(TypeOf(v.pos[0])));
        occ.U32(0);
        occ.Str(structName(v.Opt("struct")));
        occ.U32(fn);
        occ.U32(0xFFFFFFFFu);  // version 1 fields: no constant value
        occ.U32(0);
        occ.U32(0);
        occ.Str("");
        ++count;
    };
    // Filled in the same pass as the symbols but meant for the second debug file, with one entry
    // per global.
    DebugOut groups;
    uint32_t globalCount = 0;
    for (const Chunk& c : chunks_) {
        if (c.tag == "GLOB") {
            for (size_t i = 0; i < c.records.size(); ++i) {
                occurrence(0, c.records[i], int32_t(i), 0);
                groups.Str(c.records[i].pos[1].text);
                groups.Str(path);
                groups.Raw(std::string(16, '\0'));
                ++globalCount;
            }
        } else if (c.tag == "FUNC") {
            // A local variable is identified by its position in the function together with the
            // function's index in its chunk.
            for (size_t i = 0; i < c.records.size(); ++i)
                for (size_t k = 0; k < c.records[i].children.size(); ++k)
                    occurrence(1, c.records[i].children[k], int32_t(k), uint32_t(i));
        }
    }
    p.Raw("VDG2");
    p.U32(1);
    p.U32(1);
    p.U32(count);
    p.bytes.insert(p.bytes.end(), occ.bytes.begin(), occ.bytes.end());

    // compressBound gives the largest size the packed data can have, so the buffer can't be too
    // small. compress2 then sets n to the real size, and the resize below cuts off the rest.
    uLongf n = compressBound(uLong(p.bytes.size()));
    std::vector<uint8_t> z(n);
    if (compress2(z.data(), &n, p.bytes.data(), uLong(p.bytes.size()), 9) != Z_OK)
        throw AsmError(0, "compression failed");
    z.resize(n);
    DebugOut a;
    a.Raw("VDBG");
    a.U32(3);
    a.Raw("KEYC");
    a.U32(key);
    // The packed size comes first and the unpacked size second, the reverse of the order in the
    // image header.
    a.U32(uint32_t(z.size()));
    a.U32(uint32_t(p.bytes.size()));
    a.bytes.insert(a.bytes.end(), z.begin(), z.end());
    out->debugA = std::move(a.bytes);

    // The second file is stored without compression.
    DebugOut v;
    v.Raw("VDG3");
    v.U32(1);
    v.U32(globalCount);
    v.bytes.insert(v.bytes.end(), groups.bytes.begin(), groups.bytes.end());
    out->debugV = std::move(v.bytes);
}

// Overwrites four bytes in place and doesn't grow the vector, so at + 4 must not exceed its size.
// The callers use 4, 8 and 12 in a 16-byte header.
void PutWord(std::vector<uint8_t>* v, size_t at, uint32_t w) {
    for (int i = 0; i < 4; ++i) (*v)[at + size_t(i)] = uint8_t(w >> (8 * i));
}

}  // namespace

bool Utf8ToCp932(const std::string& in, std::string* out) {
    // Clears the result before reading the input, so in and out must not be the same string. After
    // a failure out is left empty.
    out->clear();
    if (in.empty()) return true;
    bool ascii = true;
    for (char c : in)
        if (uint8_t(c) >= 0x80) ascii = false;
    // ASCII bytes are passed through unchanged, with no need to open a converter.
    if (ascii) {
        *out = in;
        return true;
    }
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == iconv_t(-1)) return false;
    // A character takes at most two bytes in CP932 and at least one in UTF-8, so twice the input
    // length is enough.
    std::string buf(in.size() * 2 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = buf.data();
    size_t dstLeft = buf.size();
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    // Input that is left over counts as a failure too, so a text is converted completely or not at
    // all.
    if (r == size_t(-1) || srcLeft) return false;
    buf.resize(buf.size() - dstLeft);
    *out = buf;
    return true;
}

bool AssembleVdbPayload(const std::string& source, std::vector<uint8_t>* payload, std::string* error) {
    try {
        Assembler a(source);
        a.Run(payload);
        return true;
    } catch (const AsmError& e) {
        // The message already begins with the line number. Callers may pass null if they only need
        // the result.
        if (error) *error = e.what();
        return false;
    }
}

bool AssembleVdb(const std::string& source, std::vector<uint8_t>* image, std::string* error) {
    // With a null debug pointer the source name is never used, so an empty one will do.
    return AssembleVdbWithDebugInfo(source, "", image, nullptr, error);
}

bool AssembleVdbWithDebugInfo(const std::string& source, const std::string& sourceName, std::vector<uint8_t>* image,
                              VdbDebugInfo* debug, std::string* error) {
    try {
        Assembler a(source);
        std::vector<uint8_t> payload;
        a.Run(&payload);
        // Needs the chunks and label lines that Run has left in the assembler.
        if (debug) a.WriteDebugInfo(source, sourceName, debug);
        const auto& opts = a.ContainerOptions();
        auto opt = [&](const char* k) -> const Token* {
            auto it = opts.find(k);
            return it == opts.end() ? nullptr : &it->second;
        };
        // A level that zlib doesn't accept makes compress2 fail and is reported as a compression
        // error.
        int level = opt("level") ? IntOf(*opt("level")) : 9;
        uLongf n = compressBound(uLong(payload.size()));
        std::vector<uint8_t> z(n);
        if (compress2(z.data(), &n, payload.data(), uLong(payload.size()), level) != Z_OK)
            throw AsmError(0, "compression failed");
        z.resize(n);
        // The header is 16 bytes: four for the mark, then one word at 4, the unpacked size at 8
        // and the packed size at 12.
        image->assign(16, 0);
        std::memcpy(image->data(), "ZI2", 3);
        if (const Token* m = opt("magic")) {
            // A mark shorter than four bytes replaces only the front: magic=AB turns "ZI2" into
            // "AB2" with the zero byte after it.
            for (size_t i = 0; i < 4; ++i) (*image)[i] = i < m->text.size() ? uint8_t(m->text[i]) : (*image)[i];
        }
        // Comes after magic, so it wins for the fourth byte when both are given.
        if (const Token* b = opt("byte3")) (*image)[3] = uint8_t(IntOf(*b));
        PutWord(image, 4, opt("word4") ? uint32_t(IntOf(*opt("word4"))) : 0);
        // The two size options change the header only; the packed data stays complete.
        PutWord(image, 8, opt("unpacked") ? uint32_t(IntOf(*opt("unpacked"))) : uint32_t(payload.size()));
        PutWord(image, 12, opt("packed") ? uint32_t(IntOf(*opt("packed"))) : uint32_t(z.size()));
        image->insert(image->end(), z.begin(), z.end());
        // Added after the sizes are set, so the packed size does not count these bytes.
        if (const Token* t = opt("trailing")) image->insert(image->end(), t->text.begin(), t->text.end());
        if (const Token* t = opt("truncate")) {
            int32_t keep = IntOf(*t);
            // Cutting comes last and counts from the start of the header, trailing bytes included:
            // truncate=20 keeps the header and four bytes after it. A negative length, or one not
            // below the image size, leaves the image whole.
            if (keep >= 0 && size_t(keep) < image->size()) image->resize(size_t(keep));
        }
        return true;
    } catch (const AsmError& e) {
        if (error) *error = e.what();
        return false;
    }
}

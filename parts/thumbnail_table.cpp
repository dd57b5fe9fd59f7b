/*
 * Reads pairs of integers from a text file into a map and reports whether the text was well
 * formed. LoadThumbnailCGTable clears the map and fetches the bytes, then ParseThumbnailCGTable,
 * which does not clear it, takes tokens three at a time and converts the numbers with ScanInt.
 */
#include "parts/thumbnail_table.h"

#include <climits>
#include <string>
#include <vector>

#include "base/fileutil.h"
#include "base/usernotice.h"
#include "parts/table_tokenizer.h"

namespace fenna {

namespace {
// What "%d" takes of a token: an optional sign and at least one digit; the
// value saturates at the int range.
bool ScanInt(const std::string& text, int* out) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    const size_t digits = i;
    // v stops growing once it exceeds INT_MAX, so it cannot overflow however many digits follow;
    // the clamp below then settles the value.
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (v <= INT_MAX) v = v * 10 + (text[i] - '0');
    // A lone sign or a word fails here, while "12ab" passes as 12 because whatever follows the
    // digits is ignored.
    if (i == digits) return false;
    if (negative) v = -v;
    *out = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
    return true;
}
}  // namespace

bool LoadThumbnailCGTable(std::map<int, int>& table, std::string_view path) {
    table.clear();
    if (!base::IsFileExist(path)) return true;
    std::vector<uint8_t> data;
    if (!base::ReadFileToVector(path, &data)) return false;
    return ParseThumbnailCGTable(table, reinterpret_cast<const char*>(data.data()), data.size());
}

bool ParseThumbnailCGTable(std::map<int, int>& table, const char* data, size_t size) {
    TableTokenizer tokens(data, size);
    std::string first, comma, second;
    TableTokenizer::Kind kind;
    for (;;) {
        // The text may end only here, between pairs; running out after a key or a comma is a
        // failure.
        if (!tokens.Next(first, kind)) return kind == TableTokenizer::kEnd;
        if (!tokens.Next(comma, kind) || kind != TableTokenizer::kSymbol || comma != ",") return false;
        if (!tokens.Next(second, kind)) return false;
        int key, value;
        if (!ScanInt(first, &key) || !ScanInt(second, &value)) return false;
        if (table.count(key)) base::ShowErrorMessage("セーブサムネイルＣＧ番号対応表の【 %d 】番は既に記述されています", key);
        table[key] = value;
    }
}

}  // namespace fenna

/*
 * Unpacks tables of integer and text columns and answers queries on the current one, which is the
 * table loaded or selected last. Load first looks for the name among the tables already held and
 * reads the file if it finds none; LoadFromMemory checks the header, inflates the payload and
 * parses it. The getters all work on current_, so a successful load has to come before them. One
 * global state, made by CreateComponent and deleted by DestroyComponent, serves the callers of
 * State().
 */
#include "resources/zcx/zcx_loader.h"

#include <new>

#include "include/bytereader.h"
#include "include/istring.h"
#include "base/fileutil.h"
#include "base/shellmemory.h"
#include "base/usernotice.h"
#include "common/zlib_util.h"

namespace zcxloader {
namespace {
ZCXState* g_state = nullptr;
}

// Drops any earlier state first, so a second call starts empty without a leak. Pointers obtained
// from State() before the call dangle afterwards.
bool CreateComponent() {
    DestroyComponent();
    g_state = new (std::nothrow) ZCXState;
    return true;
}

void DestroyComponent() {
    delete g_state;
    g_state = nullptr;
}

ZCXState* State() { return g_state; }

bool ZCXState::Load(const char* name) {
    // Names are compared byte for byte, so another spelling or case of the same path loads a
    // second table.
    for (const auto& t : tables_)
        if (t->name == name) {
            current_ = t.get();
            return true;
        }
    std::vector<uint8_t> bytes;
    if (!base::ReadFileToVector(name, &bytes)) return base::ShowErrorMessage("【 %s 】の読み込みに失敗しました", name);
    return LoadFromMemory(name, bytes.data(), bytes.size());
}

// Does not look the name up itself; Load does that beforehand. The table is built apart and joined
// to the state at the very end, so a failure at any step leaves the current table as it was.
bool ZCXState::LoadFromMemory(const char* name, const uint8_t* data, size_t size) {
    // An empty file counts as success but adds no table, and the previous one stays current. Here
    // data may be null.
    if (size == 0) return true;
    ByteReader r(data, size);
    std::string tag;
    if (!r.ReadFixedString(4, &tag)) return base::ShowErrorMessage("【 %s 】\nチャンクの読み込みに失敗しました", name);
    // The explicit length 4 takes in the terminating zero, so the tag must be Z, C, X and a zero
    // byte.
    if (tag != std::string("ZCX", 4)) return base::ShowErrorMessage("【 %s 】\nチャンクが違います", name);
    int32_t version, packed, unpacked;
    if (!r.ReadInt(&version)) return base::ShowErrorMessage("【 %s 】\nバージョンの読み込みに失敗しました", name);
    if (version != 0) return base::ShowErrorMessage("【 %s 】\n未対応のバージョンです", name);
    if (!r.ReadInt(&packed) || !r.ReadInt(&unpacked)) return base::ShowErrorMessage("【 %s 】\n読み込みに失敗しました", name);
    // The sizes are signed, so this must come before the casts to size_t: -1 would turn into a
    // huge size.
    if (packed < 1 || unpacked < 1) return base::ShowErrorMessage("ZCX展開サイズエラー");
    if (r.Remaining() < size_t(packed)) return base::ShowErrorMessage("【 %s 】\n読み込みに失敗しました", name);
    // A stored size that the packed bytes could never expand to is refused before allocating.
    if (!UnpackedSizePlausible(uint64_t(unpacked), uint64_t(packed)))
        return base::ShowErrorMessage("【 %s 】\n展開に失敗しました", name);
    std::vector<uint8_t> payload(static_cast<size_t>(unpacked));
    if (!InflateExact(payload.data(), payload.size(), r.cur, size_t(packed)))
        return base::ShowErrorMessage("【 %s 】\n展開に失敗しました", name);

    auto table = std::make_unique<ZCXTable>();
    table->name = name;
    ByteReader p(payload.data(), payload.size());
    int32_t ncol, nrow;
    if (!p.ReadInt(&ncol)) return base::ShowErrorMessage("【 %s 】\nフォーマット個数の取得に失敗しました", name);
    // A column count of zero or below skips this loop and gives a table without columns.
    for (int32_t i = 0; i < ncol; ++i) {
        int32_t type;
        if (!p.ReadInt(&type)) return base::ShowErrorMessage("【 %s 】\nフォーマットの取得に失敗しました", name);
        // Fails without a message, unlike the other refusals here. Later code relies on kinds
        // being 0 or 2.
        if (type != 0 && type != 2) return false;
        table->columns.push_back(type);
    }
    if (!p.ReadInt(&nrow)) return base::ShowErrorMessage("【 %s 】\nデータライン個数の取得に失敗しました", name);
    // Each cell takes at least one byte, so a row count the payload cannot hold fails as a short read.
    if (nrow > 0 && ncol > 0 && uint64_t(nrow) * uint64_t(ncol) > p.Remaining())
        return base::ShowErrorMessage("【 %s 】\nデータの取得に失敗しました", name);
    // Kept apart from rows.size(), because a table without columns has a row count but stores no
    // rows.
    table->rowCount = nrow > 0 ? nrow : 0;
    for (int32_t rI = 0; rI < nrow && ncol > 0; ++rI) {
        std::vector<ZCXCell> row(table->columns.size());
        for (size_t c = 0; c < row.size(); ++c) {
            row[c].kind = table->columns[c];
            bool ok = row[c].kind == 0 ? p.ReadInt(&row[c].value) : p.ReadString(&row[c].text);
            if (!ok) return base::ShowErrorMessage("【 %s 】\nデータの取得に失敗しました", name);
        }
        table->rows.push_back(std::move(row));
    }
    // Taken before the move below empties the pointer. The table stays at its address when tables_
    // grows, since the vector moves just the owning pointers.
    current_ = table.get();
    tables_.push_back(std::move(table));
    return true;
}

int32_t ZCXState::GetNumofLine() const { return current_ ? current_->rowCount : 0; }
int32_t ZCXState::GetNumofColumn() const { return current_ ? int32_t(current_->columns.size()) : 0; }

// Tests for negative values before casting to size_t. Without columns rows is empty, so null comes
// back for every line.
const ZCXCell* ZCXState::Cell(int32_t line, int32_t column) const {
    if (!current_ || line < 0 || size_t(line) >= current_->rows.size()) return nullptr;
    const auto& row = current_->rows[size_t(line)];
    if (column < 0 || size_t(column) >= row.size()) return nullptr;
    return &row[size_t(column)];
}

bool ZCXState::GetDataInt(int32_t line, int32_t column, int32_t* value) const {
    const ZCXCell* c = Cell(line, column);
    if (!c || c->kind != 0 || !value) return false;
    *value = c->value;
    return true;
}

bool ZCXState::GetDataString(int32_t line, int32_t column, IString* value) const {
    const ZCXCell* c = Cell(line, column);
    if (!c || c->kind != 2 || !value) return false;
    value->Set(c->text.c_str());
    return true;
}

bool ZCXState::GetDataStruct(int32_t line, IRowTarget* row) const {
    if (!current_ || line < 0 || line >= current_->rowCount || !row) return false;
    // The line is already known to be below rowCount, so no stored rows means no columns: there is
    // nothing to copy and the call succeeds.
    if (current_->rows.empty()) return true;
    const auto& cells = current_->rows[size_t(line)];
    // Column i goes to member i, and the first mismatch stops the copy with the earlier members
    // already written. Members beyond the last column are left alone.
    for (size_t i = 0; i < cells.size(); ++i) {
        int32_t idx = int32_t(i);
        if (cells[i].kind == 0) {
            if (row->MemberType(idx) != 10 || !row->SetInt(idx, cells[i].value)) return false;
        } else if (cells[i].kind == 2) {
            if (row->MemberType(idx) != 12 || !row->SetString(idx, cells[i].text.c_str())) return false;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace zcxloader

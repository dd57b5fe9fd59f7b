#include "debugger/varwatch/var_model.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/fileutil.h"
#include "base/pathutil.h"
#include "include/bytereader.h"
#include "include/component.h"
#include "include/interface_map.h"
#include "include/ivm.h"
#include "include/vm_services.h"

namespace dpvariable {

namespace {

constexpr char kRoot[] = "ルート";
constexpr char kSystem[] = "System";
constexpr size_t kDemangleLimit = 4096;

std::string Format(const char* fmt, int32_t v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

std::string Boxed(int32_t v) { return Format("<%7d>", v); }

std::string FloatText(int32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.5f", double(f));
    return buf;
}

bool HasRankSuffix(int type) {
    switch (type) {
    case 14: case 15: case 16: case 17: case 22: case 23: case 24: case 25:
    case 30: case 32: case 50: case 52: case 58: case 60:
        return true;
    default:
        return false;
    }
}

// The component between the first and the second backslash, "ルート" with fewer.
std::string GroupOfPath(const char* p, size_t n) {
    size_t first = std::string::npos;
    for (size_t i = 0; i < n;) {
        const uint8_t c = uint8_t(p[i]);
        if (IsVarLeadByte(c)) {
            i += 2;
            continue;
        }
        if (c == '\\') {
            if (first == std::string::npos) {
                first = i;
            } else {
                return std::string(p + first + 1, i - first - 1);
            }
        }
        ++i;
    }
    return kRoot;
}

}  // namespace

// A match never begins on a second byte.
bool ContainsAtCharacter(const std::string& name, const std::string& part) {
    const size_t n = name.size(), l = part.size();
    if (l > n) return false;
    for (size_t s = 0; s <= n - l;) {
        if (std::memcmp(name.data() + s, part.data(), l) == 0) return true;
        s += IsVarLeadByte(uint8_t(name[s])) ? 2 : 1;
    }
    return false;
}

namespace {

int Len(const std::optional<std::string>& t) { return t ? int(t->size()) : 0; }

}  // namespace

std::string GroupFileName(const std::string& codeName) { return base::RemoveExtension(codeName) + ".DebugV"; }

bool CVarModel::Init(const MessageFn& message) {
    auto* system = static_cast<IMainSystem*>(GetGlobalInterface(IID_MainSystem));
    if (!system) return false;
    auto say = [&](const char* text) {
        if (message) message(text);
        return false;
    };
    auto* vm = static_cast<IVM*>(system->GetInterface(IID_VM));
    if (!vm) return say("IMainSystemからIVMの取得に失敗しました");
    auto* debug = static_cast<IVMDebug*>(vm->GetInterface(IID_VMDebug));
    if (!debug) return say("IVMからIVMDebugの取得に失敗しました");
    auto* pages = static_cast<IVMDebugPage3*>(vm->GetInterface(IID_VMDebugPage3));
    if (!pages) return say("IVMからIVMDebugPage3の取得に失敗しました");
    auto* vdb = static_cast<IVMDebugVdbFile*>(vm->GetInterface(IID_VMDebugVdbFile));
    if (!vdb) return say("IVMからIVMDebugVdbFileの取得に失敗しました");
    Attach(debug, pages, vdb);
    return true;
}

void CVarModel::Attach(IVMDebug* debug, IVMDebugPage3* pages, IVMDebugVdbFile* vdb) {
    debug_ = debug;
    pages_ = pages;
    vdb_ = vdb;
}

// ---- the group file --------------------------------------------------------------

bool CVarModel::ReadGroupFile(const std::string& path) {
    std::vector<uint8_t> b;
    return base::ReadFileToVector(path, &b) && LoadGroupFile(b.data(), b.size());
}

bool CVarModel::LoadGroupFile(const uint8_t* data, size_t size) {
    if (loaded_) return true;
    if (!data || size < 12) return false;
    if (std::memcmp(data, "VDG3", 4) != 0 || LoadLE32(data + 4) != 1) return false;
    const int32_t count = int32_t(LoadLE32(data + 8));
    // A negative count, or one the file's bytes cannot hold, marks a damaged file.
    if (count < 0) return false;
    std::vector<std::string> names{kSystem, kRoot};
    std::map<std::string, int> table;
    size_t at = 12;
    const size_t end = size;
    auto text = [&](std::string* out) {
        const void* nul = std::memchr(data + at, 0, end - at);
        if (!nul) return false;
        const size_t n = size_t(static_cast<const uint8_t*>(nul) - (data + at));
        out->assign(reinterpret_cast<const char*>(data + at), n);
        at += n + 1;
        return true;
    };
    for (int32_t k = 0; k < count; ++k) {
        std::string name, path;
        if (at >= end || !text(&name) || at >= end || !text(&path) || end - at < 16) return false;
        at += 16;
        const std::string group = GroupOfPath(path.data(), path.size());
        const auto it = std::find(names.begin(), names.end(), group);
        int index = int(it - names.begin());
        if (it == names.end()) names.push_back(group);
        table[name] = index;
    }
    groupNames_ = std::move(names);
    groupOfName_ = std::move(table);
    groupBits_.assign(groupNames_.size(), true);
    loaded_ = true;
    return true;
}

bool CVarModel::Open(const std::string& groupFilePath) {
    if (!loaded_ && !ReadGroupFile(groupFilePath)) return false;
    if (!vdb_ || !pages_) return true;
    Filter();
    const int n = vdb_->GetNumofGlobal();
    const int g = pages_->GetGlobalPage();
    globalTypeWidth_ = 0;
    globalNameWidth_ = 0;
    globalNameIndex_.clear();
    for (int i = 0; i < n; ++i) {
        int32_t v = 0;
        if (ReadWord(g, i, &v))
            globalTypeWidth_ = std::max(globalTypeWidth_, int(GetTypeText(vdb_->GetGlobalType(i), v).size()));
        const char* name = vdb_->GetGlobalName(i);
        const std::string key = name ? name : "";
        globalNameIndex_[key] = i;
        globalNameWidth_ = std::max(globalNameWidth_, int(key.size()));
    }
    return true;
}

int CVarModel::GetGroupOf(const std::string& name) const {
    const auto it = groupOfName_.find(name);
    return it == groupOfName_.end() ? -1 : it->second;
}

bool CVarModel::InGroups(int global) const {
    const char* name = vdb_ ? vdb_->GetGlobalName(global) : nullptr;
    if (!name) return false;
    const int g = GetGroupOf(name);
    return g >= 0 && size_t(g) < groupBits_.size() && groupBits_[size_t(g)];
}

void CVarModel::Filter(const std::optional<std::string>& text) {
    if (text) filter_ = *text;
    shown_.clear();
    if (!vdb_) return;
    if (filter_.empty()) {
        const int n = vdb_->GetNumofGlobal();
        for (int i = 0; i < n; ++i)
            if (InGroups(i)) shown_.push_back(i);
        return;
    }
    for (const auto& [name, index] : globalNameIndex_)
        if (ContainsAtCharacter(name, filter_) && InGroups(index)) shown_.push_back(index);
}

void CVarModel::SetGroupChecked(int group, bool on) {
    if (group < 0 || size_t(group) >= groupBits_.size()) return;
    groupBits_[size_t(group)] = on;
    Filter();
}

bool CVarModel::IsGroupChecked(int group) const {
    return group >= 0 && size_t(group) < groupBits_.size() && groupBits_[size_t(group)];
}

std::string CVarModel::GetGroupName(int group) const {
    if (group < 0 || size_t(group) >= groupNames_.size()) return kRoot;
    return groupNames_[size_t(group)];
}

// ---- machine reads ------------------------------------------------------------------

bool CVarModel::ReadWord(int page, int word, int32_t* out) const {
    if (!pages_ || word < 0) return false;
    IMemory* m = pages_->GetPage(page);
    if (!m) return false;
    const int32_t size = m->GetSize();
    const uint8_t* b = m->GetBuffer();
    if (!b || size < 0 || word >= size / 4) return false;
    *out = int32_t(LoadLE32(b + size_t(word) * 4));
    return true;
}

bool CVarModel::PageText(int page, std::string* out) const {
    IMemory* m = pages_ ? pages_->GetPage(page) : nullptr;
    if (!m) return false;
    const int32_t size = m->GetSize();
    const char* b = reinterpret_cast<const char*>(m->GetBuffer());
    out->clear();
    if (b && size > 0) out->assign(b, strnlen(b, size_t(size)));
    return true;
}

int CVarModel::GetMemoryUsage() const {
    if (!pages_) return 0;
    int64_t sum = 0;
    const int n = pages_->GetNumofPage();
    for (int i = 0; i < n; ++i)
        if (IMemory* m = pages_->GetPage(i)) sum += std::max(0, m->GetSize());
    return int(std::min<int64_t>(sum, INT32_MAX));
}

std::optional<std::string> CVarModel::GetCurrentFunctionName() const {
    if (!pages_ || !vdb_) return std::nullopt;
    const char* n = vdb_->GetFunctionName(pages_->GetPageFunction(pages_->GetCurrentLocalPage()));
    if (!n) return std::nullopt;
    return std::string(n);
}

std::string CVarModel::StructNameOfPage(int page) const {
    const char* n = vdb_ && pages_ ? vdb_->GetStructName(pages_->GetPageStructType(page)) : nullptr;
    return n ? n : "struct";
}

std::string CVarModel::ElementStructName(int page) const {
    const char* n = vdb_ && pages_ ? vdb_->GetStructName(pages_->GetArrayStructType(page)) : nullptr;
    return n ? n : "struct";
}

std::string CVarModel::RankSuffix(int rank) const {
    if (rank == -1) return "@?";
    if (rank + 1 >= 2) return Format("@%d", rank + 1);
    return "";
}

// ---- texts of a type and its word ------------------------------------------------------

bool CVarModel::IsPlainType(int type) {
    return type == kTypeInt || type == kTypeFloat || type == kTypeString || type == kTypeFuncType ||
           type == kTypeBool || type == kTypeLint;
}

std::string CVarModel::GetValueText(int type, int32_t value) const {
    switch (type) {
    case kTypeInt:
    case kTypeLint:
        return Format("%d", value);
    case kTypeFloat:
        return FloatText(value);
    case kTypeString: {
        std::string t;
        if (!PageText(value, &t)) return "\"\"";
        return "\"" + t + "\"";
    }
    case kTypeFuncType: {
        if (value == 0) return "NULL";
        const char* n = vdb_ ? vdb_->GetFunctionName(value) : nullptr;
        return n ? std::string("&") + n : "???";
    }
    case kTypeBool:
        return value ? "true" : "false";
    default:
        return Boxed(value);
    }
}

int CVarModel::GetValueTextLength(int type, int32_t value) const {
    switch (type) {
    case kTypeInt:
    case kTypeLint:
        return int(Format("%9d", value).size());
    case kTypeString: {
        std::string t;
        return PageText(value, &t) ? int(t.size()) + 2 : 2;
    }
    case kTypeFuncType: {
        if (value <= 0) return 4;
        const char* n = vdb_ ? vdb_->GetFunctionName(value) : nullptr;
        return n ? int(std::strlen(n)) + 1 : 3;
    }
    case kTypeBool:
        return value ? 4 : 5;
    default:
        return int(GetValueText(type, value).size());
    }
}

std::string CVarModel::GetTypeText(int type, int32_t value) const {
    std::string t;
    switch (type) {
    case 0: t = "void"; break;
    case 10: t = "int"; break;
    case 11: t = "float"; break;
    case 12: t = "string"; break;
    case 13: t = StructNameOfPage(value); break;
    case 14: t = "array@int"; break;
    case 15: t = "array@float"; break;
    case 16: t = "array@string"; break;
    case 17: t = "array@" + ElementStructName(value); break;
    case 18: t = "ref int"; break;
    case 19: t = "ref float"; break;
    case 20: t = "ref string"; break;
    case 21: t = "ref " + StructNameOfPage(value); break;
    case 22: t = "ref arra@int"; break;
    case 23: t = "ref array@float"; break;
    case 24: t = "ref array@string"; break;
    case 25: t = "ref array@" + ElementStructName(value); break;
    case 27: t = "functype"; break;
    case 30: t = "array@functype"; break;
    case 31: t = "ref functype"; break;
    case 32: t = "ref array@functype"; break;
    case 47: t = "bool"; break;
    case 50: t = "array@bool"; break;
    case 51: t = "ref bool"; break;
    case 52: t = "ref array@bool"; break;
    case 55: t = "lint"; break;
    case 58: t = "array@lint"; break;
    case 59: t = "ref lint"; break;
    case 60: t = "ref arra@lint"; break;
    default: return "";
    }
    if (HasRankSuffix(type) && pages_) t += RankSuffix(pages_->GetArrayRank(value));
    return t;
}

bool CVarModel::GetArrayLabel(int page, std::string* out) const {
    if (!pages_) return false;
    switch (pages_->GetPageType(page)) {
    case 14: *out = "array@int"; break;
    case 15: *out = "array@float"; break;
    case 16: *out = "array@string"; break;
    case 17: *out = "array@" + ElementStructName(page); break;
    case 30: *out = "array@functype"; break;
    case 50: *out = "array@bool"; break;
    case 58: *out = "array@lint"; break;
    default: return false;
    }
    *out += RankSuffix(pages_->GetArrayRank(page));
    return true;
}

bool CVarModel::GetPageLabel(int page, std::string* out) const {
    if (!pages_ || !vdb_) return false;
    switch (pages_->GetPageKind(page)) {
    case kPageGlobal:
        *out = "ｸﾞﾛｰﾊﾞﾙﾍﾟｰｼﾞ";
        return true;
    case kPageLocal: {
        const char* n = vdb_->GetFunctionName(pages_->GetPageFunction(page));
        *out = n ? std::string(n) + "()" : "関数";
        return true;
    }
    case kPageString: {
        std::string t;
        *out = PageText(page, &t) ? "\"" + t + "\"" : "\"\"";
        return true;
    }
    case kPageArray:
        return GetArrayLabel(page, out);
    case kPageStruct: {
        const char* n = vdb_->GetStructName(pages_->GetPageStructType(page));
        *out = n ? n : "構造体";
        return true;
    }
    default:
        *out = "NULL";
        return true;
    }
}

int CVarModel::GetPageRefCount(int page) const { return pages_ ? pages_->GetPageRefCount(page) : -1; }

bool CVarModel::GetElementType(int arrayPage, int* type) const {
    if (!pages_) return false;
    const int t = pages_->GetPageType(arrayPage);
    if (t < 0) return false;  // no such page
    if (pages_->GetArrayRank(arrayPage) != 0) {
        *type = t;
        return true;
    }
    switch (t) {
    case 14: case 22: *type = 10; return true;
    case 15: case 23: *type = 11; return true;
    case 16: case 24: *type = 12; return true;
    case 17: case 25: *type = 13; return true;
    case 30: case 32: *type = 27; return true;
    case 50: case 52: *type = 47; return true;
    case 58: case 60: *type = 55; return true;
    default: return false;
    }
}

std::string CVarModel::DemangleFunctionName(const char* name) {
    std::string out;
    if (!name) return out;
    // Room for the text and its NUL, as the fixed result buffer had.
    auto put = [&](const std::string& s) {
        const size_t room = kDemangleLimit - 1 - out.size();
        out.append(s, 0, std::min(room, s.size()));
    };
    for (size_t i = 0; name[i] != '\0' && out.size() < kDemangleLimit - 1;) {
        const uint8_t c = uint8_t(name[i]);
        if (IsVarLeadByte(c)) {
            if (name[i + 1] == '\0') {
                put(std::string(1, char(c)));
                break;
            }
            put(std::string(name + i, 2));
            i += 2;
            continue;
        }
        if (c == '@') {
            const char next = name[i + 1];
            const std::string sofar = out;
            if (next == '0') {
                put("::" + sofar);
                break;
            }
            if (next == '1') {
                put("::~" + sofar);
                break;
            }
            if (next == '2') {
                put("::!" + sofar);
                break;
            }
            put("::");
            ++i;
            continue;
        }
        put(std::string(1, char(c)));
        ++i;
    }
    return out;
}

// ---- scopes -----------------------------------------------------------------------

int CVarModel::GetShownGlobal(int row) const {
    return row >= 0 && size_t(row) < shown_.size() ? shown_[size_t(row)] : -1;
}

int CVarModel::GetFramePage(int row) const {
    if (!pages_) return -1;
    const int d = pages_->GetCallDepth();
    if (row < 0 || row > d - 2) return -1;
    return pages_->GetCallStack(d - row - 2);
}

std::optional<std::string> CVarModel::GetFrameLabel(int row) const {
    if (!pages_ || !vdb_) return std::nullopt;
    const int p = GetFramePage(row);
    if (p < 0) return std::nullopt;
    const char* n = vdb_->GetFunctionName(pages_->GetPageFunction(p));
    if (!n) return std::nullopt;
    return DemangleFunctionName(n);
}

int CVarModel::Count(const Scope& s) const {
    if (!pages_ || !vdb_) return 0;
    switch (s.kind) {
    case ScopeKind::Pages:
        return std::max(0, pages_->GetNumofPage());
    case ScopeKind::Globals:
        return int(shown_.size());
    case ScopeKind::Function:
        return std::max(0, vdb_->GetNumofLocalVariable(pages_->GetPageFunction(pages_->GetCurrentLocalPage())));
    case ScopeKind::Stack:
        return std::max(0, pages_->GetCallDepth() - 1);
    case ScopeKind::Local:
        return std::max(0, vdb_->GetNumofLocalVariable(pages_->GetPageFunction(s.page)));
    case ScopeKind::Struct:
        return std::max(0, vdb_->GetNumofStructMember(pages_->GetPageStructType(s.page)));
    case ScopeKind::Array: {
        IMemory* m = pages_->GetPage(s.page);
        return m ? std::max(0, m->GetSize() / 4) : 0;
    }
    }
    return 0;
}

bool CVarModel::Resolve(const Scope& s, int row, Slot* slot) const {
    if (!pages_ || !vdb_ || row < 0) return false;
    switch (s.kind) {
    case ScopeKind::Globals: {
        const int g = GetShownGlobal(row);
        if (g < 0) return false;
        *slot = {pages_->GetGlobalPage(), g, vdb_->GetGlobalType(g)};
        return true;
    }
    case ScopeKind::Function:
    case ScopeKind::Local: {
        const int p = s.kind == ScopeKind::Function ? pages_->GetCurrentLocalPage() : s.page;
        const int f = pages_->GetPageFunction(p);
        if (row >= vdb_->GetNumofLocalVariable(f)) return false;
        *slot = {p, row, vdb_->GetLocalVariableType(f, row)};
        return true;
    }
    case ScopeKind::Struct: {
        const int st = pages_->GetPageStructType(s.page);
        if (row >= vdb_->GetNumofStructMember(st)) return false;
        *slot = {s.page, row, vdb_->GetStructMemberType(st, row)};
        return true;
    }
    case ScopeKind::Array: {
        int t = -1;
        if (!GetElementType(s.page, &t)) return false;
        *slot = {s.page, row, t};
        return true;
    }
    default:
        return false;
    }
}

std::optional<std::string> CVarModel::GetName(const Scope& s, int row) const {
    if (!pages_ || !vdb_) return std::nullopt;
    const char* n = nullptr;
    Slot slot;
    if (!Resolve(s, row, &slot)) return std::nullopt;
    switch (s.kind) {
    case ScopeKind::Globals: n = vdb_->GetGlobalName(slot.word); break;
    case ScopeKind::Function:
    case ScopeKind::Local: n = vdb_->GetLocalVariableName(pages_->GetPageFunction(slot.page), row); break;
    case ScopeKind::Struct: n = vdb_->GetStructMemberName(pages_->GetPageStructType(slot.page), row); break;
    default: break;
    }
    if (!n) return std::nullopt;
    return std::string(n);
}

bool CVarModel::GetType(const Scope& s, int row, int* type) const {
    Slot slot;
    if (!Resolve(s, row, &slot)) return false;
    *type = slot.type;
    return true;
}

bool CVarModel::GetValue(const Scope& s, int row, int32_t* value) const {
    Slot slot;
    return Resolve(s, row, &slot) && ReadWord(slot.page, slot.word, value);
}

bool CVarModel::GetValueText(const Scope& s, int row, std::string* out) const {
    Slot slot;
    int32_t v = 0;
    if (!Resolve(s, row, &slot) || !ReadWord(slot.page, slot.word, &v)) return false;
    *out = GetValueText(slot.type, v);
    return true;
}

bool CVarModel::GetTypeText(const Scope& s, int row, std::string* out) const {
    Slot slot;
    int32_t v = 0;
    if (!Resolve(s, row, &slot) || !ReadWord(slot.page, slot.word, &v)) return false;
    *out = GetTypeText(slot.type, v);
    return true;
}

bool CVarModel::WriteValue(const Scope& s, int row, int32_t value) {
    Slot slot;
    int32_t old = 0;
    if (!Resolve(s, row, &slot) || !ReadWord(slot.page, slot.word, &old)) return false;
    IMemory* m = pages_->GetPage(slot.page);
    std::memcpy(m->GetBuffer() + size_t(slot.word) * 4, &value, 4);  // pages hold host-order words
    return true;
}

bool CVarModel::WriteString(const Scope& s, int row, const std::string& text) {
    int32_t page = -1;
    if (!GetValue(s, row, &page)) return false;
    IMemory* m = pages_->GetPage(page);
    if (!m || text.size() >= size_t(INT32_MAX)) return false;
    const int32_t n = int32_t(text.size()) + 1;
    if (!m->Alloc(n)) return false;
    uint8_t* b = m->GetBuffer();
    if (!b || m->GetSize() < n) return false;
    std::memcpy(b, text.c_str(), size_t(n));
    return true;
}

bool CVarModel::ParseValue(int type, const std::string& text, int32_t* word) {
    switch (type) {
    case kTypeInt:
    case kTypeBool:
    case kTypeLint: {
        int v = 0;
        if (std::sscanf(text.c_str(), "%d", &v) != 1) return false;
        *word = v;
        return true;
    }
    case kTypeFloat: {
        float f = 0;
        if (std::sscanf(text.c_str(), "%f", &f) != 1) return false;
        std::memcpy(word, &f, 4);
        return true;
    }
    default:
        return false;
    }
}

int CVarModel::StructNameWidth(int structType) const {
    const auto it = structNameWidths_.find(structType);
    if (it != structNameWidths_.end()) return it->second;
    int w = 0;
    const int n = vdb_->GetNumofStructMember(structType);
    for (int i = 0; i < n; ++i)
        if (const char* name = vdb_->GetStructMemberName(structType, i)) w = std::max(w, int(std::strlen(name)));
    structNameWidths_[structType] = w;
    return w;
}

ScopeWidths CVarModel::Widths(const Scope& s) const {
    ScopeWidths w;
    if (!pages_ || !vdb_) return w;
    switch (s.kind) {
    case ScopeKind::Pages: {
        const int n = Count(s);
        std::string label;
        for (int i = 0; i < n; ++i)
            if (GetPageLabel(i, &label)) w.name = std::max(w.name, int(label.size()));
        return w;
    }
    case ScopeKind::Stack: {
        const int n = Count(s);
        for (int i = 0; i < n; ++i) w.name = std::max(w.name, Len(GetFrameLabel(i)));
        return w;
    }
    case ScopeKind::Globals: {
        w.type = globalTypeWidth_;
        w.name = globalNameWidth_;
        const int n = vdb_->GetNumofGlobal();
        const int g = pages_->GetGlobalPage();
        for (int i = 0; i < n; ++i) {
            int32_t v = 0;
            if (ReadWord(g, i, &v)) w.value = std::max(w.value, int(GetValueText(vdb_->GetGlobalType(i), v).size()));
        }
        return w;
    }
    default:
        break;
    }
    const int n = Count(s);
    for (int i = 0; i < n; ++i) {
        Slot slot;
        int32_t v = 0;
        if (!Resolve(s, i, &slot) || !ReadWord(slot.page, slot.word, &v)) continue;
        w.type = std::max(w.type, int(GetTypeText(slot.type, v).size()));
        if (s.kind == ScopeKind::Struct) {
            w.value = std::max(w.value, GetValueTextLength(slot.type, v));
        } else {
            w.value = std::max(w.value, int(GetValueText(slot.type, v).size()));
            w.name = std::max(w.name, Len(GetName(s, i)));
        }
    }
    if (s.kind == ScopeKind::Struct) w.name = StructNameWidth(pages_->GetPageStructType(s.page));
    if (s.kind == ScopeKind::Array) w.type = w.name = 0;
    return w;
}

}  // namespace dpvariable

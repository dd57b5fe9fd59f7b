#pragma once
// The variable watch's one object between the machine's debug pages and its
// views: the group file that sorts globals into folders, the globals the
// check boxes and the filter let through, and per scope the counts, names,
// types, value texts and widths the windows draw, and the writes of edited
// values. Everything but the group table, the filter and the widths kept
// below is read from the machine at every call.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "include/ivmdebug.h"

namespace dpvariable {

// Type codes the watch names (the machine's value type codes).
enum : int {
    kTypeVoid = 0,
    kTypeInt = 10,
    kTypeFloat = 11,
    kTypeString = 12,
    kTypeStruct = 13,
    kTypeFuncType = 27,
    kTypeBool = 47,
    kTypeLint = 55,
};

// The page kinds of IVMDebugPage::GetPageKind.
enum : int { kPageGlobal = 0, kPageLocal = 1, kPageString = 2, kPageArray = 3, kPageStruct = 4 };

// What a view lists. The page-bound ones take the page number too.
enum class ScopeKind { Pages, Globals, Function, Stack, Local, Struct, Array };

struct Scope {
    ScopeKind kind = ScopeKind::Globals;
    int page = -1;  // Local, Struct, Array
};

// The longest texts of a scope's three columns, in bytes.
struct ScopeWidths {
    int type = 0;
    int name = 0;
    int value = 0;
};

class CVarModel {
public:
    using MessageFn = std::function<void(const std::string&)>;

    CVarModel() = default;
    CVarModel(const CVarModel&) = delete;
    CVarModel& operator=(const CVarModel&) = delete;

    // Finds the main system in the program-wide map and the machine's three
    // debug objects; a failed lookup is told through message.
    bool Init(const MessageFn& message);
    // The three objects as the machine gives them (borrowed, never released).
    void Attach(IVMDebug* debug, IVMDebugPage3* pages, IVMDebugVdbFile* vdb);

    // Reads the group file at the first success only, then rebuilds the shown
    // globals and the global widths. A file that is missing, short, wrongly
    // marked or truncated leaves everything as it was.
    bool Open(const std::string& groupFilePath);
    bool loaded() const { return loaded_; }
    // The group file's bytes, as Open reads them: false for a damaged file,
    // which changes nothing; ignored (true) once a file is loaded.
    bool LoadGroupFile(const uint8_t* data, size_t size);

    // None keeps the stored filter text.
    void Filter(const std::optional<std::string>& text = std::nullopt);
    const std::string& filterText() const { return filter_; }
    void SetGroupChecked(int group, bool on);
    bool IsGroupChecked(int group) const;
    int GetGroupCount() const { return int(groupNames_.size()); }
    std::string GetGroupName(int group) const;
    // The group index of a global's name, -1 when the group file lacks it.
    int GetGroupOf(const std::string& name) const;

    int GetMemoryUsage() const;
    std::optional<std::string> GetCurrentFunctionName() const;

    // Rows of a scope; for Globals the rows are positions in the shown globals.
    int Count(const Scope& s) const;
    int GetShownGlobal(int row) const;  // -1 outside the list
    // Pages scope.
    bool GetPageLabel(int page, std::string* out) const;
    bool GetArrayLabel(int page, std::string* out) const;
    int GetPageRefCount(int page) const;
    // Stack scope: row 0 is the second-oldest frame, the last row the current function.
    int GetFramePage(int row) const;
    std::optional<std::string> GetFrameLabel(int row) const;

    // Variable scopes (Globals, Function, Local, Struct, Array). Array rows
    // have no name.
    std::optional<std::string> GetName(const Scope& s, int row) const;
    bool GetType(const Scope& s, int row, int* type) const;
    bool GetValue(const Scope& s, int row, int32_t* value) const;
    // The row's type and value texts; false when its word cannot be read.
    bool GetValueText(const Scope& s, int row, std::string* out) const;
    bool GetTypeText(const Scope& s, int row, std::string* out) const;
    // Stores a plain word (int, bool, lint, a float's bits, a function number).
    bool WriteValue(const Scope& s, int row, int32_t value);
    // Replaces the text of the row's string page.
    bool WriteString(const Scope& s, int row, const std::string& text);
    // Parses what was typed for a variable of the type: int, bool and lint as
    // a decimal, float as a float; false (nothing to write) when it does not.
    static bool ParseValue(int type, const std::string& text, int32_t* word);

    ScopeWidths Widths(const Scope& s) const;

    // Texts of a type code and its value word.
    std::string GetValueText(int type, int32_t value) const;
    std::string GetTypeText(int type, int32_t value) const;
    int GetValueTextLength(int type, int32_t value) const;
    bool GetElementType(int arrayPage, int* type) const;
    static bool IsPlainType(int type);
    static std::string DemangleFunctionName(const char* name);

    IVMDebug* debug() const { return debug_; }
    IVMDebugPage3* pages() const { return pages_; }
    IVMDebugVdbFile* vdb() const { return vdb_; }

private:
    struct Slot {
        int page = -1;
        int word = -1;
        int type = -1;
    };
    bool Resolve(const Scope& s, int row, Slot* slot) const;
    bool ReadWord(int page, int word, int32_t* out) const;
    bool PageText(int page, std::string* out) const;
    std::string StructNameOfPage(int page) const;
    std::string ElementStructName(int page) const;
    std::string RankSuffix(int rank) const;
    bool InGroups(int global) const;
    bool ReadGroupFile(const std::string& path);
    int StructNameWidth(int structType) const;

    IVMDebug* debug_ = nullptr;
    IVMDebugPage3* pages_ = nullptr;
    IVMDebugVdbFile* vdb_ = nullptr;
    int globalTypeWidth_ = 0;
    int globalNameWidth_ = 0;
    mutable std::map<int, int> structNameWidths_;
    std::map<std::string, int> globalNameIndex_;
    std::vector<int> shown_;
    std::map<std::string, int> groupOfName_;
    std::vector<std::string> groupNames_;
    std::vector<bool> groupBits_;
    std::string filter_;
    bool loaded_ = false;
};

// A lead byte of a two-byte character in the names and paths the watch reads.
inline bool IsVarLeadByte(uint8_t c) { return (c >= 0x80 && c <= 0xA0) || c >= 0xE0; }

// Whether part occurs in name at a character start (two-byte characters kept whole; case matters).
bool ContainsAtCharacter(const std::string& name, const std::string& part);

// The group file's name for a script image name: extension off, ".DebugV" on.
std::string GroupFileName(const std::string& codeName);

}  // namespace dpvariable

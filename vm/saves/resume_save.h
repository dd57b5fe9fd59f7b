#pragma once
// Resume saves: the whole machine state at one system call (instruction
// pointer, value stack, the four frame stacks, every page), put back so the
// script continues behind the saving call. Code positions are kept as
// function name, offset and check value, so a changed image is refused.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvanevm {
class CPellamVM;
}

namespace orvanevm::saves {

inline constexpr int32_t kResumeVersion = 8;  // written; versions 0 to 8 are read
inline constexpr int32_t kResumeStackLimit = 256;
inline constexpr int32_t kResumeValueLimit = 16384;

// The payload of the machine's current state in the layout of `version`
// (8 for files; older layouts exist for tests of the reader). False after
// "ＩＰ変換に失敗しました" or on a page that cannot be recorded.
bool BuildResumePayload(CPellamVM& vm, std::string_view key, std::span<const std::string> comments,
                        int32_t version, std::vector<uint8_t>* payload);

enum class ResumeLoadResult {
    kLoaded,
    kFailed,    // unreadable or refused file: the machine is untouched unless said otherwise
    kMismatch,  // a recorded function's check value differs; the machine is untouched
};

// Reads a payload and, only when every check holds, replaces the machine's
// state with it (free numbers rebuilt). Shows the version and key messages.
// On a mismatch, detail is "name 元CRC %08x セーブデータCRC %08x".
ResumeLoadResult LoadResumePayload(CPellamVM& vm, std::string_view key, std::span<const uint8_t> payload,
                                   std::string* detail);

// The operations of the system calls. Folder: the save folder, no trailing separator.
bool ResumeSave(CPellamVM& vm, std::string_view folder, std::string_view name, std::string_view key);
ResumeLoadResult ResumeLoad(CPellamVM& vm, std::string_view folder, std::string_view name, std::string_view key,
                            std::string* detail);
// What a failed load shows: the check-value dialog (continue keeps the state
// and answers true) or the stopping machine error (false).
bool ReportResumeLoadFailure(CPellamVM& vm, std::string_view name, ResumeLoadResult result,
                             const std::string& detail);
bool ResumeReadComments(CPellamVM& vm, std::string_view folder, std::string_view name, std::string_view key,
                        std::vector<std::string>* comments);
bool ResumeWriteComments(CPellamVM& vm, std::string_view folder, std::string_view name, std::string_view key,
                         std::span<const std::string> comments);

// Comment lists over payloads (no files).
bool ReadResumeComments(std::span<const uint8_t> payload, std::string_view key, std::vector<std::string>* comments);
bool RewriteResumeComments(std::span<const uint8_t> payload, std::string_view key,
                           std::span<const std::string> comments, std::vector<uint8_t>* out);

}  // namespace orvanevm::saves

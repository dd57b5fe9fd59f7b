// The installed-file list over arbitrary text: the tokenizer stays inside it,
// and a list that reads writes out as text that reads back to the same list.
#include <cstdint>
#include <string_view>
#include <vector>

#include "updater/install_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    updater::ListTokenizer t(text);
    std::string token;
    updater::TokenKind kind;
    for (int i = 0; i < 100000 && t.NextToken(&token, &kind); ++i) {
        if (token.size() > updater::ListTokenizer::kMaxToken) __builtin_trap();
    }
    std::vector<updater::UpdateFileEntry> list;
    if (!updater::ParseInstallFileList(text, &list)) return 0;
    // Paths with a double quote cannot be written back as they read.
    for (const auto& e : list)
        if (e.path.find('"') != std::string::npos) return 0;
    const std::string written = updater::FormatInstallFileList(list);
    std::vector<updater::UpdateFileEntry> again;
    if (!updater::ParseInstallFileList(written, &again) || again != list ||
        updater::FormatInstallFileList(again) != written)
        __builtin_trap();
    return 0;
}

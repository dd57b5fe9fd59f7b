// The format operator's formatter over arbitrary formats and arguments. The
// first byte picks the argument's kind, the next four its value, the rest
// splits at the first NUL into the format and a string argument.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "vm/strings/string_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    orvanevm::FormatArgument arg;
    arg.kind = static_cast<orvanevm::FormatArgument::Kind>(data[0] % 3);
    int32_t word;
    std::memcpy(&word, data + 1, 4);
    arg.i = word;
    std::memcpy(&arg.f, data + 1, 4);
    std::string_view rest(reinterpret_cast<const char*>(data + 5), size - 5);
    const size_t nul = rest.find('\0');
    const std::string_view format = rest.substr(0, nul);
    const std::string text(nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1));
    arg.s = text;
    const std::string out = orvanevm::ApplyFirstConversion(format, arg);
    // One conversion grows the text by at most twice the conversion limit.
    if (out.size() > format.size() + 2 * orvanevm::kConversionLimit + 16) __builtin_trap();
    orvanevm::ToFullWidth(format);
    orvanevm::TextToInt(format);
    orvanevm::FloatToText(arg.f, word);
    return 0;
}

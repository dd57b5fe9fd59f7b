// The parts engine's table tokenizer over arbitrary bytes: it always ends,
// never reads past the text, and every token it gives lies inside it.
#include <cstdint>
#include <memory>
#include <string>

#include "parts/table_tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the size: a read past the end is caught.
    std::unique_ptr<char[]> text(new char[size ? size : 1]);
    if (size) __builtin_memcpy(text.get(), data, size);
    fenna::TableTokenizer t(text.get(), size);
    std::string token;
    fenna::TableTokenizer::Kind kind;
    size_t before = 0;
    for (;;) {
        const bool comma = t.SkipComma();
        if (!comma && !t.Next(token, kind)) break;
        if (token.size() > size || t.Position() > size || t.Position() <= before) __builtin_trap();
        before = t.Position();
    }
    return 0;
}

// The log pages' markup reader and the log window's line splitter over
// arbitrary bytes, in pieces, with the line limit and the position file's reader.
#include <cstdint>
#include <string_view>
#include <vector>

#include "debugger/logviewer/log_page.h"
#include "debugger/logwindow/log_viewer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    dplogviewer::CLogWnd page("");
    page.SetLineLimit(size % 7);
    brisel::LogLines lines;
    // Cut where the input says, so that tags and characters split across appends.
    const size_t cut = size ? data[0] % (size + 1) : 0;
    for (std::string_view piece : {all.substr(0, cut), all.substr(cut)}) {
        page.AddText(piece);
        lines.Add(piece);
    }
    page.TextWithLineEnds();
    page.ColourMarks();
    lines.SaveBytes();
    brisel::WindowPos pos;
    brisel::DecodePos(std::vector<uint8_t>(data, data + size), &pos);
    return 0;
}

/*
 * Builds the names for the function-stack list from the machine's frames. Refresh starts from
 * empty lists each time and goes from frame level to local page to function number to name,
 * storing the raw name and its formatted form at the same index.
 */
#include "debugger/analysis/call_stack.h"

#include "include/sjis.h"

namespace dpanalysis {

std::string FormatFunctionName(const char* name) {
    std::string out;
    for (const char* p = name; *p;) {
        // A second byte can have the code of '@', so two-byte characters are copied whole. A lead
        // byte that ends the string is copied alone.
        if (IsSjisLead(*p) && p[1]) {
            out += p[0];
            out += p[1];
            p += 2;
            continue;
        }
        if (*p != '@') {
            out += *p++;
            continue;
        }
        const char next = p[1];
        if (next == '0' || next == '1' || next == '2') {
            const std::string cls = out;
            out += "::";
            if (next == '1') out += '~';
            if (next == '2') out += '!';
            out += cls;
            return out;
        }
        out += "::";
        ++p;
    }
    return out;
}

void CallStackModel::Refresh() {
    raw_.clear();
    shown_.clear();
    if (!Ready()) return;
    // The machine counts the bottom marker of its local-page stack as one
    // more entry; the frames are the rest.
    const int depth = pages_->GetCallDepth() - 1;
    const int n = depth - 1;
    if (depth <= 1 || n < 0) return;
    raw_.resize(size_t(n));
    shown_.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        // Level 0 is the executing function, so the order is reversed: three frames give depth 3
        // and n 2, and entries 0 and 1 take levels 1 and 0. Level 2, the outermost, is skipped.
        const int level = depth - 2 - i;
        const int page = pages_->GetCallStack(level);
        const int function = pages_->GetPageFunction(page);
        // Without a name both strings stay empty, so the entry keeps its place and later indices
        // do not shift.
        if (const char* name = file_->GetFunctionName(function)) {
            raw_[size_t(i)] = name;
            shown_[size_t(i)] = FormatFunctionName(name);
        }
    }
}

}  // namespace dpanalysis

#pragma once
// Messages of the page manager go to the error box and never stop the
// program. The sink is one function so that the machine (and tests) can
// point it elsewhere.
#include <cstdint>

namespace orvanevm {

using PageErrorSink = void (*)(const char* text);

// Answers the previous sink; null restores the default.
PageErrorSink SetPageErrorSink(PageErrorSink sink);

void ShowPageError(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace orvanevm

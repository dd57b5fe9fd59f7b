/*
 * Formats page errors and hands them to one process-wide sink, which is the error box until
 * another is set.
 */
#include "vm/pages/page_message.h"

#include <cstdarg>
#include <cstdio>

#include "base/usernotice.h"

namespace orvanevm {
namespace {

void DefaultSink(const char* text) { base::ShowErrorText(text); }

PageErrorSink g_sink = DefaultSink;

}  // namespace

PageErrorSink SetPageErrorSink(PageErrorSink sink) {
    PageErrorSink old = g_sink;
    g_sink = sink ? sink : DefaultSink;
    return old;
}

void ShowPageError(const char* format, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, format);
    // Longer messages are cut to 1023 bytes plus the terminator.
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    g_sink(text);
}

}  // namespace orvanevm

/*
 * Fills a debug-information writer with a fixed set of line tables, sources, functions, one class
 * and occurrences, and returns it by value, so a test can alter its copy before using it.
 */
#pragma once
// A small, complete debug-information file for the debugger's tests.
#include "tests/fixtures/debuginfo_writer.h"

namespace dpanalysis::testing {

inline fixtures::DebugAWriter SmallDebugA() {
    fixtures::DebugAWriter w;
    w.key = 0x1234;
    w.lineTables = {{0, 0xFFFFFFFF, 6, 12}, {}, {40, 50}};
    // The sources cover CRLF line ends, an empty text and a bare LF, none with a final line break.
    w.sources = {{"main.txt", "a\r\nb\r\nc\r\nd"}, {"sys\\empty.txt", ""}, {"sys\\b.txt", "x\ny"}};
    fixtures::DebugFunction f{7, "main", 0, 10, 3, "", {{10, 0, "", "i"}, {13, 0, "Box", "b"}}, "root\\main.txt", 1};
    fixtures::DebugFunction g{8, "main", 1, 0, 0, "", {}, "root\\sys\\b.txt", 2};
    w.functions = {f, g};
    // The constructor is listed under its class only, not among the functions above.
    fixtures::DebugFunction ctor{9, "Box@0", 0, 0, 0, "", {}, "root\\main.txt", 3};
    w.classes = {{"Box", "root\\main.txt", 3, {ctor}}};
    fixtures::DebugOccurrence o;
    o.name = "score";
    o.column = 2;
    o.line = 1;
    o.endColumn = 7;
    o.index = 4;
    o.intValue = -5;
    o.floatValue = 1.5f;
    o.stringValue = "s";
    o.extra = 9;
    w.occurrences = {{o}, {}, {o, o}};
    return w;
}

}  // namespace dpanalysis::testing

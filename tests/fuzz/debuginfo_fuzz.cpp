// Feeds arbitrary bytes to the source debugger's debug-information reader;
// what it accepts goes through the model, whose fast line lookup must agree
// with the plain one everywhere the tables name.
#include <cstddef>
#include <cstdint>

#include "debugger/analysis/analysis_model.h"
#include "debugger/analysis/line_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dpanalysis::DebugInfo info;
    if (!dpanalysis::ParseDebugInfo(data, size, &info)) return 0;
    if (info.sources.empty() || info.sources.size() != info.lineTables.size()) __builtin_trap();
    if (info.occurrences.size() != info.sources.size()) __builtin_trap();
    dpanalysis::AnalysisModel model;
    if (!model.SetDebugInfo(info)) __builtin_trap();
    int probes = 0;
    for (const auto& t : model.info.lineTables) {
        for (uint32_t v : t.offsets) {
            for (uint32_t ip : {v - 1, v, v + 1}) {
                if (model.lines.FindLine(ip) != dpanalysis::FindLineReference(model.info.lineTables, ip))
                    __builtin_trap();
            }
            if (++probes == 4096) return 0;
        }
    }
    return 0;
}

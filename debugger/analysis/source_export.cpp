#include "debugger/analysis/source_export.h"

#include "base/fileutil.h"
#include "base/usernotice.h"
#include "common/sjis_path.h"
#include "include/sjis.h"

namespace dpanalysis {

bool IsSafeExportName(std::string_view name) {
    if (name.empty()) return false;
    size_t start = 0;
    for (size_t i = 0; i <= name.size();) {
        if (i < name.size() && IsSjisLead(name[i]) && i + 1 < name.size()) {
            i += 2;
            continue;
        }
        if (i < name.size() && (name[i] == '/' || name[i] == ':' || name[i] == '\0')) return false;
        if (i == name.size() || name[i] == '\\') {
            const std::string_view part = name.substr(start, i - start);
            if (part.empty() || part == "." || part == "..") return false;
            start = i + 1;
        }
        ++i;
    }
    return true;
}

bool MakeDirectories(std::string_view path) {
    for (size_t i = 0; i < path.size();) {
        if (IsSjisLead(path[i]) && i + 1 < path.size()) {
            i += 2;
            continue;
        }
        if (path[i] == '\\' && i > 0) {
            const std::string_view head = path.substr(0, i);
            if (!base::IsDirectoryExist(head)) base::MakeDirectory(head);
        }
        ++i;
    }
    if (!path.empty() && !base::IsDirectoryExist(path)) base::MakeDirectory(path);
    return true;
}

bool ExportSources(const std::string& folder, const std::vector<SourceText>& sources) {
    for (const SourceText& s : sources) {
        if (!IsSafeExportName(s.fileName)) {
            base::DebugPrintf("出力先のフォルダの外を指すファイル名 [%s]\n", s.fileName.c_str());
            return false;
        }
    }
    const std::string root = sjis_path::AddTrailingBackslash(folder);
    for (const SourceText& s : sources) {
        const std::string path = root + s.fileName;
        MakeDirectories(sjis_path::GetDirectoryPart(path));
        const std::vector<uint8_t> bytes(s.text.begin(), s.text.end());
        if (!base::WriteVectorToFile(bytes, path)) {
            base::DebugPrintf("ファイル生成失敗 [%s][%s]\n", path.c_str(), s.fileName.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace dpanalysis

/*
 * Copies a loader's table into rows keyed by their index, which is the data number that Find looks
 * up.
 */
#include "sound/volume/wai.h"

namespace pelko {

bool CPlaxWAI::Load(IXXILoader* loader, const char* path) {
    if (!loader || !path) return false;
    // Holds a reference for the length of the call, given back on each return.
    Ref<IXXILoader> l = Ref<IXXILoader>::Share(loader);
    if (!l->Load(path)) return false;
    const int32_t columns = l->GetNumofDWORD();
    if (l->GetVersion() > kMaxVersion || (columns != 3 && columns != 4)) return false;
    const int32_t rows = l->GetNumofLink();
    for (int32_t i = 0; i < rows; ++i) {
        int32_t volume = 100;
        if (columns == 4) {
            const int32_t v = int32_t(l->GetDWORD(i, 3));
            // A volume below 1, such as 0 or -3, is taken as 100.
            if (v >= 1) volume = v;
        }
        rows_[i] = std::make_unique<CWAIInfo>(int32_t(l->GetDWORD(i, 0)), int32_t(l->GetDWORD(i, 1)),
                                              int32_t(l->GetDWORD(i, 2)), volume);
    }
    return true;
}

const CWAIInfo* CPlaxWAI::Find(int32_t number) const {
    auto it = rows_.find(number);
    return it == rows_.end() ? nullptr : it->second.get();
}

}  // namespace pelko

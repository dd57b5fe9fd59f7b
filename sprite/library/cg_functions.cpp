// CG and surface functions of the script library.
#include <cstdint>

#include "base/strutil.h"
#include "include/cgmanager.h"
#include "include/istring.h"
#include "include/ivmvalue.h"
#include "include/value_types.h"
#include "sprite/core/plax.h"
#include "sprite/library/functions.h"

namespace dravel {

// Script arguments are passed on here to the engine object, its sprite manager or the CG manager,
// each fetched again on every call because it may be null. Without the object a function returns
// false or -1, or does nothing if it has no result. Names go through lib::Text into a std::string,
// whose bytes stay valid for the call that receives them. CG_GetMetrics does more than forward: it
// checks the script's structure before filling it.
bool SP_SetCG(int sp, IString* name) {
    if (!name) return false;
    CPLAX* e = lib::Engine();
    const std::string text = lib::Text(name);
    return e && e->SP_SetCG(sp, text.c_str());
}

bool SP_SetCutCG(int sp, IString* name, int x, int y, int width, int height) {
    CSpriteManager* m = lib::Manager();
    if (!m || !name) return false;
    const std::string text = lib::Text(name);
    return m->SetCutCG(sp, text.c_str(), x, y, width, height);
}

bool SP_SetCGFromFile(int sp, IString* path) {
    CSpriteManager* m = lib::Manager();
    if (!m || !path) return false;
    const std::string text = lib::Text(path);
    return m->SetCGFromFile(sp, text.c_str());
}

int CG_GetFormat(IString* name) {
    ICGManager* cg = cgmanager::GetManager();
    if (!cg || !name) return -1;
    // The temporary string lives until the end of the full expression, so the pointer is good for
    // the whole ProbeData call.
    return cg->ProbeData(lib::Text(name).c_str());
}

}  // namespace dravel

namespace dravel::lib {

bool SP_SaveCG(int sp, IString* path) {
    CPLAX* e = Engine();
    if (!e || !path) return false;
    const std::string text = Text(path);
    return e->SP_SaveCG(sp, text.c_str());
}

bool SP_CreateCopy(int dst, int src) {
    CSpriteManager* m = Manager();
    return m && m->CreateCopy(dst, src);
}

bool SP_RenderView(int sp) {
    CPLAX* e = Engine();
    return e && e->SP_RenderView(sp);
}

int SP_GetAMapValue(int sp, int x, int y) {
    CSpriteManager* m = Manager();
    return m ? m->GetAMapValue(sp, x, y) : -1;
}

// Values arrive in locals first, so a failed read leaves the caller's variables untouched. Each
// output pointer may be null on its own.
bool SP_GetPixelValue(int sp, int x, int y, int* r, int* g, int* b) {
    CSpriteManager* m = Manager();
    int32_t pr = 0, pg = 0, pb = 0;
    if (!m || !m->GetPixelValue(sp, x, y, &pr, &pg, &pb)) return false;
    if (r) *r = pr;
    if (g) *g = pg;
    if (b) *b = pb;
    return true;
}

// A null name is looked up as empty text, unlike in CG_GetFormat, which returns -1 for it.
bool CG_IsExist(IString* name) {
    ICGManager* cg = cgmanager::GetManager();
    if (!Manager() || !cg) return false;
    return cg->Exists(Text(name).c_str());
}

// The CG is looked up before the structure is checked, so an unknown name returns false without an
// error report.
bool CG_GetMetrics(IString* name, native::StructRef out) {
    CPLAX* e = Engine();
    CSpriteManager* m = Manager();
    if (!e || !m) return false;
    CGMetrics metrics;
    if (!m->GetCGMetrics(Text(name).c_str(), &metrics)) return false;
    IVMStruct3* s = out;
    // A structure with more than seven members is accepted, and the extra ones are left alone.
    if (!s || s->GetNumof() < 7) {
        e->ReportError("CG_GetMetrics内部エラー\n構造体メンバー個数不足");
        return false;
    }
    // All seven types are checked before the first write, so a mismatch never leaves the structure
    // half filled. The reported member number counts from 0.
    for (int i = 0; i < 7; ++i)
        if (s->GetMemberType(i) != kTypeInt) {
            e->ReportError(base::FormatString("CG_GetMetrics内部エラー\n構造体メンバー型異常\n%d番のメンバ", i).c_str());
            return false;
        }
    // The order is the contract with the script's structure, as members are filled by position.
    // The two flags become 1 or 0 because every member must be an int.
    const int32_t values[7] = {metrics.width, metrics.height,       metrics.bitsPerPixel,   metrics.pitch,
                               metrics.alphaPitch, metrics.hasPixel ? 1 : 0, metrics.hasAlpha ? 1 : 0};
    for (int i = 0; i < 7; ++i) s->Set(i, &values[i]);
    return true;
}

void CG_BlendAMapBin(int dst, int dx, int dy, int src, int sx, int sy, int width, int height, int threshold) {
    if (CPLAX* e = Engine()) e->CG_BlendAMapBin(dst, dx, dy, src, sx, sy, width, height, threshold);
}

void CG_RotateRGB(int sp, int x, int y, int width, int height, int count) {
    if (CPLAX* e = Engine()) e->CG_RotateRGB(sp, x, y, width, height, count);
}

}  // namespace dravel::lib

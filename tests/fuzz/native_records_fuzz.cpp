// The array and struct record readers over arbitrary bytes. The first byte
// picks the target: a struct holding every kind of member, or an array of
// ints, texts or structs.
#include <cstdint>
#include <cstring>

#include "vm/image/image_pages.h"
#include "vm/image/vdbfile.h"
#include "vm/native/native_values.h"
#include "vm/pages/page_manager.h"
#include "vm/pages/page_message.h"

namespace {
using namespace orvanevm;

// Feeds bytes to the record reader of a struct or an array and saves again what loads. Var and
// Struct describe two struct types by hand, and World turns them into an image and a page program
// that all runs share. Each run makes its own page manager on top of them, so pages do not outlive
// an input.
VariableInfo Var(const char* name, int32_t type, int32_t structType = -1) {
    VariableInfo v;
    v.name = name;
    v.type = type;
    v.structType = structType;
    return v;
}

StructInfo Struct(const char* name, std::vector<VariableInfo> members) {
    StructInfo s;
    s.name = name;
    s.members = std::move(members);
    // Reads s.members because the parameter has been moved from.
    for (size_t i = 0; i < s.members.size(); ++i) s.memberIndex[s.members[i].name] = int32_t(i);
    return s;
}

struct World {
    CVdbFile image;
    PageProgram program;
    World() {
        // Order matters: Point becomes struct 0 and Box struct 1, and the 0 given to p and pts
        // refers to Point.
        image.structs.push_back(Struct("Point", {Var("x", 10), Var("y", 11), Var("label", 12)}));
        image.structs.push_back(Struct("Box", {Var("p", 13, 0), Var("items", 14), Var("names", 16),
                                               Var("pts", 17, 0), Var("flag", 47), Var("big", 55)}));
        // Done once the struct list is complete, since the program is filled from the image.
        image.BuildOwnerTable();
        FillPageProgram(image, &program);
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    static bool quiet = [] {
        SetPageErrorSink([](const char*) {});
        return true;
    }();
    (void)quiet;
    if (size < 1) return 0;
    CMemoryFrameManager pages(&world.program, nullptr);
    NativeValues values(&pages, &world.image);
    const int which = data[0] % 4;
    if (which == 0) {
        int32_t s = pages.CreateStructPage(1, true);
        if (IVMStruct3* w = values.StructOf(s)) {
            if (w->Load(data + 1, int(size - 1))) {
                if (IMemory* m = w->Save()) m->Release();
            }
        }
    } else {
        const int32_t types[] = {14, 16, 17};
        int32_t a = pages.CreateArrayPage();
        // A first byte of 6 gives which = 2, so the array type is types[1], 16.
        pages.GetPage(a)->arrayType = types[which - 1];
        pages.GetPage(a)->elementStruct = 1;
        if (IVMArray2* w = values.ArrayOf(a)) {
            if (w->Load(data + 1, int(size - 1))) {
                // Save may return null; otherwise the reference is released here.
                if (IMemory* m = w->Save()) m->Release();
            }
        }
    }
    return 0;
}

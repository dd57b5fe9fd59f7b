/*
 * Checks the table of native functions through which a script reaches ZCX tables. Fn looks a
 * function up by name, and its thunk is called with an argument array and a result slot. The
 * thunks work on the one state behind zcxloader::State(), so that state is created first, filled
 * from memory, queried through the thunks and destroyed at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "include/istring.h"
#include "include/ivmvalue.h"
#include "tests/fixtures/table_writers.h"
#include "include/zcx.h"
#include "resources/zcx/zcx_loader.h"

namespace {

struct TestString : IString {
    std::string s;
    const char* Get() override { return s.c_str(); }
    void Set(const char* t) override { s = t; }
};

// A struct { int a; string b; } as the machine hands it to a library.
struct TestStruct : IVMStruct3 {
    // The codes are held as data so that a test can swap one and see the copy refused: 10 is the
    // int, 12 the string.
    std::vector<int> types{10, 12};
    int32_t a = 0;
    TestString b;
    const char* GetName() override { return "Row"; }
    int GetNumof() override { return int(types.size()); }
    int GetMemberType(int i) override { return i >= 0 && i < GetNumof() ? types[size_t(i)] : -1; }
    // Hands out the address of the member itself. Set accepts index 0 alone, so the text of member
    // 1 has to arrive through this pointer.
    void* Get(int i) override { return i == 0 ? static_cast<void*>(&a) : i == 1 ? static_cast<void*>(&b) : nullptr; }
    bool Set(int i, const void* v) override {
        if (i != 0) return false;
        a = *static_cast<const int32_t*>(v);
        return true;
    }
    void* GetByName(const char*) override { return nullptr; }
    bool SetByName(const char*, const void*) override { return false; }
    int GetMemberIndex(const char*) override { return -1; }
    bool Copy(IVMStruct*) override { return false; }
    IMemory* Save() override { return nullptr; }
    bool Load(const void*, int) override { return false; }
};

const NativeFunction& Fn(const char* name) {
    const NativeFunction* f = FindNativeFunction(kZCXLoaderLibrary, name);
    EXPECT_NE(f, nullptr) << name;
    return *f;
}

// Copies paramCount codes into a vector, so one comparison checks their number, order and values.
std::vector<int32_t> Params(const NativeFunction& f) { return {f.paramTypes, f.paramTypes + f.paramCount}; }

TEST(ZcxLibrary, SignaturesAreTheScriptTypes) {
    EXPECT_EQ(Fn("Load").returnType, 47);
    EXPECT_EQ(Params(Fn("Load")), (std::vector<int32_t>{12}));
    EXPECT_EQ(Fn("Release").returnType, 0);
    EXPECT_EQ(Fn("GetNumofLine").returnType, 10);
    EXPECT_EQ(Fn("GetNumofColumn").paramCount, 0);
    EXPECT_EQ(Params(Fn("GetDataInt")), (std::vector<int32_t>{10, 10, 18}));
    EXPECT_EQ(Params(Fn("GetDataString")), (std::vector<int32_t>{10, 10, 12}));
    EXPECT_EQ(Params(Fn("GetDataStruct")), (std::vector<int32_t>{10, 13}));
    EXPECT_EQ(FindNativeFunction(kZCXLoaderLibrary, "load"), nullptr);  // exact names only
}

TEST(ZcxLibrary, CallsReachTheCurrentTable) {
    // Starts from an empty state, whatever ran earlier in the process.
    zcxloader::CreateComponent();
    NativeRet ret{};
    NativeArg none[1]{};
    Fn("GetNumofLine").thunk(none, &ret);
    EXPECT_EQ(ret.i, 0);  // before any load

    fixtures::ZcxSpec spec;
    spec.columns = {0, 2};
    spec.rows = {{{false, 7, ""}, {true, 0, "七"}}, {{false, 8, ""}, {true, 0, "八"}}};
    auto bytes = fixtures::WriteZcx(spec);
    ASSERT_TRUE(zcxloader::State()->LoadFromMemory("t.zcx", bytes.data(), bytes.size()));
    TestString name;
    name.s = "t.zcx";  // already loaded: served from memory
    NativeArg a[3]{};
    a[0].string = &name;
    Fn("Load").thunk(a, &ret);
    // Bool results are compared by their low byte, counts by the whole of ret.i.
    EXPECT_EQ(ret.i & 0xFF, 1);
    Fn("GetNumofLine").thunk(none, &ret);
    EXPECT_EQ(ret.i, 2);

    int32_t v = 0;
    a[0].i = 1;
    a[1].i = 0;
    a[2].slot = &v;
    Fn("GetDataInt").thunk(a, &ret);
    EXPECT_EQ(ret.i & 0xFF, 1);
    EXPECT_EQ(v, 8);

    TestStruct row;
    NativeArg s[2]{};
    s[0].i = 0;
    s[1].structure = &row;
    Fn("GetDataStruct").thunk(s, &ret);
    EXPECT_EQ(ret.i & 0xFF, 1);
    EXPECT_EQ(row.a, 7);
    EXPECT_EQ(row.b.s, "七");
    row.types = {10, 11};  // a float where the text goes
    // Cleared so that a 7 afterwards can come from the failing call alone.
    row.a = 0;
    Fn("GetDataStruct").thunk(s, &ret);
    EXPECT_EQ(ret.i & 0xFF, 0);
    EXPECT_EQ(row.a, 7);  // the first member was still set
    zcxloader::DestroyComponent();
}

}  // namespace

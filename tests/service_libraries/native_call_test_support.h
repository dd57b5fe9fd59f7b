/*
 * Runs a library function by name and hands back its raw result. The small builders each fill one
 * member of a NativeArg, and Call copies them into an array, passes it to the function's thunk and
 * returns the NativeRet; Yes reduces that to a bool. Text and StringArray play the script's string
 * and array objects, so a test can look at what a function wrote into them. Arguments carry plain
 * pointers, so the objects and slots behind them must outlive the call.
 */
#pragma once
// Calling a library function through its native thunk, as the machine does,
// with the argument objects a script would pass.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "include/istring.h"
#include "include/ivmvalue.h"
#include "include/native.h"

namespace nativecall {

inline NativeArg Int(int32_t v) {
    NativeArg a;
    a.i = v;
    return a;
}
inline NativeArg Flt(float v) {
    NativeArg a;
    a.f = v;
    return a;
}
inline NativeArg Slot(int32_t* p) {
    NativeArg a;
    a.slot = p;
    return a;
}
// A float out-parameter travels in the same int32_t pointer as an integer one; the function called
// decides how to read the four bytes.
inline NativeArg Slot(float* p) {
    NativeArg a;
    a.slot = reinterpret_cast<int32_t*>(p);
    return a;
}
inline NativeArg Str(IString* s) {
    NativeArg a;
    a.string = s;
    return a;
}
inline NativeArg Arr(IVMArray2* p) {
    NativeArg a;
    a.array = p;
    return a;
}

inline NativeRet Call(const NativeLibrary& lib, const char* name, std::initializer_list<NativeArg> args = {}) {
    const NativeFunction* f = FindNativeFunction(lib, name);
    // An EXPECT, because ASSERT needs a function returning void. After an unknown name the zeroed
    // result comes back, which reads as 0 or false.
    EXPECT_NE(f, nullptr) << name;
    std::vector<NativeArg> v(args);
    if (f) {
        EXPECT_EQ(size_t(f->paramCount), v.size()) << name;
    }
    NativeRet r{};
    if (f) f->thunk(v.data(), &r);
    return r;
}

// The bool result as the machine reads it: the low byte.
inline bool Yes(const NativeLibrary& lib, const char* name, std::initializer_list<NativeArg> args = {}) {
    // A result of 0x100 is therefore false and 0x101 true.
    return (Call(lib, name, args).i & 0xFF) != 0;
}

struct Text : IString {
    explicit Text(std::string s = "") : t(std::move(s)) {}
    const char* Get() override { return t.c_str(); }
    void Set(const char* s) override { t = s; }
    std::string t;
};

// A script array of strings.
struct StringArray : IVMArray2 {
    int GetType() override { return 12; }
    const char* GetStructName() override { return nullptr; }
    int GetNumof() override { return int(items.size()); }
    int GetRank() override { return rank; }
    void* GetElement(int i) override {
        // Cast to IString* before it becomes a void*, so that the address is that of the interface
        // a caller casts back to.
        return i >= 0 && i < int(items.size()) ? static_cast<IString*>(&items[size_t(i)]) : nullptr;
    }
    bool Set(int i, const void* v) override {
        if (i < 0 || i >= int(items.size())) return false;
        items[size_t(i)].t = static_cast<const char*>(v);
        return true;
    }
    // Counts refused calls too. Takes one dimension only and drops the old strings: dims {3}
    // leaves three empty ones, also through Realloc.
    bool Alloc(const int* dims, int count) override {
        ++allocs;
        if (refuseAlloc || count != 1 || dims[0] < 0) return false;
        items.assign(size_t(dims[0]), Text());
        rank = 1;
        return true;
    }
    bool Realloc(const int* dims, int count) override { return Alloc(dims, count); }
    bool Free() override {
        items.clear();
        // Back to the rank of an array that was never allocated.
        rank = -1;
        return true;
    }
    IMemory* Save() override { return nullptr; }
    bool Load(const void*, int) override { return false; }
    std::vector<std::string> Names() const {
        std::vector<std::string> n;
        for (const Text& t : items) n.push_back(t.t);
        return n;
    }
    std::vector<Text> items;
    int rank = -1;
    int allocs = 0;
    bool refuseAlloc = false;
};

// Compares floats by bit pattern, which tells -0.0 from 0.0.
inline uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

}  // namespace nativecall

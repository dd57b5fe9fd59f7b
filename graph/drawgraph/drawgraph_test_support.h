#pragma once
// Test support for DrawGraph: a stand-in for the sprite engine's number
// mappers, the component set up with the pixel engine, and calls through the
// library's own descriptors (the thunks the script machine calls).
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <vector>

#include "include/drawgraph.h"
#include "include/graph.h"

namespace drawgraph::testing {

class FakeSprites final : public IChangeNumToISurface2 {
public:
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    ISurface* Change(int n) override { return Find(n, writes); }
    ISurface* ChangeForRead(int n) override { return Find(n, reads); }

    std::map<int, ISurface*> sprites;
    std::vector<int> writes, reads, misses;

private:
    ISurface* Find(int n, std::vector<int>& log) {
        log.push_back(n);
        auto it = sprites.find(n);
        if (it == sprites.end()) {
            misses.push_back(n);
            return nullptr;
        }
        return it->second;
    }
};

// The pixel engine and DrawGraph created; the mappers handed in unless told not to.
class Component {
public:
    explicit Component(bool handMappers = true) {
        graph::CreateComponent();
        drawgraph::CreateComponent();
        plugin = drawgraph::GetInterface(IID_DrawPlugin);
        if (handMappers) Hand();
    }
    ~Component() {
        drawgraph::DestroyComponent();
        graph::DestroyComponent();
    }
    void Hand() {
        plugin->SetInterface(IID_ChangeNumToISurface, &sprites);
        plugin->SetInterface(IID_ChangeNumToISurface2, &sprites);
    }
    IGraph3* Engine() { return graph::GetInterface(IID_Graph3); }

    FakeSprites sprites;
    IDrawPlugin* plugin = nullptr;
};

inline NativeArg I(int v) {
    NativeArg a;
    a.i = v;
    return a;
}
inline NativeArg F(float v) {
    NativeArg a;
    a.f = v;
    return a;
}
inline NativeArg P(int* v) {
    NativeArg a;
    a.slot = v;
    return a;
}

// Calls the named function through its descriptor; the argument count must match.
inline int Call(const char* name, std::initializer_list<NativeArg> args) {
    const NativeFunction* f = FindNativeFunction(kDrawGraphLibrary, name);
    EXPECT_NE(f, nullptr) << name;
    if (!f) return 0;
    EXPECT_EQ(size_t(f->paramCount), args.size()) << name;
    if (size_t(f->paramCount) != args.size()) return 0;
    NativeRet ret;
    ret.i = -1;
    f->thunk(args.begin(), &ret);
    return ret.i;
}

}  // namespace drawgraph::testing

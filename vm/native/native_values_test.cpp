#include <cstring>
#include <string>
#include <vector>

#include "tests/support/native_test_support.h"

namespace orvanevm::testing {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes ToBytes(IMemory* m) {
    Bytes b;
    if (!m) return b;
    b.assign(m->GetBuffer(), m->GetBuffer() + m->GetSize());
    m->Release();
    return b;
}

struct Record {
    Bytes b;
    Record& Word(int32_t w) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(w) >> (8 * i)));
        return *this;
    }
    Record& Text(const std::string& t) {
        b.insert(b.end(), t.begin(), t.end());
        b.push_back(0);
        return *this;
    }
    Record& Nested(const Bytes& n) {
        Word(int32_t(n.size()));
        b.insert(b.end(), n.begin(), n.end());
        return *this;
    }
};

class NativeValuesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(vm.Load(kValuesSource)); }
    FakeMachine vm;
    MessageCapture messages;
};

TEST_F(NativeValuesTest, WrappersAreCachedPerPageAndCheckTheirPage) {
    int32_t s = vm.String("abc", false);
    IString* w = vm.values.StringOf(s);
    ASSERT_TRUE(w);
    EXPECT_EQ(vm.values.StringOf(s), w);
    EXPECT_STREQ(w->Get(), "abc");
    EXPECT_EQ(vm.values.ArrayOf(s), nullptr);  // not an array page
    EXPECT_EQ(vm.values.StringOf(-1), nullptr);
    EXPECT_EQ(vm.values.StringOf(999), nullptr);

    int32_t st = vm.Struct("Point");
    IVMStruct3* sw = vm.values.StructOf(st);
    ASSERT_TRUE(sw);
    EXPECT_EQ(vm.values.StructOf(st), sw);

    // A wrapper kept after its page ended answers as empty and changes nothing,
    // even when its recycled page object serves another kind under the same number.
    ASSERT_TRUE(vm.pages.ReleasePage(s));
    EXPECT_STREQ(w->Get(), "");
    int32_t other = vm.Array(kTypeIntArray, {2});
    EXPECT_EQ(other, s);
    w->Set("changed");
    EXPECT_EQ(vm.pages.GetPage(other)->block.size, 8u);
    EXPECT_EQ(vm.pages.GetPage(other)->Slots()[0], 0);
    ASSERT_TRUE(vm.pages.ReleasePage(st));
    EXPECT_EQ(sw->GetNumof(), 0);
    EXPECT_EQ(sw->Get(0), nullptr);
}

TEST_F(NativeValuesTest, StringSetRefusesTemporariesAndNeverShrinks) {
    int32_t t = vm.String("tmp", true);
    vm.values.StringOf(t)->Set("new");
    EXPECT_EQ(vm.pages.GetText(t), "tmp");
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], "ＨＬＬからIString::Set()が呼ばれましたが、stringの実体は一時オブジェクトです");

    int32_t s = vm.String("0123456789", false);
    vm.values.StringOf(s)->Set("abc");
    EXPECT_EQ(vm.pages.GetText(s), "abc");
    EXPECT_EQ(vm.pages.GetPage(s)->block.size, 11u);
    EXPECT_EQ(messages.texts().size(), 1u);
}

TEST_F(NativeValuesTest, ArrayWrapperOperations) {
    int32_t a = vm.Array(kTypeIntArray);
    IVMArray2* w = vm.values.ArrayOf(a);
    EXPECT_EQ(w->GetNumof(), 0);
    EXPECT_EQ(w->GetRank(), -1);
    EXPECT_EQ(w->GetType(), 10);
    EXPECT_EQ(w->GetStructName(), nullptr);
    EXPECT_EQ(w->GetElement(0), nullptr);
    int32_t v = 1;
    EXPECT_FALSE(w->Set(0, &v));
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"データー範囲外のアクセス【IVMArray】",
                                                          "データー範囲外のアクセス【IVMArray】"}));

    const int dims23[] = {2, 3};
    ASSERT_TRUE(w->Alloc(dims23, 2));
    EXPECT_EQ(w->GetNumof(), 2);
    EXPECT_EQ(w->GetRank(), 2);
    EXPECT_EQ(w->GetType(), kTypeIntArray);  // an array of arrays
    auto* inner = static_cast<IVMArray2*>(w->GetElement(1));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->GetNumof(), 3);
    EXPECT_EQ(w->GetElement(1), inner);
    EXPECT_FALSE(w->Set(0, &v));
    EXPECT_EQ(messages.texts().back(), "このメンバには設定できない【IVMArray】");
    const int one[] = {4};
    EXPECT_FALSE(w->Realloc(one, 1));  // no growth rule for deeper arrays
    EXPECT_EQ(w->Save(), nullptr);
    const int five[] = {1, 1, 1, 1, 1};
    EXPECT_FALSE(w->Alloc(five, 5));

    ASSERT_TRUE(w->Alloc(one, 1));
    EXPECT_EQ(w->GetNumof(), 4);
    v = -7;
    EXPECT_TRUE(w->Set(3, &v));
    EXPECT_FALSE(w->Set(4, &v));
    EXPECT_EQ(*static_cast<int32_t*>(w->GetElement(3)), -7);
    EXPECT_EQ(w->GetElement(4), nullptr);
    const int six[] = {6}, two[] = {2}, none[] = {0};
    ASSERT_TRUE(w->Realloc(six, 1));
    EXPECT_EQ(w->GetNumof(), 6);
    EXPECT_EQ(*static_cast<int32_t*>(w->GetElement(5)), 0);
    EXPECT_FALSE(w->Realloc(six, -1));
    ASSERT_TRUE(w->Realloc(two, 1));
    EXPECT_EQ(w->GetNumof(), 2);
    ASSERT_TRUE(w->Realloc(none, 1));
    EXPECT_EQ(w->GetNumof(), 0);
    EXPECT_EQ(w->GetRank(), 1);  // a freed array keeps its rank
    ASSERT_TRUE(w->Realloc(two, 1));
    EXPECT_EQ(w->GetNumof(), 2);
    EXPECT_TRUE(w->Free());
    EXPECT_TRUE(w->Free());
    EXPECT_TRUE(w->Alloc(nullptr, 0));

    // String and struct elements are wrappers of their own pages.
    int32_t sa = vm.Array(kTypeStringArray, {2});
    IVMArray2* sw = vm.values.ArrayOf(sa);
    EXPECT_EQ(sw->GetType(), 12);
    EXPECT_TRUE(sw->Set(1, "二番"));
    auto* s1 = static_cast<IString*>(sw->GetElement(1));
    ASSERT_TRUE(s1);
    EXPECT_STREQ(s1->Get(), "二番");
    EXPECT_EQ(sw->GetElement(2), nullptr);
    EXPECT_EQ(messages.texts().back(), "データー範囲外のアクセス【IVMArray】");

    int32_t pa = vm.Array(kTypeStructArray, {2}, vm.image.FindStructNumber("Point"));
    IVMArray2* pw = vm.values.ArrayOf(pa);
    EXPECT_EQ(pw->GetType(), 13);
    EXPECT_STREQ(pw->GetStructName(), "Point");
    auto* e = static_cast<IVMStruct3*>(pw->GetElement(0));
    ASSERT_TRUE(e);
    EXPECT_STREQ(e->GetName(), "Point");
    EXPECT_FALSE(pw->Set(0, e));
    EXPECT_EQ(messages.texts().back(), "このメンバには設定できない【IVMArray】");
}

TEST_F(NativeValuesTest, StructWrapperOperations) {
    int32_t p = vm.Struct("Point");
    IVMStruct3* w = vm.values.StructOf(p);
    EXPECT_STREQ(w->GetName(), "Point");
    EXPECT_EQ(w->GetNumof(), 3);
    EXPECT_EQ(w->GetMemberType(2), 12);
    EXPECT_EQ(w->GetMemberIndex("y"), 1);
    EXPECT_EQ(w->GetMemberIndex("Y"), -1);
    int32_t v = 42;
    EXPECT_TRUE(w->SetByName("y", &v));
    EXPECT_EQ(*static_cast<int32_t*>(w->GetByName("y")), 42);
    EXPECT_TRUE(w->Set(2, "ラベル"));
    EXPECT_STREQ(static_cast<IString*>(w->Get(2))->Get(), "ラベル");
    EXPECT_TRUE(messages.texts().empty());

    EXPECT_EQ(w->GetMemberType(3), -1);
    EXPECT_EQ(w->GetMemberType(-1), -1);
    EXPECT_EQ(w->GetByName("nothing"), nullptr);
    EXPECT_FALSE(w->Set(3, &v));
    EXPECT_EQ(messages.texts(), std::vector<std::string>(4, "データ範囲外のアクセス【 IVMStruct 】"));

    int32_t b = vm.Struct("Box");
    IVMStruct3* bw = vm.values.StructOf(b);
    auto* inner = static_cast<IVMStruct3*>(bw->Get(0));
    ASSERT_TRUE(inner);
    EXPECT_STREQ(inner->GetName(), "Point");
    EXPECT_TRUE(static_cast<IVMArray2*>(bw->Get(1)));
    EXPECT_FALSE(bw->Set(0, &v));
    EXPECT_FALSE(bw->Set(1, &v));
    EXPECT_EQ(messages.texts().back(), "このメンバには設定できない【IVMStruct】");
}

TEST_F(NativeValuesTest, CopyNeedsTheSameDefinition) {
    int32_t a = vm.Struct("Point"), b = vm.Struct("Point"), o = vm.Struct("Other");
    IVMStruct3* wa = vm.values.StructOf(a);
    int32_t x = 5, y = 6;
    wa->Set(0, &x);
    wa->Set(1, &y);
    wa->Set(2, "元");
    IVMStruct3* wb = vm.values.StructOf(b);
    ASSERT_TRUE(wb->Copy(wa));
    EXPECT_EQ(*static_cast<int32_t*>(wb->Get(1)), 6);
    EXPECT_EQ(vm.pages.GetText(vm.pages.GetPage(b)->Slots()[2]), "元");
    EXPECT_NE(vm.pages.GetPage(b)->Slots()[2], vm.pages.GetPage(a)->Slots()[2]);

    IVMStruct3* wo = vm.values.StructOf(o);
    EXPECT_FALSE(wo->Copy(wa));
    EXPECT_EQ(*static_cast<int32_t*>(wo->Get(0)), 0);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0],
              "IVMStruct3::Copy()\nDest 【 Other 】 <- Src 【 Point 】\n異なる構造体同士のコピーが行われようとしました");
}

TEST_F(NativeValuesTest, AryRecordOfTwoIntsIs25Bytes) {
    IVMArray2* w = vm.values.ArrayOf(vm.Array(kTypeIntArray, {2}));
    int32_t five = 5, minus = -1;
    w->Set(0, &five);
    w->Set(1, &minus);
    Bytes saved = ToBytes(w->Save());
    EXPECT_EQ(saved, Record().Text("ARY").Word(0).Word(14).Text("").Word(2).Word(5).Word(-1).b);
    EXPECT_EQ(saved.size(), 25u);

    IVMArray2* dst = vm.values.ArrayOf(vm.Array(kTypeIntArray, {7}));
    ASSERT_TRUE(dst->Load(saved.data(), int(saved.size())));
    EXPECT_EQ(dst->GetNumof(), 2);
    EXPECT_EQ(*static_cast<int32_t*>(dst->GetElement(1)), -1);
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(NativeValuesTest, RecordsRoundTripThroughNestedStructsAndArrays) {
    int32_t box = vm.Struct("Box");
    IVMStruct3* w = vm.values.StructOf(box);
    auto* p = static_cast<IVMStruct3*>(w->Get(0));
    int32_t v = 11;
    p->Set(0, &v);
    p->Set(2, "内側");
    const int three[] = {3};
    auto* items = static_cast<IVMArray2*>(w->Get(1));
    items->Alloc(three, 1);
    v = -3;
    items->Set(2, &v);
    float f = 2.5f;
    w->Set(2, &f);
    auto* names = static_cast<IVMArray2*>(w->Get(3));
    names->Alloc(three, 1);
    names->Set(0, "");
    names->Set(1, "名前");
    auto* pts = static_cast<IVMArray2*>(w->Get(4));
    const int two[] = {2};
    pts->Alloc(two, 1);
    v = 99;
    static_cast<IVMStruct3*>(pts->GetElement(1))->Set(1, &v);
    v = 123456;
    w->Set(5, &v);

    Bytes saved = ToBytes(w->Save());
    ASSERT_FALSE(saved.empty());
    ASSERT_EQ(std::memcmp(saved.data(), "SCT\0\0\0\0\0Box\0\6\0\0\0", 16), 0);

    IVMStruct3* copy = vm.values.StructOf(vm.Struct("Box"));
    ASSERT_TRUE(copy->Load(saved.data(), int(saved.size())));
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(ToBytes(copy->Save()), saved);
    auto* cp = static_cast<IVMStruct3*>(copy->Get(0));
    EXPECT_EQ(*static_cast<int32_t*>(cp->Get(0)), 11);
    EXPECT_STREQ(static_cast<IString*>(cp->Get(2))->Get(), "内側");
    EXPECT_EQ(static_cast<IVMArray2*>(copy->Get(1))->GetNumof(), 3);
    EXPECT_STREQ(static_cast<IString*>(static_cast<IVMArray2*>(copy->Get(3))->GetElement(1))->Get(), "名前");
    auto* cpts = static_cast<IVMArray2*>(copy->Get(4));
    EXPECT_EQ(*static_cast<int32_t*>(static_cast<IVMStruct3*>(cpts->GetElement(1))->Get(1)), 99);
    float g;
    std::memcpy(&g, copy->Get(2), 4);
    EXPECT_EQ(g, 2.5f);

    // Every shorter prefix fails cleanly, with the outer message only.
    for (size_t n = 0; n < saved.size(); ++n) {
        IVMStruct3* t = vm.values.StructOf(vm.Struct("Box"));
        size_t before = messages.texts().size();
        EXPECT_FALSE(t->Load(saved.data(), int(n))) << n;
        ASSERT_GE(messages.texts().size(), before + 1);
        EXPECT_EQ(messages.texts().back(), "IVMStruct3::Load()\nError") << n;
    }
}

TEST_F(NativeValuesTest, CorruptRecordsFailWithTheirMessages) {
    struct Case {
        const char* what;
        int32_t arrayType;  // the target: an array of this type, a Point struct when 0, a Box when -1
        Bytes record;
        std::vector<std::string> messages;
    };
    const std::string aryError = "CmemoryFrameArray::Load()\nError", sctError = "IVMStruct3::Load()\nError";
    const Bytes point = Record().Text("SCT").Word(0).Text("Point").Word(3).Word(10).Word(1).Word(10).Word(2).Word(12).Text("p").b;
    const Case cases[] = {
        {"float array record into an int array", kTypeIntArray,
         Record().Text("ARY").Word(0).Word(15).Text("").Word(0).b,
         {"IVMArray2::Load()\nオブジェクト型が一致しません", aryError}},
        {"struct name differs", kTypeStructArray,
         Record().Text("ARY").Word(0).Word(17).Text("Other").Word(0).b,
         {"IVMArray2::Load()\n構造体名が一致しません", aryError}},
        {"wrong tag", kTypeIntArray, Record().Text("ARX").Word(0).Word(14).Text("").Word(0).b, {aryError}},
        {"version 1", kTypeIntArray, Record().Text("ARY").Word(1).Word(14).Text("").Word(0).b, {aryError}},
        {"count beyond the bytes", kTypeIntArray,
         Record().Text("ARY").Word(0).Word(14).Text("").Word(0x3FFFFFFF).Word(1).b, {aryError}},
        {"text without its NUL", kTypeStringArray,
         [] { Record r; r.Text("ARY").Word(0).Word(16).Text("").Word(1); r.b.push_back('a'); return r.b; }(), {aryError}},
        {"nested length beyond the bytes", kTypeStructArray,
         Record().Text("ARY").Word(0).Word(17).Text("Point").Word(1).Word(1000).b, {aryError}},
        {"nested struct of another name", kTypeStructArray,
         Record().Text("ARY").Word(0).Word(17).Text("Point").Word(1)
             .Nested(Record().Text("SCT").Word(0).Text("Other").Word(3).b).b,
         {"IVMStruct3::Load()\nロード先と元の構造体名が一致しません", sctError, aryError}},
        {"struct name differs (struct)", 0, Record().Text("SCT").Word(0).Text("Box").Word(3).b,
         {"IVMStruct3::Load()\nロード先と元の構造体名が一致しません", sctError}},
        {"member count differs", 0, Record().Text("SCT").Word(0).Text("Point").Word(4).b,
         {"IVMStruct3::Load()\nメンバの個数が一致しません", sctError}},
        {"unknown member type", 0, Record().Text("SCT").Word(0).Text("Point").Word(3).Word(30).Word(0).b,
         {"IVMStruct3::Load()\nメンバに未対応の型が現れました", sctError}},
        {"a word record into a string member", 0,
         Record().Text("SCT").Word(0).Text("Point").Word(3).Word(10).Word(1).Word(10).Word(2).Word(10).Word(0x41414141).b,
         {sctError}},
        {"a text record into an int member", 0,
         Record().Text("SCT").Word(0).Text("Point").Word(3).Word(12).Text("x").b, {sctError}},
        {"nested record into an int member", 0,
         Record().Text("SCT").Word(0).Text("Point").Word(3).Word(13).Nested(point).b, {sctError}},
        {"empty record", 0, {}, {sctError}},
        {"a word record into a struct member", -1,
         Record().Text("SCT").Word(0).Text("Box").Word(6).Word(10).Word(12345).b, {sctError}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageCapture capture;
        bool ok;
        if (c.arrayType == -1) {
            int32_t box = vm.Struct("Box");
            const int32_t inner = vm.pages.GetPage(box)->Slots()[0];
            ok = vm.values.StructOf(box)->Load(c.record.data(), int(c.record.size()));
            EXPECT_EQ(vm.pages.GetPage(box)->Slots()[0], inner);
        } else if (c.arrayType) {
            int32_t a = vm.Array(c.arrayType, {}, vm.image.FindStructNumber("Point"));
            ok = vm.values.ArrayOf(a)->Load(c.record.data(), int(c.record.size()));
        } else {
            int32_t s = vm.Struct("Point");
            ok = vm.values.StructOf(s)->Load(c.record.data(), int(c.record.size()));
            int32_t label = vm.pages.GetPage(s)->Slots()[2];
            EXPECT_EQ(vm.pages.GetText(label), "");
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(capture.texts(), c.messages);
    }
    // The fitting Point record does load.
    IVMStruct3* s = vm.values.StructOf(vm.Struct("Point"));
    EXPECT_TRUE(s->Load(point.data(), int(point.size())));
    EXPECT_STREQ(static_cast<IString*>(s->Get(2))->Get(), "p");
}

TEST_F(NativeValuesTest, SaveRefusesUnsupportedMembers) {
    IVMStruct3* odd = vm.values.StructOf(vm.Struct("Odd"));
    EXPECT_EQ(odd->Save(), nullptr);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"IVMStruct3::Save()\nメンバに未対応の型が現れました"});
}

TEST_F(NativeValuesTest, MemoryBlock) {
    auto* m = new CIMemory;
    EXPECT_EQ(m->GetBuffer(), nullptr);
    EXPECT_TRUE(m->Alloc(10));
    std::memcpy(m->GetBuffer(), "0123456789", 10);
    EXPECT_TRUE(m->Resize(20));
    EXPECT_EQ(std::memcmp(m->GetBuffer(), "0123456789", 10), 0);
    EXPECT_FALSE(m->Resize(-1));
    EXPECT_EQ(m->GetSize(), 20);
    m->Free();
    EXPECT_EQ(m->GetSize(), 0);
    EXPECT_NE(m->GetBuffer(), nullptr);
    EXPECT_EQ(m->AddRef(), 2);
    EXPECT_EQ(m->Release(), 1);
    EXPECT_EQ(m->Release(), 0);
}

TEST_F(NativeValuesTest, GlobalsGameMessagesFunctionListPeekLockTrace) {
    EXPECT_EQ(vm.values.Global(), nullptr);  // no global page yet
    ASSERT_TRUE(vm.pages.CreateGlobalPage());
    ASSERT_TRUE(vm.pages.BuildGlobals(vm.pages.GlobalPageNumber()));
    IVMGlobal* g = vm.values.Global();
    ASSERT_TRUE(g);
    EXPECT_EQ(vm.values.Global(), g);
    EXPECT_EQ(g->GetNumof(), 5);
    EXPECT_STREQ(g->GetName(1), "name");
    EXPECT_EQ(g->GetType(-1), -1);
    EXPECT_EQ(g->GetType(2), 30);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(g->GetName(5), nullptr);
    EXPECT_EQ(g->Get(-1), nullptr);
    int32_t v = 77;
    EXPECT_FALSE(g->Set(2, &v));
    EXPECT_FALSE(g->Set(9, &v));
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{
                                    "データー範囲外のアクセス【IVMGlobal】", "データ範囲外のアクセス【IVMGlobal】",
                                    "このメンバには設定できない【IVMGlobal】", "データー範囲外のアクセス【IVMGlobal】"}));
    EXPECT_TRUE(g->Set(0, &v));
    EXPECT_EQ(*static_cast<int32_t*>(g->Get(0)), 77);
    EXPECT_TRUE(g->Set(1, "名"));
    EXPECT_STREQ(static_cast<IString*>(g->Get(1))->Get(), "名");
    EXPECT_TRUE(static_cast<IVMArray2*>(g->Get(2)));
    EXPECT_STREQ(static_cast<IVMStruct3*>(g->Get(3))->GetName(), "Point");

    CVMGameMsg msg(&vm.image);
    EXPECT_EQ(msg.GetNumof(), 2);
    EXPECT_STREQ(msg.Get(0), "はじめ");
    EXPECT_EQ(msg.Get(2), nullptr);
    EXPECT_EQ(msg.Get(-1), nullptr);

    IVMFuncList& list = vm.image.funcList;
    EXPECT_EQ(list.GetNumof(), 1);
    EXPECT_STREQ(list.GetName(0), "main");
    EXPECT_EQ(list.GetName(1), nullptr);
    EXPECT_EQ(list.Find("main"), 0);
    EXPECT_EQ(list.Find("nothing"), -1);

    CVMPeekLock lock;
    EXPECT_EQ(lock.Unlock(), 0);
    EXPECT_EQ(lock.Lock(), 1);
    EXPECT_EQ(lock.Lock(), 2);
    EXPECT_EQ(lock.Unlock(), 1);
    EXPECT_EQ(lock.Counter(), 1);

    struct Host : ITraceHost {
        bool debug = false;
        int entered = 0;
        bool IsDebugMode() override { return debug; }
        void EnterStepLoop() override { ++entered; }
    } host;
    struct Callback : IVMTraceCallback {
        bool OnTrace(int) override { return false; }
    } cb;
    CVMSetTraceCallBack trace(&host);
    EXPECT_TRUE(trace.Current()->OnTrace(0));  // the machine's own callback
    EXPECT_FALSE(trace.SetTraceCallback(&cb));  // stored, but not in debug mode
    EXPECT_EQ(trace.Current(), &cb);
    EXPECT_EQ(host.entered, 0);
    host.debug = true;
    EXPECT_TRUE(trace.SetTraceCallback(&cb));
    EXPECT_EQ(host.entered, 1);
    EXPECT_TRUE(trace.SetTraceCallback(nullptr));
    EXPECT_TRUE(trace.Current()->OnTrace(5));
}

}  // namespace
}  // namespace orvanevm::testing

/*
 * Checks that an image declaring the CGManager library gets its functions bound to the native
 * entries, and that calls through those entries work. The fixture installs a registry that knows
 * this one library, creates the components and gives the fake system a temporary game folder. A
 * test assembles script source in memory, loads the image, which does the binding, and calls the
 * entries by their number. The second test declares a wrong return type and expects the load to
 * fail.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fixtures/archive_writers.h"
#include "tests/fixtures/cg_fixtures.h"
#include "include/cgimage.h"
#include "include/cgmanager.h"
#include "tests/support/fake_main_system.h"
#include "include/graph.h"
#include "vm/image/hll.h"
#include "include/istring.h"
#include "platform/pathmap.h"
#include "tests/support/responder_access.h"
#include "tests/support/temp_game.h"
#include "tools/vdbasm/vdbasm.h"
#include "vm/image/vdbfile.h"

namespace {

// The registry as far as this library goes: "CGManager" through its lookup routine.
class CGRegistry : public orvanevm::ILibraryRegistry {
public:
    bool IsBuiltInLibrary(const std::string& library, orvanevm::HLLBinding* binding) override {
        // The module name is filled in for an unknown library too; the return value alone tells
        // whether the library is known.
        binding->moduleName = library;
        return library == kCGManagerLibrary.name;
    }
    const NativeFunction* GetBuiltInLibraryFunction(const orvanevm::HLLBinding&,
                                                    const std::string& function) override {
        return FindNativeFunction(kCGManagerLibrary, function.c_str());
    }
};

struct Str : IString {
    std::string s;
    const char* Get() override { return s.c_str(); }
    void Set(const char* t) override { s = t; }
};

// Only the return type of LoadArchive varies, so a test can make that one declaration disagree
// with the native function. The order of the declarations gives the numbers passed to Call: Init
// is 0, LoadArchive 1, and so on up to GetSearchTitleByIndexFromArchive, 8.
std::string Declarations(const char* loadArchiveReturn) {
    return std::string(R"(
VERS 6
HLL0 {
  CGManager {
    Init ret=bool { mainsystem system int megabytes }
    LoadArchive ret=)") + loadArchiveReturn + R"( { string name }
    GetCountOfDataFromArchive ret=int
    GetTitleByIndexFromArchive { int index ref_string title }
    SearchTitleFromArchive ret=int { string text }
    PrefixSearchTitleFromArchive ret=int { string text }
    SuffixSearchTitleFromArchive ret=int { string text }
    GetCountOfSearchDataFromArchive ret=int
    GetSearchTitleByIndexFromArchive { int index ref_string title }
  }
}
FUNC { main }
MAIN main
CODE {
main:
  CALLHLL CGManager Init
  CALLHLL CGManager LoadArchive
  CALLHLL CGManager SearchTitleFromArchive
  CALLHLL CGManager GetSearchTitleByIndexFromArchive
  RETURN
}
)";
}

class CGManagerScript : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to be in place before an image is loaded, since loading looks the functions up
        // through it.
        orvanevm::SetScriptLibraryRegistry(&registry_);
        surfacefactory::CreateComponent();
        graph::CreateComponent();
        decodecg::CreateComponent();
        cgmanager::CreateComponent();
        system_.gameFolder = platform::ToProgramPath(game_.GameDir()) + "\\";
    }
    void TearDown() override {
        // The components go in the reverse of the order they were made in. The registry pointer is
        // cleared last, as it points to a member of this fixture.
        cgmanager::DestroyComponent();
        decodecg::DestroyComponent();
        graph::DestroyComponent();
        surfacefactory::DestroyComponent();
        orvanevm::SetScriptLibraryRegistry(nullptr);
    }
    bool Load(orvanevm::CVdbFile* image, const std::string& source) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(AssembleVdb(source, &bytes, &error)) << error;
        return image->LoadFromMemory("code.vdb", bytes.data(), bytes.size());
    }
    // What the machine's CALLHLL will do once it exists: the bound entry with the arguments.
    static NativeRet Call(const orvanevm::CVdbFile& image, int32_t function, std::vector<NativeArg> args) {
        const orvanevm::HLLFunctionInfo* f = image.GetLibraryFunction(0, function);
        NativeRet ret{};
        EXPECT_NE(f, nullptr);
        // A missing function fails the expectation above; a missing entry does not, and just
        // leaves ret at zero.
        if (f && f->entry) static_cast<const NativeFunction*>(f->entry)->thunk(args.data(), &ret);
        return ret;
    }

    CGRegistry registry_;
    TempGameFolder game_;
    FakeMainSystem system_;
    ResponderScope responder_;
};

TEST_F(CGManagerScript, DeclarationsBindAndTheBoundEntriesWork) {
    std::vector<uint8_t> qnt = fixtures::WriteQNT(fixtures::RandomImage(2, 2, 1));
    const std::vector<uint8_t> code = fixtures::WriteZFA({{"abc_01.qnt", 1, qnt}, {"bg.qnt", 2, qnt}});
    const std::vector<uint8_t> extra = fixtures::WriteZFA({{"Abc_02.qnt", 3, qnt}});
    game_.Put("codeCG.zfa", std::string(code.begin(), code.end()));
    game_.Put("Extra.zfa", std::string(extra.begin(), extra.end()));

    orvanevm::CVdbFile image;
    ASSERT_TRUE(Load(&image, Declarations("bool")));
    EXPECT_TRUE(responder_.BoxTexts().empty());
    ASSERT_EQ(image.libraries.size(), 1u);
    for (const auto& f : image.libraries[0].functions) EXPECT_NE(f.entry, nullptr) << f.name;

    NativeArg a{}, b{};
    a.system = &system_;
    b.i = 16;
    EXPECT_EQ(Call(image, 0, {a, b}).i, 1);
    Str name;
    // Lower case and without the extension, yet it has to find Extra.zfa.
    name.s = "extra";
    a.string = &name;
    EXPECT_EQ(Call(image, 1, {a}).i, 1);
    // LoadArchive was called for extra alone, so the two titles of codeCG.zfa came in without it:
    // 2 + 1 = 3.
    EXPECT_EQ(Call(image, 2, {}).i, 3);
    name.s = "ABC";
    // The search ignores case: ABC is found in abc_01 and Abc_02, but not in bg.
    EXPECT_EQ(Call(image, 4, {a}).i, 2);
    Str title;
    a.i = 1;
    b.string = &title;
    Call(image, 8, {a, b});
    EXPECT_EQ(title.s, "abc_01");  // the newer archive first
    // The index over all titles starts with the archive loaded last as well: 0 is the one title of
    // Extra.zfa.
    a.i = 0;
    Call(image, 3, {a, b});
    EXPECT_EQ(title.s, "Abc_02");
}

TEST_F(CGManagerScript, AMistypedDeclarationIsNotBound) {
    orvanevm::CVdbFile image;
    // The native function returns bool, so this one wrong type makes the whole load fail.
    EXPECT_FALSE(Load(&image, Declarations("int")));
    const auto shown = responder_.BoxTexts();
    // A single message box, which names the mistyped function and leaves out Init, whose
    // declaration is right.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("CGManager.LoadArchive()"), std::string::npos);
    EXPECT_EQ(shown[0].find("CGManager.Init()"), std::string::npos);
}

}  // namespace

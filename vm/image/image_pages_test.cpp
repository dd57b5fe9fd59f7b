#include <gtest/gtest.h>

#include "vm/image/image_pages.h"
#include "tests/support/image_test_support.h"

using namespace orvanevm;

TEST(ImagePages, OwnerIndexesMatchTheImage) {
    auto bytes = orvanevm::testing::Assemble(R"(
VERS 6
STRT { P ctor=f dtor=g { int x  struct q struct=Q } Q { int y } }
FUNC { f { string s  float t }  g }
GLOB { int a  string b }
GSET { a int 4  b string "txt" }
)");
    CVdbFile img;
    ASSERT_TRUE(img.LoadFromMemory("code.vdb", bytes.data(), bytes.size()));
    PageProgram p;
    FillPageProgram(img, &p);
    EXPECT_EQ(p.FunctionCount(), 2);
    EXPECT_EQ(p.GlobalsIndex(), img.globalsOwner);
    EXPECT_EQ(p.FirstStructIndex(), img.firstStructOwner);
    const PageOwner* s = p.GetOwner(img.FindStructOwnerIndex("P"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->kind, kOwnerStruct);
    EXPECT_EQ(s->constructor, 0);
    EXPECT_EQ(s->destructor, 1);
    ASSERT_EQ(s->variables.size(), 2u);
    EXPECT_EQ(s->variables[1].type, 13);
    EXPECT_EQ(s->variables[1].structNumber, 1);
    EXPECT_EQ(p.GetFunction(0)->variables[1].type, 11);
    EXPECT_EQ(p.Globals().variables[1].type, 12);
    ASSERT_EQ(p.InitialValues().size(), 2u);
    EXPECT_EQ(p.InitialValues()[1].slot, 1);
    EXPECT_EQ(p.InitialValues()[1].text, "txt");
}

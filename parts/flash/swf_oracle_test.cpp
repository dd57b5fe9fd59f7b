// The test movies against an independent SWF parser (Debian's python3-yaswfp):
// what the writer puts in a header, a shape, a placement, a colour transform
// or an action list reads back the same there, so the reader's tests do not
// rest on one understanding of the format alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fixtures/swf_writer.h"
#include "tests/support/spawn.h"

namespace {

using namespace fixtures;

// The environment variable wins when it is set and not empty, and its path is taken as given; the
// fixed path counts only if it can be executed. The test takes an empty result to mean no
// interpreter and skips.
std::string Python() {
    if (const char* p = std::getenv("MOORVALE_PYTHON"); p && *p) return p;
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "";
}

// Prints one line per tag; yaswfp reads every signed field unsigned, so the
// script sign-extends by the field's bit count itself.
const char* kDump = R"(
import sys
from yaswfp import swfparser
def s(v, n):
    return v - (1 << n) if n and v >= 1 << (n - 1) else v
p = swfparser.SWFParser(open(sys.argv[1], 'rb'))
h = p.header
out = ['header %s %d %d %d %d %s' % (h.Signature, h.Version, h.FileLength, h.FrameRate, h.FrameCount, tuple(h.FrameSize))]
def matrix(m):
    r = []
    if m.HasScale: r.append('scale %d %d' % (s(m.ScaleX, m.NScaleBits), s(m.ScaleY, m.NScaleBits)))
    if m.HasRotate: r.append('skew %d %d' % (s(m.RotateSkew0, m.NRotateBits), s(m.RotateSkew1, m.NRotateBits)))
    r.append('move %d %d' % (s(m.TranslateX, m.NTranslateBits), s(m.TranslateY, m.NTranslateBits)))
    return ' '.join(r)
def cxform(c):
    r = []
    if c.HasMultTerms: r.append('mul %d %d %d %d' % tuple(s(v, c.NBits) for v in (c.RedMultTerm, c.GreenMultTerm, c.BlueMultTerm, c.AlphaMultTerm)))
    if c.HasAddTerms: r.append('add %d %d %d %d' % tuple(s(v, c.NBits) for v in (c.RedAddTerm, c.GreenAddTerm, c.BlueAddTerm, c.AlphaAddTerm)))
    return ' '.join(r)
def action(a):
    n = a.name
    if n == 'ActionConstantPool': return 'pool ' + ','.join(a.ConstantPool)
    if n == 'ActionPush':
        for f in ('String', 'Integer', 'Constant8'):
            if hasattr(a, f): return 'push %d %s' % (a.Type, getattr(a, f))
    if n == 'ActionGotoFrame': return 'goto %d' % int.from_bytes(a.raw_payload, 'little')
    return n
for t in p.tags:
    n = t.name
    if n == 'DefineShape':
        fills = []
        for f in t.Shapes.FillStyles.FillStyles:
            fills.append('%02x' % f.FillStyleType + (':%d' % f.BitmapId if hasattr(f, 'BitmapId') else ''))
        out.append('shape %d %s %s' % (t.ShapeId, tuple(t.ShapeBounds), ' '.join(fills)))
    elif n == 'PlaceObject2':
        r = 'place2 %d' % t.Depth
        if t.PlaceFlagHasCharacter: r += ' char %d' % t.CharacterId
        if t.PlaceFlagHasMatrix: r += ' ' + matrix(t.Matrix)
        if t.PlaceFlagHasColorTransform: r += ' ' + cxform(t.ColorTransform)
        out.append(r)
    elif n == 'PlaceObject3':
        r = 'place3 %d' % t.Depth
        if t.PlaceFlagHasCharacter: r += ' char %d' % t.CharacterId
        if t.PlaceFlagHasBlendMode: r += ' blend %d' % t.BlendMode
        out.append(r)
    elif n == 'DoAction':
        out.append('actions ' + '; '.join(action(a) for a in t.Actions))
    elif n == 'RemoveObject2':
        out.append('remove %d' % t.Depth)
    else:
        out.append(n)
got = '\n'.join(out)
if got != sys.argv[2]:
    sys.stderr.write('got:\n' + got + '\nwant:\n' + sys.argv[2] + '\n')
    sys.exit(1)
)";

// The import exits with 0 only if Python starts and finds the module, so a machine without the
// parser skips the test instead of failing the comparison later.
bool HasYaswfp(const std::string& py) { return testspawn::Run({py, "-c", "import yaswfp.swfparser"}, {}) == 0; }

// Builds one tag list, writes it once plain and once compressed, and has the script dump each file
// as text. The script compares that dump with the expected text itself and exits with 1 on a
// difference, so the exit status carries the verdict.
TEST(SwfWriterOracle, AnIndependentParserReadsWhatTheWriterMeant) {
    const std::string py = Python();
    if (py.empty() || !HasYaswfp(py)) GTEST_SKIP() << "python3-yaswfp is not installed";
    SwfTags t;
    SwfFill solid;
    solid.type = 0x00;
    SwfFill linear;
    linear.type = 0x10;
    linear.gradientStops = 3;
    SwfFill bitmap;
    bitmap.type = 0x41;
    bitmap.bitmapId = 7;
    bitmap.matrix.hasScale = true;
    // Twenty in 16.16 fixed point, 1310720. The dump does not print fill matrices, so a mistake in
    // this one shows only if it puts the parser out of step for what follows.
    bitmap.matrix.scaleX = bitmap.matrix.scaleY = 20 << 16;
    t.DefineShape(2, {0, 2000, 20, 1000}, {solid, linear, bitmap});
    // 300 fills do not fit a one-byte count, which forces the escape value 255 followed by a
    // 16-bit count.
    t.DefineShape(3, {0, 0, 0, 0}, std::vector<SwfFill>(300, bitmap));
    SwfPlace p;
    p.depth = 3;
    p.hasCharacter = true;
    p.characterId = 2;
    p.hasMatrix = true;
    p.matrix.hasScale = true;
    // In 16.16 fixed point -0x18000 is -1.5 and 0x8000 is 0.5; the dump shows them raw as -98304
    // and 32768. Mixing signs within a pair checks that both numbers survive sharing one bit
    // width.
    p.matrix.scaleX = -0x18000;
    p.matrix.scaleY = 0x8000;
    p.matrix.hasRotate = true;
    p.matrix.skew0 = 0x4000;
    p.matrix.skew1 = -1;
    p.matrix.translateX = -30;
    p.matrix.translateY = 12345;
    p.hasCxform = true;
    p.cxform.hasMultiply = true;
    p.cxform.mulR = 256;
    p.cxform.mulG = 128;
    p.cxform.mulB = 0;
    // Multipliers are 8.8 fixed point, so 256 is 1.0 and this is -1.0. All eight terms share one
    // width, and a signed 256 needs ten bits of it.
    p.cxform.mulA = -256;
    p.cxform.hasAdd = true;
    p.cxform.addR = -255;
    p.cxform.addA = 255;
    t.PlaceObject2(p);
    SwfPlace q;
    q.depth = 4;
    q.hasCharacter = true;
    q.characterId = 2;
    q.hasBlendMode = true;
    q.blendMode = 8;
    t.PlaceObject3(q).ShowFrame();
    // The pushed -2 comes back as 4294967294 because the parser reads it unsigned. 513 is 0x0201,
    // whose two bytes differ, so a swapped byte order would show up as 258.
    t.DoAction(SwfActions()
                   .ConstantPool({"gotoAndPlay", "x"})
                   .Push({SwfPushValue::String("ab"), SwfPushValue::Int(-2), SwfPushValue::Constant(1)})
                   .CallFunction()
                   .Pop()
                   .Stop()
                   .GotoFrame(513)
                   .End());
    t.RemoveObject2(3).ShowFrame().End();
    // The %s and %d are filled in for each signature below. 7680 is 30 frames per second in 8.8
    // fixed point, and the frame size is in twips, 20 to the pixel, so 8000 by 6000 means 400 by
    // 300 pixels.
    const std::string want =
        "header %s 10 %d 7680 2 (0, 8000, 0, 6000)\n"
        "shape 2 (0, 2000, 20, 1000) 00 10 41:7\n"
        "shape 3 (0, 0, 0, 0) " +
        [] {
            std::string f;
            for (int i = 0; i < 300; ++i) f += std::string(i ? " " : "") + "41:7";
            return f;
        }() +
        "\n"
        "place2 3 char 2 scale -98304 32768 skew 16384 -1 move -30 12345 mul 256 128 0 -256 add -255 0 0 255\n"
        "place3 4 char 2 blend 8\n"
        "ShowFrame\n"
        "actions pool gotoAndPlay,x; push 0 ab; push 7 4294967294; push 8 1; ActionCallFunction; ActionPop; "
        "ActionStop; goto 513\n"
        "remove 3\n"
        "ShowFrame";  // the parser stops at End without listing it
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array.
    char dir[] = "/tmp/moorvale-swf-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    for (char sig : {'F', 'C'}) {
        SwfHeader h;
        h.signature = sig;
        h.frameCount = 2;
        const Bytes movie = WriteSWF(t, h);
        const std::string path = std::string(dir) + "/m.swf";
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(movie.data(), 1, movie.size(), f);
        std::fclose(f);
        // Taken from the little-endian length field of the movie just written, since the expected
        // text cannot know it beforehand.
        const uint32_t length = uint32_t(movie[4] | movie[5] << 8 | movie[6] << 16 | movie[7] << 24);
        char head[64];
        std::snprintf(head, sizeof head, "%cWS", sig);
        std::string expected = want;
        const size_t at = expected.find("%s");
        expected.replace(at, 2, head);
        const size_t at2 = expected.find("%d");
        expected.replace(at2, 2, std::to_string(length));
        // A plain expectation, not an assertion, lets the loop go on to delete the file and try
        // the other signature.
        EXPECT_EQ(testspawn::Run({py, "-c", kDump, path, expected}, {}), 0) << sig;
        std::remove(path.c_str());
    }
    // rmdir removes only an empty directory, which is why each round deletes its movie first.
    rmdir(dir);
}

}  // namespace

/*
 * Runs the boxes and the script error dialog against scripted answers instead of a person. A
 * ResponderScope takes queued answers and records what each box showed and returned, and the tests
 * compare those records. Answers must be queued before the call that opens the box. The caption,
 * the log sink and the kept lines outlive a single test, so the tests that touch them clear or
 * restore them.
 */
#include "base/usernotice.h"

#include <gtest/gtest.h>

#include "base/clipboardutil.h"
#include "base/logsink.h"
#include "tests/support/responder_access.h"
#include "base/strutil.h"

namespace base {

namespace {

using platform::responder::Record;

TEST(ErrorBox, MessageIsRecordedByteForByteAndPercentInDataStays) {
    ResponderScope responder;
    SetMessageCaption("ゲーム名");
    // The argument carries "%s" and a trail byte 0x5C: shown as it stands.
    EXPECT_FALSE(ShowErrorMessage("【 %s 】の読み込みに失敗しました", "表%sソ.png"));
    auto r = responder.Records();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].text, "【 表%sソ.png 】の読み込みに失敗しました");
    EXPECT_EQ(r[0].caption, "ゲーム名");
    EXPECT_FALSE(r[0].okCancel);
    // The caption is shared by the whole process; without this reset it would show up in later
    // tests.
    SetMessageCaption("");
}

TEST(ErrorBox, AlwaysFalseWhateverButtonClosesIt) {
    ResponderScope responder;
    // A cancel is queued for a box that has only OK, to show that the answer does not reach the
    // result.
    responder.Answer(platform::kBoxCancel);
    EXPECT_FALSE(ShowErrorMessage("%s", "x"));
    responder.Answer(platform::kBoxOk);
    // The text form does no formatting, so a lone '%' needs no escape.
    EXPECT_FALSE(ShowErrorText("100%"));
    EXPECT_EQ(responder.BoxTexts(), (std::vector<std::string>{"x", "100%"}));
}

TEST(ConfirmBox, ScriptedAnswersAndDefault) {
    ResponderScope responder;
    // Answers are used in the order queued: cancel for the first box, OK for the second, none left
    // for the third.
    responder.Answer(platform::kBoxCancel);
    responder.Answer(platform::kBoxOk);
    EXPECT_EQ(ShowConfirmMessage("%d", 1), 2);
    EXPECT_EQ(ShowConfirmMessage("%d", 2), 1);
    EXPECT_EQ(ShowConfirmMessage("%d", 3), 1);  // nothing queued: OK
    auto r = responder.Records();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_TRUE(r[0].okCancel);
    EXPECT_EQ(r[0].result, 2);
    EXPECT_EQ(r[2].text, "3");
}

TEST(ConfirmBox, AnswersFromScriptText) {
    ResponderScope responder;
    EXPECT_TRUE(platform::responder::QueueAnswerText("cancel"));
    // An unknown word is refused, and the box below still gets the cancel queued before it.
    EXPECT_FALSE(platform::responder::QueueAnswerText("nonsense"));
    EXPECT_EQ(ShowConfirmText("q"), 2);
}

TEST(ErrorBox, OverLongMessageIsCutAtAWholeCharacter) {
    ResponderScope responder;
    // 16,382 ASCII bytes then a two-byte character: it cannot fit and goes whole.
    std::string big(kFormatBufferSize - 2, 'a');
    ShowErrorMessage("%s表tail", big.c_str());
    std::string t = responder.BoxTexts().at(0);
    EXPECT_EQ(t.size(), big.size());
    EXPECT_TRUE(t == big);
    // One byte less: 16381 + 2 = 16383 fits exactly, so the character stays and only "tail" is
    // lost.
    std::string odd(kFormatBufferSize - 3, 'a');
    EXPECT_TRUE(FormatString("%s表tail", odd.c_str()) == odd + "表");
    EXPECT_EQ(FormatString("%s", std::string(40000, 'z').c_str()).size(), kFormatBufferSize - 1);
}

TEST(DebugPrint, ReachesTheDefaultPageAndTheHook) {
    // Throws away lines kept by earlier tests, so the comparison below sees just these two.
    logsink::TakeKeptLines();
    DebugPrintf("step %d: %s", 3, "100%s");
    OutputVMText(0, "vm text");
    EXPECT_EQ(logsink::TakeKeptLines(), (std::vector<std::string>{"step 3: 100%s", "vm text"}));
    // Static because a sink is a plain function pointer: the lambda can capture nothing and must
    // reach the list without it.
    static std::vector<std::string> seen;
    logsink::SetSink([](void*, const char* t) { seen.emplace_back(t); }, nullptr);
    DebugText("to the viewer");
    logsink::SetSink(nullptr, nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"to the viewer"}));
    // Text that went to the sink must not be kept in memory as well.
    EXPECT_TRUE(logsink::KeptLines().empty());
}

// One run of the dialog: the buttons pressed in order, whether continue is enabled, and the result
// and skip flag expected.
struct DialogCase {
    std::vector<int> presses;
    bool continueAllowed;
    int result;
    bool skip;
};

TEST(VMErrorDialog, AnswersReachTheCaller) {
    using namespace usernotice;
    const DialogCase cases[] = {
        {{kIdStop}, true, 0, false},
        {{platform::kCommandCancel}, true, 0, false},
        {{kIdContinue}, true, 1, false},
        {{kIdSkipFromNowOn, kIdContinue}, true, 1, true},
        {{kIdSkipFromNowOn, kIdSkipFromNowOn, kIdContinue}, true, 1, false},
        {{kIdContinue}, false, 0, false},  // disabled: the press does nothing, the box closes
        {{}, true, 0, false},              // no answer queued: the default button, stop
    };
    for (const auto& c : cases) {
        ResponderScope responder;
        // An empty list is not queued at all, so that case tests what happens without an answer.
        if (!c.presses.empty()) responder.Answer(c.presses);
        CVMErrorDialog d;
        d.message = "m";
        d.continueAllowed = c.continueAllowed;
        EXPECT_EQ(d.DoModal(nullptr), c.result);
        EXPECT_EQ(d.skip, c.skip);
        auto r = responder.Records();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].kind, Record::Kind::Dialog);
        EXPECT_EQ(r[0].result, c.result);
        EXPECT_EQ(r[0].caption, "OrvaneVMｴﾗｰ");
        if (!c.continueAllowed) {
            EXPECT_EQ(r[0].disabled, std::vector<int>{kIdContinue});
        }
    }
}

// The same message has two forms: CR LF in the edit control, bare line feeds on the clipboard. The
// "%s" in it must survive both.
TEST(VMErrorDialog, ShowsCrLfAndCopiesBareLineFeeds) {
    using namespace usernotice;
    ResponderScope responder;
    // Copy must leave the dialog open, or the stop after it would never be reached.
    responder.Answer({kIdCopy, kIdStop});
    CVMErrorDialog d;
    d.message = "一行目\n表\n%s";
    d.callStack = {"main", "sub@12"};
    EXPECT_EQ(d.DoModal(nullptr), 0);
    auto r = responder.Records();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].text, "一行目\r\n表\r\n%s");
    EXPECT_EQ(r[0].list, (std::vector<std::string>{"main", "sub@12"}));
    // The message, a blank line, the heading, then the call stack in the order given, each entry
    // with its own line feed.
    const std::string copied = "一行目\n表\n%s\n\n関数呼び出しスタック:\nmain\nsub@12\n";
    EXPECT_EQ(r[0].copied, std::vector<std::string>{copied});
    std::string clip;
    ASSERT_TRUE(CClipboard::GetText(&clip));
    EXPECT_EQ(clip, copied);
}

TEST(VMErrorDialog, OverLongMessageIsCutToTheEditBuffer) {
    using namespace usernotice;
    std::string m(3000, '\n');
    std::string t = CVMErrorDialog::EditText(m);
    EXPECT_EQ(t.size(), 4094u);  // 2047 CR LF pairs; a pair is never split
    std::string j;
    // 6000 bytes of two-byte characters. The limit of 4095 is odd, so 2047 of them fit and one
    // byte stays unused.
    for (int i = 0; i < 3000; ++i) j += "表";
    t = CVMErrorDialog::EditText(j);
    EXPECT_EQ(t.size(), 4094u);
    // The last two bytes form a whole character, so the cut did not fall between lead and trail
    // byte.
    EXPECT_EQ(t.substr(4092), "表");
}

}  // namespace

namespace {

TEST(VMErrorDialog, AnswersWrittenAsScriptText) {
    using namespace usernotice;
    ResponderScope responder;
    // Queued before this test opens a dialog, so the names must be known already; the start-up
    // registration sees to that.
    ASSERT_TRUE(platform::responder::QueueAnswerText("copy skip continue"));
    CVMErrorDialog d;
    d.message = "m";
    EXPECT_EQ(d.DoModal(nullptr), 1);
    EXPECT_TRUE(d.skip);
    auto r = responder.Records();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].presses, (std::vector<int>{kIdCopy, kIdSkipFromNowOn, kIdContinue}));
    // One copy was made although the dialog went on to two more presses.
    EXPECT_EQ(r[0].copied.size(), 1u);
}

}  // namespace

}  // namespace base

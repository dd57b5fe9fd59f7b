// The main system's sound device: made once on the first request, its one
// failure message per run, the version warning and the primary buffer's format.
#include "shell/startup/dsound_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/startup_test_support.h"

namespace orvane {
namespace {

using namespace dsound;
using startup::test::ClearMessages;
using startup::test::Messages;

// These texts are compared whole with what the device code shows, so a change of wording there
// must be repeated here.
const std::string kInitMessage =
    "DirectSoundの初期化に失敗しました\nDirectXがインストールされていないか、\nサウンドカードが正しく動作していない可能性があります";
const std::string kPrimaryMessage =
    "DirectSoundプライマリバッファの取得に失敗しました\nプログラムが安定して動作しなくなる可能性があります";
const std::string kVersionMessage = "dsound.dllのバージョンがDirectX7以前のものです\nDirectXをインストールして下さい";

// A device that records what the holder asks of it.
struct FakeDevice final : RefCounted<IDirectSound> {
    // Logs only SetFormat and its own destruction. The other methods return an error, which shows
    // that the holder does not depend on them.
    struct Primary final : RefCounted<IDirectSoundBuffer> {
        // Points to the fixture's log, which must outlive this object because the destructor
        // writes to it.
        std::vector<std::string>* log;
        explicit Primary(std::vector<std::string>* l) : log(l) {}
        Result GetCaps(BufferCaps*) override { return DSERR_UNSUPPORTED; }
        Result GetCurrentPosition(uint32_t*, uint32_t*) override { return DSERR_UNSUPPORTED; }
        Result GetFormat(WaveFormat*) override { return DSERR_UNSUPPORTED; }
        Result GetVolume(int32_t*) override { return DSERR_UNSUPPORTED; }
        Result GetPan(int32_t*) override { return DSERR_UNSUPPORTED; }
        Result GetFrequency(uint32_t*) override { return DSERR_UNSUPPORTED; }
        Result GetStatus(uint32_t*) override { return DSERR_UNSUPPORTED; }
        Result Lock(uint32_t, uint32_t, void**, uint32_t*, void**, uint32_t*, uint32_t) override {
            return DSERR_UNSUPPORTED;
        }
        Result Play(uint32_t, uint32_t, uint32_t) override { return DSERR_UNSUPPORTED; }
        Result SetCurrentPosition(uint32_t) override { return DSERR_UNSUPPORTED; }
        Result SetFormat(const WaveFormat* f) override {
            // The fields in order are tag, channels, samples per second, bytes per second, block
            // size, bits per sample and extra size, giving "format 1 2 44100 176400 4 16 0" for
            // the expected format.
            log->push_back("format " + std::to_string(f->formatTag) + " " + std::to_string(f->channels) + " " +
                           std::to_string(f->samplesPerSec) + " " + std::to_string(f->avgBytesPerSec) + " " +
                           std::to_string(f->blockAlign) + " " + std::to_string(f->bitsPerSample) + " " +
                           std::to_string(f->extraSize));
            return DSERR_BADFORMAT;  // not checked
        }
        Result SetVolume(int32_t) override { return DSERR_UNSUPPORTED; }
        Result SetPan(int32_t) override { return DSERR_UNSUPPORTED; }
        Result SetFrequency(uint32_t) override { return DSERR_UNSUPPORTED; }
        Result Stop() override { return DSERR_UNSUPPORTED; }
        Result Unlock(void*, uint32_t, void*, uint32_t) override { return DSERR_UNSUPPORTED; }
        Result Restore() override { return DSERR_UNSUPPORTED; }
        Result QueryNotify(IDirectSoundNotify**) override { return DSERR_NOINTERFACE; }
        // Shows in the log when the holder drops the primary buffer.
        ~Primary() override { log->push_back("primary released"); }
    };

    std::vector<std::string>* log;
    // Set by Fake after construction, like primaryFails, and read when the holder makes its calls.
    Result initResult = DS_OK;
    bool primaryFails = false;
    FakeDevice(std::vector<std::string>* l) : log(l) {}
    ~FakeDevice() override { log->push_back("device released"); }

    Result CreateSoundBuffer(const BufferDesc* d, IDirectSoundBuffer** out, IInterface* outer) override {
        // Logs size, flags and byte count, then whether a format or outer object was passed. The
        // holder's request reads "buffer 36 9 0 no format", as the format is set later through
        // SetFormat.
        log->push_back("buffer " + std::to_string(d->size) + " " + std::to_string(d->flags) + " " +
                       std::to_string(d->bufferBytes) + (d->format ? " format" : " no format") +
                       (outer ? " outer" : ""));
        // Logged before failing, and out is left untouched, so the holder's reference stays null.
        if (primaryFails) return DSERR_GENERIC;
        *out = new Primary(log);
        return DS_OK;
    }
    Result GetCaps(DeviceCaps*) override { return DSERR_UNSUPPORTED; }
    Result SetCooperativeLevel(void* w, uint32_t level) override {
        // Only the presence of a window is logged, not its address, so the expected text is the
        // same on every run.
        log->push_back(std::string("level ") + (w ? "window " : "none ") + std::to_string(level));
        return DSERR_GENERIC;  // not checked
    }
    Result Initialize(const InterfaceID* guid) override {
        // A null guid asks for the default device, which is what the holder is expected to pass.
        log->push_back(guid ? "initialize guid" : "initialize default");
        return initResult;
    }
};

// Gives each test a fresh log and cleared program-wide state. Without the reset, a message shown
// in one test would silence the same message in the next.
class DirectSoundHolder : public ::testing::Test {
protected:
    void SetUp() override {
        CDirectSound::ResetOnceFlags();
        ClearMessages();
    }
    // Resets again afterwards, so tests outside this fixture do not inherit a flag that is already
    // set.
    void TearDown() override { CDirectSound::ResetOnceFlags(); }

    // A holder whose device comes from the fake (configured by `make`).
    CDirectSound::Seams Fake(int* creations, Result createResult = DS_OK, Result initResult = DS_OK,
                             bool primaryFails = false, int versionMS = -1) {
        CDirectSound::Seams s;
        // The results and the counter's address are captured by value because the function
        // outlives this call. The counter itself and the fixture must still exist whenever a
        // holder asks for a device.
        s.create = [=, this](IDirectSound** out) {
            // Counted before the failure return, so unsuccessful attempts are included.
            ++*creations;
            if (createResult != DS_OK) return createResult;
            // The holder receives the object through out and owns it from then on; its destructor
            // logs "device released".
            auto* d = new FakeDevice(&log);
            d->initResult = initResult;
            d->primaryFails = primaryFails;
            *out = d;
            return DS_OK;
        };
        s.fileVersion = [versionMS](uint32_t* ms) {
            // A negative version stands for a library without version information, which ends the
            // check without a warning.
            if (versionMS < 0) return false;
            *ms = uint32_t(versionMS);
            return true;
        };
        return s;
    }

    // Device and primary buffer write to the same log, so the order of calls across both objects
    // can be compared.
    std::vector<std::string> log;
};

TEST_F(DirectSoundHolder, FirstRequestMakesTheDeviceInOrderAndLaterOnesShareIt) {
    int creations = 0;
    {
        // The inner block ends the holder's life before the last checks, so the release of the
        // device can be seen.
        CDirectSound holder(Fake(&creations));
        // Any non-null address serves as the window, as the fake only tests it for null.
        int window = 0;
        holder.SetWindow(&window);
        IDirectSound* a = holder.GetDirectSound();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(holder.GetDirectSound(), a);
        EXPECT_EQ(creations, 1);
        // The primary buffer goes as soon as its format is set, since the holder keeps only the
        // device. The 2 after "window" is the priority level, and flags 9 combine primary buffer
        // (1) and software location (8).
        EXPECT_EQ(log, (std::vector<std::string>{"initialize default", "level window 2", "buffer 36 9 0 no format",
                                                 "format 1 2 44100 176400 4 16 0", "primary released"}));
        // Emptied so that the check after the block sees only what the holder's destruction adds.
        log.clear();
    }
    EXPECT_EQ(log, std::vector<std::string>{"device released"});
    EXPECT_TRUE(Messages().empty());
}

TEST_F(DirectSoundHolder, NoDeviceShowsOneMessagePerRunAndNullEachTime) {
    struct Case {
        const char* name;
        Result create, init;
    };
    // Both kinds of failure share one flag and one text, so each must give the same single
    // message.
    for (Case c : {Case{"creation fails", DSERR_NODRIVER, DS_OK}, Case{"initialisation fails", DS_OK, DSERR_NODRIVER}}) {
        SCOPED_TRACE(c.name);
        // Needed for each case: the first one leaves the flag set, and the second would then show
        // nothing.
        CDirectSound::ResetOnceFlags();
        ClearMessages();
        int creations = 0;
        CDirectSound holder(Fake(&creations, c.create, c.init));
        EXPECT_EQ(holder.GetDirectSound(), nullptr);
        EXPECT_EQ(holder.GetDirectSound(), nullptr);
        // A second holder in the same run stays silent too: the flag is program-wide.
        CDirectSound other(Fake(&creations, c.create, c.init));
        EXPECT_EQ(other.GetDirectSound(), nullptr);
        // Two requests on the first holder and one on the second.
        EXPECT_EQ(creations, 3);  // tried again at every request
        EXPECT_EQ(Messages(), std::vector<std::string>{kInitMessage});
    }
}

TEST_F(DirectSoundHolder, MissingPrimaryBufferIsReportedEveryTimeAndTheDeviceStays) {
    int creations = 0;
    // A second request on the same holder would return the stored device without asking for a
    // primary buffer again, so two messages need two holders.
    CDirectSound a(Fake(&creations, DS_OK, DS_OK, true));
    EXPECT_NE(a.GetDirectSound(), nullptr);
    CDirectSound b(Fake(&creations, DS_OK, DS_OK, true));
    EXPECT_NE(b.GetDirectSound(), nullptr);
    EXPECT_EQ(Messages(), (std::vector<std::string>{kPrimaryMessage, kPrimaryMessage}));
}

TEST_F(DirectSoundHolder, OldLibraryVersionWarnsOncePerRun) {
    struct Case {
        int major, minor;
        bool warns;
    };
    // Covers both sides of the limit: 4.6 warns and 4.7 does not. 5.3 has a minor number below 7
    // but a major above 4, so it passes, while 3.0 warns.
    for (Case c : {Case{4, 6, true}, Case{4, 7, false}, Case{5, 3, false}, Case{3, 0, true}, Case{5, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        CDirectSound::ResetOnceFlags();
        ClearMessages();
        int creations = 0;
        // Packs the version as the check unpacks it: 4 and 6 become 0x00040006.
        const int ms = (c.major << 16) | c.minor;
        CDirectSound a(Fake(&creations, DS_OK, DS_OK, false, ms));
        EXPECT_NE(a.GetDirectSound(), nullptr);  // used all the same
        // A new holder runs the version check again, so this proves that the flag, not the stored
        // device, keeps the second warning away.
        CDirectSound b(Fake(&creations, DS_OK, DS_OK, false, ms));
        EXPECT_NE(b.GetDirectSound(), nullptr);
        EXPECT_EQ(Messages(), c.warns ? std::vector<std::string>{kVersionMessage} : std::vector<std::string>{});
    }
}

TEST_F(DirectSoundHolder, TheSoftwareDeviceRunsHeadlessWithoutMessages) {
    // The default constructor uses the real software device. No window is set, so the cooperative
    // level is requested with a null one.
    CDirectSound holder;
    IDirectSound* ds = holder.GetDirectSound();
    ASSERT_NE(ds, nullptr);
    const WaveFormat f{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    BufferDesc d;
    d.flags = 0x8088;  // the engine's silent keep-alive buffer
    // At 176,400 bytes a second this is 0.4 seconds of sound.
    d.bufferBytes = 70560;
    d.format = &f;
    Ref<IDirectSoundBuffer> b;
    ASSERT_EQ(ds->CreateSoundBuffer(&d, b.Put(), nullptr), DS_OK);
    // Looping keeps the buffer playing however long the remaining steps take; a single pass could
    // end before the status is read.
    EXPECT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Released while the holder's buffer still plays: the buffer keeps the device.
    holder.ReleaseDevice();
    uint32_t status = 0;
    EXPECT_EQ(b->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
}  // namespace orvane

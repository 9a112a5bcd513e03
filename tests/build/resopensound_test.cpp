// The sound chooser on the null audio device: Play and Stop, the space key, the
// mono check with its chooser, and the channel count of hand-written WAV data.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "build/resopensound.h"
#include "objects/dialogs/dlgmultiselect.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "recordinghost.h"
#include "resourcefixture.h"
#include "sound/exosound.h"
#include "sound/exosoundsource.h"
#include "sound/exosoundsource_internal.h"
#include "support/archivewriter.h"

namespace {

using namespace plat::ui;
using namespace krtest;
using plat::rtl::ToAnsi;
using plat::testkit::Driver;
using plat::testkit::Match;
using Names = std::vector<std::string>;

// Low byte first, as RIFF stores its numbers, whatever the byte order of the machine: 22050
// (0x5622) is written as 22 56.
void PutU16(Bytes& bytes, uint16_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(Bytes& bytes, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Takes exactly four characters and writes no terminator, so "fmt " needs its trailing space.
void PutTag(Bytes& bytes, const char* tag) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(tag[i]));
}

// RIFF WAVE of 16-bit PCM at 22050 Hz: a "fmt " chunk declaring `fmtSize` bytes of which
// `fmtPresent` are written, then a "data" chunk declaring `dataSize` with `dataPresent` bytes
// of silence written.
Bytes Wave(uint16_t channels, uint32_t fmtSize = 16, uint32_t fmtPresent = 16, uint32_t dataSize = 4,
           uint32_t dataPresent = 4) {
    Bytes fmt;
    PutU16(fmt, 1);
    PutU16(fmt, channels);
    PutU32(fmt, 22050);
    // Bytes per second, then bytes per frame: stereo gives 22050 * 2 * 2 = 88200 and 4.
    PutU32(fmt, 22050u * 2 * channels);
    PutU16(fmt, static_cast<uint16_t>(2 * channels));
    PutU16(fmt, 16);
    // Cuts the sixteen bytes built above. With 4 the format tag and the channel count remain, with
    // 2 only the tag; a value above 16 would pad with zeros.
    fmt.resize(fmtPresent);
    Bytes bytes;
    PutTag(bytes, "RIFF");
    PutU32(bytes, 0);  // patched below
    PutTag(bytes, "WAVE");
    PutTag(bytes, "fmt ");
    PutU32(bytes, fmtSize);
    bytes.insert(bytes.end(), fmt.begin(), fmt.end());
    // A "fmt " chunk cut short ends the file. In Wave(1, 200, 16) the chunk claims 200 bytes, so a
    // "data" chunk written behind it would count as part of its contents.
    if (fmtPresent == fmtSize) {
        PutTag(bytes, "data");
        PutU32(bytes, dataSize);
        // Independent of the size declared just before, so a header can claim 0x7FFFFFF0 bytes
        // while four are written.
        bytes.resize(bytes.size() + dataPresent, 0);
    }
    // The RIFF size leaves out its own tag and size field: Wave(1) is 12 + 24 + 12 = 48 bytes long
    // and stores 40.
    const uint32_t riff = static_cast<uint32_t>(bytes.size() - 8);
    std::memcpy(bytes.data() + 4, &riff, 4);
    return bytes;
}

class ResOpenSoundTest : public krtest::ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        OpenTalkTable({{5197, "OK"}, {67, "Cancel"}, {7636, "Play"}, {66934, "Stop"}, {67204, "Sound"},
                       {67084, "Wave List"}, {68698, "Not mono"}, {58003, "Delete it?"}, {58002, "Confirm"}});
        AddWave("kr_mono1", Wave(1));
        // The two that are played last a few seconds, so they are still playing when looked at.
        AddWave("kr_mono2", Wave(1, 16, 16, 4 * 22050 * 2, 4 * 22050 * 2));
        // Four seconds of 22050 frames at 4 bytes each make 352800 bytes; the mono wave above
        // needs half of that.
        AddWave("kr_stereo", Wave(2, 16, 16, 4 * 22050 * 4, 4 * 22050 * 4));
        // Starts with RIFX instead of RIFF, so no channel count can be read and the mono check
        // treats it as a sound that is not mono.
        AddWave("kr_bad", BytesOf("RIFX not a wave at all"));
        sound = std::make_unique<CExoSound>(8, 8, CExoString("provider"));
        g_pExoSound = sound.get();
    }
    void TearDown() override {
        // The global is cleared before the object it points to is destroyed, and both happen while
        // the base fixture's services still exist.
        g_pExoSound = nullptr;
        sound.reset();
        ResourceTest::TearDown();
    }
    void AddWave(const std::string& name, const Bytes& bytes) {
        ASSERT_TRUE(WriteHostFile(game + "/" + name + ".wav", bytes));
        // The resource manager is told to read the folder again, so that a wave added in the
        // middle of a test can be found by name.
        ASSERT_TRUE(services.ResMan().RefreshResourceDirectory(CExoString("GAME:")));
    }
    TdlgResOpenSound* Make() {
        auto* dlg = Create<TdlgResOpenSound>(nullptr);
        // The waves lie in the game folder, so every location has to be shown for them to be
        // listed. The caller must call Free on the dialog.
        dlg->rbAllResources->SetChecked(true);
        return dlg;
    }
    // Null for a name that is not listed; the deletion test uses this to tell that the row is
    // gone.
    static TListItem* ItemNamed(TdlgResOpen& dlg, const std::string& name) {
        for (int i = 0; i < dlg.lvResources->Items().Count(); ++i)
            if (ToAnsi(dlg.lvResources->Items()[i]->Caption()) == name) return dlg.lvResources->Items()[i];
        return nullptr;
    }
    // Asks the dialog for its result instead of reading the list, so names dropped by the mono
    // check are missing here.
    static Names Chosen(TdlgResOpen& dlg) {
        plat::rtl::TStringList names;
        dlg.GetSelectedResRefs(&names);
        Names out;
        for (int i = 0; i < names.Count(); ++i) out.push_back(ToAnsi(names[i]));
        return out;
    }
    std::unique_ptr<CExoSound> sound;
    krtest::RecordingBuildHost host;
};

TEST_F(ResOpenSoundTest, ChannelCountOfHandWrittenWaves) {
    struct Case {
        const char* name;
        Bytes bytes;
        int channels;
    };
    // Zero means that no channel count could be read. The size of the "data" chunk has no say in
    // it: w_hugedata still reports 1.
    const Case cases[] = {
        {"w_mono", Wave(1), 1},
        {"w_stereo", Wave(2), 2},
        {"w_fmtfour", Wave(2, 4, 4), 2},            // the channels lie in the first four bytes
        {"w_shortfmt", Wave(2, 2, 2), 0},           // a "fmt " chunk too short to hold them
        {"w_cutfmt", Wave(1, 200, 16), 1},          // declares more than the file holds
        {"w_hugedata", Wave(1, 16, 16, 0x7FFFFFF0u), 1},
        {"w_riffonly", BytesOf("RIFF\x04\0\0\0WAVE"), 0},
        {"w_notriff", BytesOf("OggS and more bytes"), 0},
        {"w_empty", Bytes{}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddWave(c.name, c.bytes);
        EXPECT_EQ(GetWaveChannelCount(c.name), c.channels);
        // The demand is given back on every path.
        CResHelper<CRes, 4> holder{CResRef(c.name)};
        ASSERT_NE(holder.m_pRes, nullptr);
        // Holding the resource adds no demand by itself, so a count above zero would be one that
        // GetWaveChannelCount took and kept.
        EXPECT_EQ(holder.m_pRes->GetDemands(), 0);
    }
    // An unknown name, an empty one and a null pointer all give the same answer as unreadable
    // data.
    EXPECT_EQ(GetWaveChannelCount("kr_nosuchwave"), 0);
    EXPECT_EQ(GetWaveChannelCount(""), 0);
    EXPECT_EQ(GetWaveChannelCount(nullptr), 0);
}

TEST_F(ResOpenSoundTest, ConstructionAndPlayOfTheNameBox) {
    auto* dlg = Make();
    // The type is fixed at 4, the one the wave look-up above uses, which is why the type box is
    // disabled.
    EXPECT_EQ(dlg->GetResType(), 4);
    EXPECT_FALSE(dlg->cbResType->Enabled());
    EXPECT_TRUE(dlg->lvResources->MultiSelect());
    EXPECT_FALSE(dlg->checkMono);
    EXPECT_EQ(ToAnsi(dlg->bPlay->Caption()), "Play");
    EXPECT_EQ(ToAnsi(dlg->bStop->Caption()), "Stop");
    EXPECT_EQ(ToAnsi(dlg->bOK->Caption()), "OK");
    plat::testkit::ModalScript script;
    script.Form("TdlgResOpenSound", Match::Any(), [&](TForm&, Driver& drv) {
        drv.Click(dlg->bPlay);  // empty name box
        // The source is created by the first Play that finds a wave; an empty box and an unknown
        // name both leave it null.
        EXPECT_EQ(dlg->previewSource, nullptr);
        dlg->SetResRef(CExoString("kr_nosuchwave"));
        drv.Click(dlg->bPlay);
        EXPECT_EQ(dlg->previewSource, nullptr);
        // Only the name box plays, whatever else is selected.
        drv.SelectItem(ItemNamed(*dlg, "kr_mono1"));
        drv.SelectItem(ItemNamed(*dlg, "kr_stereo"), ssCtrl);
        // Set after the rows are clicked, since selecting a row writes to the name box as well.
        dlg->SetResRef(CExoString("kr_mono2"));
        drv.Click(dlg->bPlay);
        ASSERT_NE(dlg->previewSource, nullptr);
        CExoSoundSource* first = dlg->previewSource.get();
        CExoSoundSourceInternal& internal = *first->m_pcExoSoundSourceInternal;
        EXPECT_EQ(internal.m_nGroup, 0);
        EXPECT_EQ(internal.m_nVolume, 127);
        EXPECT_EQ(internal.m_bPositional, 0);
        EXPECT_NE(first->GetIsPlaying(), 0);
        // One channel shows that kr_mono2 is loaded and not the selected kr_stereo, which has two.
        EXPECT_EQ(internal.m_nChannels, 1);
        drv.Click(dlg->bStop);
        EXPECT_EQ(first->GetIsPlaying(), 0);
        // The space key plays the name box through the same source, re-pointed.
        dlg->SetResRef(CExoString("kr_stereo"));
        drv.Key(dlg->lvResources, VK_SPACE);
        // The same object is used again, so `first` and `internal` stay valid; the channel count
        // going from 1 to 2 shows that the new wave was loaded.
        EXPECT_EQ(dlg->previewSource.get(), first);
        EXPECT_NE(first->GetIsPlaying(), 0);
        EXPECT_EQ(internal.m_nChannels, 2);
        // Closed without pressing Stop, so the four-second wave is still playing when the dialog
        // is freed.
        drv.Click(dlg->bCancel);
    });
    dlg->ShowModal();
    dlg->Free();  // frees the playing source first
}

TEST_F(ResOpenSoundTest, WithoutASoundSystemPlayDoesNothing) {
    // Only the global is cleared. The fixture still owns the sound system and destroys it in
    // TearDown.
    g_pExoSound = nullptr;
    auto* dlg = Make();
    plat::testkit::ModalScript script;
    script.Form("TdlgResOpenSound", Match::Any(), [&](TForm&, Driver& drv) {
        dlg->SetResRef(CExoString("kr_mono1"));
        drv.Click(dlg->bPlay);
        EXPECT_EQ(dlg->previewSource, nullptr);
        drv.Click(dlg->bCancel);
    });
    dlg->ShowModal();
    dlg->Free();
}

// The Delete key still deletes after the space key's own handling.
TEST_F(ResOpenSoundTest, DeleteKeyStillDeletes) {
    // Written to the work folder and not through AddWave, because a sound that only the game holds
    // would be refused.
    ASSERT_TRUE(WriteHostFile(work + "/kr_mine.wav", Wave(1)));
    auto* dlg = Make();
    plat::testkit::ModalScript script;
    script.Form("TdlgResOpenSound", Match::Any(), [&](TForm&, Driver& drv) {
        drv.SelectItem(ItemNamed(*dlg, "kr_mine"));
        drv.Key(dlg->lvResources, VK_DELETE);
        EXPECT_EQ(ItemNamed(*dlg, "kr_mine"), nullptr);
        drv.Click(dlg->bCancel);
    });
    script.Box(Match::Exact(u"Delete it?"), Match::Any(), IDYES);
    dlg->ShowModal();
    dlg->Free();
    // The browser deletes a sound itself and reports one change; the host is not asked first, as
    // it is for scripts and conversations.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"modified"}));
}

TEST_F(ResOpenSoundTest, MonoCheckAsksAboutEveryOtherSound) {
    struct Case {
        const char* what;
        bool checkMono;
        Names selected;
        // Empty: no chooser. Otherwise the names it lists and those the user selects.
        Names listed;
        Names keep;
        bool chooserOk;
        int result;
        Names chosen;
    };
    // In "damaged kept", kr_bad (0 channels) and kr_stereo (2) are both listed because neither has
    // exactly one. The user keeps kr_bad, kr_mono1 passes unasked, and the result is kr_bad and
    // kr_mono1.
    const Case cases[] = {
        {"all mono", true, {"kr_mono1", "kr_mono2"}, {}, {}, true, mrOk, {"kr_mono1", "kr_mono2"}},
        {"stereo dropped", true, {"kr_mono1", "kr_mono2", "kr_stereo"}, {"kr_stereo"}, {}, true, mrOk, {"kr_mono1", "kr_mono2"}},
        {"damaged kept", true, {"kr_bad", "kr_mono1", "kr_stereo"}, {"kr_bad", "kr_stereo"}, {"kr_bad"}, true, mrOk, {"kr_bad", "kr_mono1"}},
        {"chooser cancelled", true, {"kr_mono1", "kr_stereo"}, {"kr_stereo"}, {}, false, mrCancel, {}},
        {"check off", false, {"kr_mono1", "kr_stereo"}, {}, {}, true, mrOk, {"kr_mono1", "kr_stereo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* dlg = Make();
        dlg->checkMono = c.checkMono;
        plat::testkit::ModalScript script;
        script.Form("TdlgResOpenSound", Match::Any(), [&](TForm&, Driver& drv) {
            bool first = true;
            for (const std::string& name : c.selected) {
                // The first click replaces any selection; the later ones add to it with Ctrl.
                drv.SelectItem(ItemNamed(*dlg, name), first ? 0 : ssCtrl);
                first = false;
            }
            // The chooser runs inside this click, so its step is finished when the click returns.
            // The dialog is then closing with mrOk, or still open if the chooser was cancelled.
            drv.Click(dlg->bOK);
            if (!c.chooserOk) {
                // Still open, the selection kept.
                EXPECT_TRUE(dlg->Visible());
                EXPECT_EQ(dlg->lvResources->SelCount(), static_cast<int>(c.selected.size()));
                drv.Click(dlg->bCancel);
            }
        });
        // Registered only where a chooser is expected; "all mono" and "check off" must close
        // without one.
        if (!c.listed.empty())
            script.Form("TdlgMultiSelect", Match::Exact(u"Wave List"), [&](TForm& form, Driver& drv) {
                auto& chooser = static_cast<TdlgMultiSelect&>(form);
                Names listed;
                for (int i = 0; i < chooser.lbItems->Items().Count(); ++i) {
                    listed.push_back(ToAnsi(chooser.lbItems->Items()[i]));
                    // Nothing is selected at the start, so pressing OK straight away drops every
                    // listed sound, as in "stereo dropped".
                    EXPECT_FALSE(chooser.lbItems->Selected(i));
                }
                EXPECT_EQ(listed, c.listed);
                EXPECT_EQ(ToAnsi(chooser.lInstructions->Caption()), "Not mono");
                for (const std::string& name : c.keep)
                    drv.ClickItem(chooser.lbItems, chooser.lbItems->Items().IndexOf(plat::rtl::ToUString(name)), ssCtrl);
                drv.Click(c.chooserOk ? chooser.bOK : chooser.bCancel);
            });
        EXPECT_EQ(dlg->ShowModal(), c.result);
        // A cancelled dialog has no result worth comparing, so the names are read only after mrOk,
        // and before Free.
        if (c.result == mrOk) {
            EXPECT_EQ(Chosen(*dlg), c.chosen);
        }
        dlg->Free();
    }
}

}  // namespace

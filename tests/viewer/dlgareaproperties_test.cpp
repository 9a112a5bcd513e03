// The Area Properties dialog's working copy on the sample game, without showing it: the scheme
// columns and the day/night rule, the push and pull of the environment, the audio lists over
// the sample's sound folders, the presets, validation, and the loading-screen picker's lists.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "exobase/c2da.h"
#include "module/area.h"
#include "module/defaultfile.h"
#include "objects/gitfile.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/layoutfaults.h"
#include "services/krtoptions.h"
#include "services/tlkstrings.h"
#include "loadscreen/dlgloadscreen.h"
#include "viewer/dlgareaproperties.h"
#include "viewerfixture.h"

namespace {

using namespace plat::ui;
using plat::testkit::Match;
using plat::testkit::ModalScript;

std::string Text(const CExoString& text) { return text.Text() ? text.Text() : ""; }
std::string Text(const UString& text) { return plat::rtl::ToAnsi(text); }
UString TlkText(uint32_t strRef) { return plat::rtl::ToUString(Text(GetTlkString(strRef))); }

std::vector<int32_t> Rows(const std::vector<TListChoice>& choices) {
    std::vector<int32_t> rows;
    for (const TListChoice& choice : choices) rows.push_back(choice.Row);
    return rows;
}

// The item numbers of a combo, in its (sorted) order.
std::vector<int32_t> ComboRows(TComboBox* combo) {
    std::vector<int32_t> rows;
    for (int i = 0; i < combo->Items().Count(); ++i)
        rows.push_back(static_cast<int32_t>(reinterpret_cast<intptr_t>(combo->Items().GetObject(i))));
    return rows;
}

// The single-precision cell times 100.0, truncated, as the dialog computes it.
int ExpectedOpacity(float alpha) { return static_cast<int>(std::trunc(static_cast<double>(alpha) * 100.0)); }

class AreaPropertiesTest : public krtest::ViewerTest {
protected:
    void TearDown() override {
        delete dialog;
        dialog = nullptr;
        krtest::ViewerTest::TearDown();
    }
    // A dialog filled from the open area as the viewer fills it.
    TdlgAreaProperties* Fill(const std::string& area = "kr_clearing") {
        if (viewer == nullptr) OpenArea(area);
        dialog = new TdlgAreaProperties(viewer);
        dialog->SetIdentityEditable(false);
        viewer->InstanceFile->GetAreaAudio(audio);
        dialog->LoadFromArea(*viewer->Area, &audio, viewer->InstanceFile->Variables.get());
        return dialog;
    }
    TdlgAreaProperties* dialog = nullptr;
    TAreaAudio audio;
};

TEST_F(AreaPropertiesTest, SchemesMapTheirColumnsAndTheDayNightRule) {
    struct Case {
        int row;
        uint8_t dayNightCycle, isNight;
        uint32_t sunAmbient, sunDiffuse, moonAmbient;
        float alpha;
        uint8_t skyBox, snow, rain;
    };
    const Case cases[] = {
        {0, 1, 0, 90 + 90 * 256 + 80 * 65536, 240 + 230 * 256 + 200 * 65536, 20 + 20 * 256 + 50 * 65536, 0.6f, 1, 0, 10},
        {1, 0, 0, 128 * 0x010101u, 255 * 0x010101u, 0, 0.75f, 0, 0, 0},
        {2, 0, 1, 40 * 0x010101u, 120 * 0x010101u, 20 + 25 * 256 + 45 * 65536, 0.999f, 2, 5, 0},
        // "Cycle" is not "cycle"; the missing LIGHT_DIFF_RED and SNOW cells read as 0.
        {3, 0, 1, 70 + 70 * 256 + 90 * 65536, 0 + 150 * 256 + 160 * 65536, 10 + 10 * 256 + 20 * 65536, 0.29f, 1, 0,
         60},
    };
    for (const Case& c : cases) {
        TAreaEnvironment environment;
        environment.FogClipDist = 99.0f;
        ReadLightingScheme(c.row, environment);
        EXPECT_EQ(environment.DayNightCycle, c.dayNightCycle) << c.row;
        EXPECT_EQ(environment.IsNight, c.isNight) << c.row;
        EXPECT_EQ(environment.SunAmbientColor, c.sunAmbient) << c.row;
        EXPECT_EQ(environment.SunDiffuseColor, c.sunDiffuse) << c.row;
        EXPECT_EQ(environment.MoonAmbientColor, c.moonAmbient) << c.row;
        EXPECT_EQ(environment.ShadowOpacity, ExpectedOpacity(c.alpha)) << c.row;
        EXPECT_EQ(environment.SkyBox, c.skyBox) << c.row;
        EXPECT_EQ(environment.ChanceSnow, c.snow) << c.row;
        EXPECT_EQ(environment.ChanceRain, c.rain) << c.row;
        // The sample table has no FOG_CLIP_DIST column.
        EXPECT_EQ(environment.FogClipDist, 45.0f) << c.row;
    }
    // A row past the table's end: every cell missing.
    TAreaEnvironment missing;
    missing.SunAmbientColor = 0x00FFFFFF;
    ReadLightingScheme(40, missing);
    EXPECT_EQ(missing.IsNight, 1);
    EXPECT_EQ(missing.DayNightCycle, 0);
    EXPECT_EQ(missing.SunAmbientColor, 0u);
    EXPECT_EQ(missing.FogClipDist, 45.0f);
    EXPECT_EQ(ExpectedOpacity(0.29f), 28);
    EXPECT_EQ(ExpectedOpacity(0.5f), 50);
    // Row 4 has no STRREF and is never offered.
    EXPECT_EQ(Rows(ListLightingSchemes()), (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(AreaPropertiesTest, TheSchemeListIsSortedAndOnlyAPressPicksAScheme) {
    Fill();
    TListItems& items = dialog->lvLightingSchemes->Items();
    ASSERT_EQ(items.Count(), 4);
    std::vector<std::string> captions;
    for (int i = 0; i < items.Count(); ++i) captions.push_back(Text(items[i]->Caption()));
    EXPECT_EQ(captions, (std::vector<std::string>{"Always dark", "Always light", "Day and night", "Storm"}));
    EXPECT_FALSE(dialog->Values.SchemeChanged);

    // A selection by the keys changes nothing.
    dialog->lvLightingSchemes->SetSelected(items[0]);
    EXPECT_EQ(dialog->Values.LightingScheme, viewer->Area->LightingScheme);
    // A press on "Storm" picks row 3 and derives the environment from it.
    const TRect storm = items[3]->DisplayRect();
    dialog->lvLightingSchemesMouseDown(dialog->lvLightingSchemes, mbLeft, 0, storm.Left + 4, storm.Top + 4);
    EXPECT_EQ(dialog->Values.LightingScheme, 3);
    EXPECT_TRUE(dialog->Values.SchemeChanged);
    EXPECT_EQ(dialog->Values.Environment.ShadowOpacity, 28);
    EXPECT_TRUE(items[3]->Selected());
    EXPECT_TRUE(dialog->Environment->rbAlwaysNight->Checked());
    EXPECT_EQ(dialog->Environment->udRain->Position(), 60);
}

TEST_F(AreaPropertiesTest, PushAndPullKeepTheDialogsRules) {
    Fill();
    TAreaEnvironment& e = dialog->Values.Environment;
    TdlgEnvironment& d = *dialog->Environment;
    e.DayNightCycle = 1;
    e.IsNight = 1;
    e.FogClipDist = 45.9f;
    e.SkyBox = 7;  // in no row of "skyboxes"
    e.SunAmbientColor = 0x00123456;
    e.ChanceRain = 40;
    dialog->Values.Interior = 1;
    dialog->PushEnvironment();
    EXPECT_TRUE(d.rbAlwaysNight->Checked()) << "both flags show Always Night";
    EXPECT_FALSE(d.rbDayNightCycle->Checked());
    EXPECT_EQ(d.cbSkyBox->ItemIndex(), -1);
    EXPECT_EQ(d.pSunAmbientColor->Color(), 0x00123456);
    EXPECT_FALSE(d.eRain->Enabled()) << "no weather inside";
    EXPECT_FALSE(d.tbWindPower->Enabled());
    dialog->PullEnvironment();
    EXPECT_EQ(e.DayNightCycle, 0);
    EXPECT_EQ(e.IsNight, 1);
    EXPECT_EQ(e.FogClipDist, 45.0f);
    EXPECT_EQ(e.SkyBox, 0);
    EXPECT_EQ(e.ChanceRain, 40) << "disabled weather is still pulled";
    EXPECT_EQ(e.SunAmbientColor, 0x00123456u);

    // Sky boxes: rows with a STRING_REF text or a LABEL; the row with neither is left out.
    EXPECT_EQ(Rows(ListSkyBoxes()), (std::vector<int32_t>{0, 1, 2}));
    e.SkyBox = 2;
    dialog->PushEnvironment();
    EXPECT_EQ(Text(d.cbSkyBox->Text()), "Plain_Dome");
    // The Interior radio switches the weather back on.
    dialog->rbNotInterior->SetChecked(true);
    dialog->rbInteriorClick(dialog->rbNotInterior);
    EXPECT_TRUE(d.eRain->Enabled());
}

// The environment dialog as the designer sees it, its weather shown: nothing cut off, no two
// controls on one another.
TEST_F(AreaPropertiesTest, TheEnvironmentDialogIsLaidOutCleanly) {
    Fill();
    TdlgEnvironment& d = *dialog->Environment;
    dialog->PushEnvironment();
    d.Show();
    Application->ProcessMessages();
    EXPECT_TRUE(d.tbWindPower->Showing());
    for (const std::string& fault : plat::ui::LayoutFaults(d)) ADD_FAILURE() << fault;
    d.Hide();
}

TEST_F(AreaPropertiesTest, AudioListsOfferOnlyRowsWithAFile) {
    const TAreaSoundFolders folders = GetAreaSoundFolders();
    // The sample sets no sound aliases: each folder falls back to HD0 or HD0INSTALL.
    EXPECT_EQ(Text(folders.AmbientUser).substr(Text(folders.AmbientUser).size() - 8), "ambient\\");
    EXPECT_EQ(Text(folders.MusicGame).substr(Text(folders.MusicGame).size() - 9), "data\\mus\\");
    TAreaSoundLists lists;
    ListAmbientSounds(folders, lists);
    ListAmbientMusic(folders, lists);
    ListEnvironmentalAudio(lists);
    // Ambient: row 0 without a file; 4 only in the user's folder; 5 in neither; 6 shares row
    // 2's file under a name of its own; 7 has no Resource.
    EXPECT_EQ(Rows(lists.Ambient), (std::vector<int32_t>{0, 1, 2, 3, 4, 6}));
    // Music: 2's file is missing; 4 is "MUS_BAT_" in capitals; 5's name differs from its file
    // in letter case only; 6 has a text but no Resource; 7 neither.
    EXPECT_EQ(Rows(lists.Music), (std::vector<int32_t>{0, 1, 3, 4, 5, 6}));
    EXPECT_EQ(Rows(lists.MusicBattle), (std::vector<int32_t>{0, 3, 6}));
    ASSERT_EQ(Rows(lists.EnvironmentalAudio), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(Text(lists.EnvironmentalAudio[2].Text), "Hall");
    EXPECT_EQ(Text(lists.EnvironmentalAudio[3].Text), "");

    // The sorted combos keep both rows of the same file, each under its own name, and no name
    // stands twice (a designer could not tell two entries of one name apart).
    Fill();
    const std::vector<int32_t> rows = ComboRows(dialog->cbAmbientSoundDay);
    EXPECT_EQ(rows.size(), 6u);
    std::set<std::string> names;
    for (int i = 0; i < dialog->cbAmbientSoundDay->Items().Count(); ++i)
        names.insert(Text(dialog->cbAmbientSoundDay->Items()[i]));
    EXPECT_EQ(names.size(), rows.size());
    EXPECT_EQ(names.count("Cave Drips") + names.count("Cave Echo"), 2u);
}

TEST_F(AreaPropertiesTest, AudioAndDelayRoundTrip) {
    Fill();
    TAreaPropertiesValues& v = dialog->Values;
    v.MusicDelay = 2500;
    v.AmbientSndDay = 5;  // not offered: no selection, written back unchanged
    v.AmbientSndNight = 6;
    v.AmbientSndDayVol = 90;
    dialog->UpdateControls();
    EXPECT_EQ(dialog->udMusicDelay->Position(), 2);
    EXPECT_EQ(dialog->cbAmbientSoundDay->ItemIndex(), -1);
    dialog->SaveToArea(*viewer->Area, &audio, nullptr);
    EXPECT_EQ(audio.MusicDelay, 2000);
    EXPECT_EQ(audio.AmbientSndDay, 5);
    EXPECT_EQ(audio.AmbientSndNight, 6);
    EXPECT_EQ(audio.AmbientSndDayVol, 90);
}

TEST_F(AreaPropertiesTest, PresetsAreFoundWithoutCaseAndReadFromTheCallersSection) {
    Fill();
    TAreaPropertiesValues& v = dialog->Values;
    v.MusicDelay = 1000;
    v.AmbientSndDay = 0;
    v.LightingScheme = 1;
    {
        TDefaultFile presets(TDefaultFile::kAreaPresets);
        // "tsample" is in AreaG and AreaO: AreaG's comes first.
        ASSERT_TRUE(ApplyPreset(presets, *dialog, CExoString("tsample"), false));
    }
    EXPECT_EQ(v.MusicDelay, 90000);
    EXPECT_EQ(v.AmbientSndDay, 1);
    EXPECT_EQ(v.LightingScheme, 0);
    EXPECT_EQ(Text(v.OnHeartbeat.CopyToString()), "mod_heartbeat");
    EXPECT_EQ(v.Environment.DayNightCycle, 1) << "the preset's scheme is applied";

    // The entry is found in capitals, but there is no [TSAMPLE] section: the values stay and
    // only the scheme is derived again.
    v.MusicDelay = 1234;
    v.Environment.ShadowOpacity = 3;
    {
        TDefaultFile presets(TDefaultFile::kAreaPresets);
        EXPECT_TRUE(ApplyPreset(presets, *dialog, CExoString("TSAMPLE"), false));
        EXPECT_FALSE(ApplyPreset(presets, *dialog, CExoString("no_such_preset"), false));
    }
    EXPECT_EQ(v.MusicDelay, 1234);
    EXPECT_EQ(v.Environment.ShadowOpacity, 60);

    // Scheme only: the preset's scheme and nothing else.
    v.MusicDelay = 77000;
    {
        TDefaultFile presets(TDefaultFile::kAreaPresets);
        ASSERT_TRUE(ApplyPreset(presets, *dialog, CExoString("sample_dark"), true));
    }
    EXPECT_EQ(v.LightingScheme, 2);
    EXPECT_EQ(v.MusicDelay, 77000);
}

TEST_F(AreaPropertiesTest, LoadDefaultAndTheTileSetChangeApplyTheirPresets) {
    Fill();
    TAreaPropertiesValues& v = dialog->Values;
    // Customised values are replaced by the scheme's, whatever the controls hold.
    dialog->Environment->udShadowOpacity->SetPosition(5);
    dialog->PullEnvironment();
    dialog->udMusicDelay->SetPosition(7);
    dialog->m_bLoadDefaultClick(dialog->m_bLoadDefault);
    EXPECT_EQ(v.LightingScheme, 0);
    EXPECT_EQ(dialog->Environment->udShadowOpacity->Position(), 60);
    EXPECT_EQ(dialog->udMusicDelay->Position(), 90) << "tsample's delay, not the typed one";

    // The tileset's DefaultAreaProperties names "sample_outdoor" in AreaO.
    dialog->cbTileSetChange(dialog->cbTileSet);
    EXPECT_EQ(v.LightingScheme, 1);
    EXPECT_EQ(v.MusicDelay, 60000);
    EXPECT_EQ(v.AmbientSndDayVol, 80);
}

TEST_F(AreaPropertiesTest, ValidationRefusesInOrder) {
    struct Case {
        const char* name;
        const char* resRef;  // typed past the filter
        const char* tag;
        uint32_t refusal;    // 0: accepted
        const char* resRefAfter;
        const char* tagAfter;
    };
    const Case cases[] = {
        {"", "kr_clearing", "KR_CLEARING", TdlgAreaProperties::kNoNameStrRef, "", ""},
        {"Clearing", "bad-name", "x", TdlgAreaProperties::kBadResRefStrRef, "", ""},
        {"Clearing", "kr_ridge", "x", TdlgAreaProperties::kTakenResRefStrRef, "", ""},
        {"Clearing", "kr_clearing", "bad tag", TdlgAreaProperties::kBadTagStrRef, "", ""},
        {"Clearing", "kr_clearing", "", 0, "kr_clearing", "kr_clearing"},
        // A resref made from the name is numbered by the resource manager.
        {"Misty Glade", "", "", 0, "mistyglade001", "mistyglade001"},
        {"!!!", "", "Kept", 0, "area001", "Kept"},
        {"New Name", "kr_newname", "NEW", 0, "kr_newname", "NEW"},
    };
    for (const Case& c : cases) {
        Fill();
        dialog->eName->SetText(plat::rtl::ToUString(c.name));
        dialog->eResRef->OnChange = nullptr;
        dialog->eTag->OnChange = nullptr;
        dialog->eResRef->SetText(plat::rtl::ToUString(c.resRef));
        dialog->eTag->SetText(plat::rtl::ToUString(c.tag));
        bool valid;
        {
            ModalScript script;
            if (c.refusal != 0) script.Box(Match::Exact(TlkText(c.refusal)), Match::Any(), IDOK);
            valid = dialog->Validate();
            script.VerifyAllUsed();
        }
        EXPECT_EQ(valid, c.refusal == 0) << c.name << " " << c.resRef;
        if (c.refusal == 0) {
            EXPECT_EQ(Text(dialog->Values.ResRef.CopyToString()), c.resRefAfter) << c.name;
            EXPECT_EQ(Text(dialog->eResRef->Text()), c.resRefAfter) << c.name;
            EXPECT_EQ(Text(dialog->Values.Tag), c.tagAfter) << c.name;
        }
        delete dialog;
        dialog = nullptr;
    }
    // Size and tileset are shown only: the commit leaves them.
    Fill();
    const uint8_t width = viewer->Area->Width;
    dialog->udWidth->SetPosition(static_cast<int16_t>(width + 1));
    dialog->SaveToArea(*viewer->Area, &audio, nullptr);
    EXPECT_EQ(viewer->Area->Width, width);
}

TEST_F(AreaPropertiesTest, AMissingTagIsReportedAtFillAndMadeEditable) {
    OpenArea("kr_clearing");
    viewer->Area->Tag = CExoString();
    {
        ModalScript script;
        script.Box(Match::Exact(TlkText(TdlgAreaProperties::kMissingIdentityStrRef)),
                   Match::Exact(TlkText(TdlgAreaProperties::kMissingIdentityCaptionStrRef)), IDOK);
        Fill();
        script.VerifyAllUsed();
    }
    EXPECT_TRUE(dialog->eTag->Enabled());
    EXPECT_FALSE(dialog->eResRef->Enabled()) << "the resref is there";
    EXPECT_TRUE(dialog->bApply->Visible());
    TdlgAreaProperties withoutViewer(nullptr);
    EXPECT_FALSE(withoutViewer.bApply->Visible()) << "Apply commits through an area viewer only";
    // OK derives the tag from the resref.
    ASSERT_TRUE(dialog->Validate());
    EXPECT_EQ(Text(dialog->Values.Tag), "kr_clearing");
}

TEST_F(AreaPropertiesTest, TheColourDialogSharesTheSettingsCustomColours) {
    TKRTOptions options;
    options.CustomColors->Add(u"ColorA=102030");
    KRTOptions = &options;
    Fill();
    TPanel* panel = dialog->Environment->pSunFogColor;
    {
        ModalScript script;
        script.Color(std::nullopt);
        dialog->Environment->actBrowseColorExecute(panel);
        script.VerifyAllUsed();
    }
    const TColor before = panel->Color();
    EXPECT_EQ(Text(options.CustomColors->Strings(0)), "ColorA=102030") << "Cancel changes nothing";
    {
        ModalScript script;
        script.Color(0x00405060, {u"ColorA=0A0B0C", u"ColorB=FFFFFF"});
        dialog->Environment->actBrowseColorExecute(panel);
        script.VerifyAllUsed();
    }
    KRTOptions = nullptr;
    EXPECT_NE(before, 0x00405060);
    EXPECT_EQ(panel->Color(), 0x00405060);
    dialog->PullEnvironment();
    EXPECT_EQ(dialog->Values.Environment.SunFogColor, 0x00405060u) << "colours go between panel and value unchanged";
    ASSERT_GE(options.CustomColors->Count(), 1);
    EXPECT_EQ(Text(options.CustomColors->Strings(0)), "ColorA=0A0B0C");
}

TEST_F(AreaPropertiesTest, LoadingScreenNamesAndTheRandomRules) {
    EXPECT_EQ(Text(GetLoadScreenName(0, true)), Text(GetTlkString(TdlgLoadScreen::kRandomTextStrRef)));
    EXPECT_EQ(Text(GetLoadScreenName(0, false)), "Random Loading Screen");
    EXPECT_EQ(Text(GetLoadScreenName(2, false)), "Hills") << "the Label without a StrRef";
    EXPECT_EQ(Text(GetLoadScreenName(40, false)), "");

    TdlgLoadScreen picker(nullptr);
    picker.SetLoadScreen(0);
    EXPECT_TRUE(picker.xbRandom->Checked());
    EXPECT_FALSE(picker.lvLoadScreens->Enabled());
    EXPECT_FALSE(picker.gbFilters->Enabled());
    CExoString text;
    EXPECT_EQ(picker.GetLoadScreen(&text, false), 0);
    EXPECT_EQ(Text(text), "Random Loading Screen");
    picker.SetForTransition(true);
    EXPECT_EQ(picker.GetLoadScreen(&text, true), 0);
    EXPECT_EQ(Text(text), Text(GetTlkString(TdlgLoadScreen::kRandomTextStrRef)));
    EXPECT_EQ(Text(picker.xbRandom->Caption()), Text(GetTlkString(TdlgLoadScreen::kRandomTransitionStrRef)));

    picker.SetLoadScreen(5);
    picker.xbRandom->SetChecked(true);
    EXPECT_EQ(picker.GetLoadScreen(nullptr, false), 0);
    picker.xbRandom->SetChecked(false);
    EXPECT_EQ(picker.GetLoadScreen(&text, false), 5);
    EXPECT_EQ(Text(text), "Old Ruins");
    EXPECT_TRUE(picker.lvLoadScreens->Enabled());
}

TEST_F(AreaPropertiesTest, ThePickerListsRowsWithAThumbnailOfTheWidth) {
    struct Case {
        const char* tileSet;  // null: no filter
        std::vector<int32_t> rows;
    };
    // Row 2's TileSet is in capitals; row 3's thumbnail is 256 wide; row 4 has none.
    const Case cases[] = {{"tsample", {1, 2}}, {"TSample", {1, 2}}, {"toldset", {5}}, {nullptr, {1, 2, 5}},
                          {"nosuchset", {}}};
    for (const Case& c : cases) {
        TdlgLoadScreen picker(nullptr);
        if (c.tileSet != nullptr) picker.SetTileSetFilter(CExoString(c.tileSet));
        picker.SetLoadScreen(1);
        picker.FormShow(&picker);
        std::vector<int32_t> rows;
        for (int i = 0; i < picker.lvLoadScreens->Items().Count(); ++i)
            rows.push_back(static_cast<int32_t>(reinterpret_cast<intptr_t>(picker.lvLoadScreens->Items()[i]->Data())));
        EXPECT_EQ(rows, c.rows) << (c.tileSet ? c.tileSet : "(none)");
    }
    // A row that is not listed still draws its preview as the current row: the 512 x 512
    // picture's lower half on the left, its upper half from column 288 on.
    TdlgLoadScreen picker(nullptr);
    picker.SetLoadScreen(3);
    picker.FormShow(&picker);
    TBitmap& preview = picker.imgLoadScreen->Picture().Bitmap();
    EXPECT_EQ(preview.Width(), 800);
    EXPECT_NE(preview.Pixel(10, 10), preview.Pixel(700, 10)) << "the gradient's rows differ";
}

TEST_F(AreaPropertiesTest, AThumbnailWithALyingHeaderIsNotListed) {
    OpenArea("kr_clearing");
    {
        // A true-colour header of 128 x 64 at 24 bits, followed by a few bytes only.
        const unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 128, 0, 64, 0, 24, 0};
        std::ofstream out(WorkHostPath("kr_load_meadows.tga"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(header), sizeof(header));
        out.write("\x10\x20\x30", 3);
    }
    ASSERT_TRUE(services.ResMan().RefreshResourceDirectory(CExoString("WORKTEMP:")));
    TdlgLoadScreen picker(nullptr);
    picker.SetTileSetFilter(CExoString("tsample"));
    picker.SetLoadScreen(2);
    picker.FormShow(&picker);
    ASSERT_EQ(picker.lvLoadScreens->Items().Count(), 1);
    EXPECT_EQ(reinterpret_cast<intptr_t>(picker.lvLoadScreens->Items()[0]->Data()), 2);
}

}  // namespace

// The script colour frame on a form: its list, swatch and button, the colour
// dialog answered by the modal script, and the live preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <memory>

#include "exobase/tlktable.h"
#include "options/frascripteditorcolor.h"
#include "plat/rtl/strings.h"
#include "plat/testkit/uitest.h"
#include "plat/ui/forms.h"
#include "sedit/sedit.h"
#include "sedit/seditkrscript.h"
#include "services/krtoptions.h"
#include "services/tlkstrings.h"
#include "support/scratchfolder.h"
#include "support/tlkwriter.h"

namespace {

using namespace plat::ui;
using plat::testkit::ModalScript;

// Row 5 carries the error mark and the selection.
const char kSample[] =
    "// Greets the player\r\n#include \"kr_inc_sample\"\r\nvoid main()\r\n{\r\n    object oPC = GetFirstPC();\r\n"
    "    int nCoins = 12\r\n    SendMessageToPC(oPC, \"Well met\");\r\n}";

// Puts the colour frame on a real form with its own options and talk table. ShowFrame builds the
// usual setup from a small written table, while OpenSampleTalkTable loads the sample game's table
// for a test that creates the frame itself.
class ScriptColorFrameTest : public plat::testkit::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // HD0 names the "data" subfolder, where OpenTalkTable writes its table before opening it
        // as HD0:dialog.
        services.AddFolderAlias("HD0", folder.MakeSubfolder("data"));
        KRTOptions = &options;
    }
    void TearDown() override {
        // The form is null when a test stops before creating one. It is deleted first, while the
        // options and talk table are still set, and takes the frame it owns with it.
        if (form) {
            form->Hide();
            delete form;
        }
        KRTOptions = nullptr;
        g_pTlkTable = nullptr;
        UiTest::TearDown();
    }
    void OpenSampleTalkTable() {
        services.AddFolderAlias("HD0INSTALL", KR_SAMPLEGAME_DIR);
        tlk = std::make_unique<CTlkTable>();
        ASSERT_TRUE(tlk->OpenFile(CExoString("HD0INSTALL:data\\dialog")));
        g_pTlkTable = tlk.get();
    }
    void OpenTalkTable(bool withSample) {
        krtest::TlkFileContent spec;
        // Entries are indexed by string reference, so 67200 of them make 67199, the preview's
        // sample, the last valid one.
        spec.entries.resize(67200);
        const std::map<uint32_t, std::string> texts = {
            {67180, "Text"},     {67181, "Background"}, {67182, "Selected text"}, {67183, "Selected background"},
            {67184, "Comment"},  {67186, "Directive"},  {67187, "Identifier"},    {67188, "Keyword"},
            {67190, "Number"},   {67192, "String"},     {67193, "Error"},         {67195, "Margin"},
            {7901, "Preview"},   {7902, "Item"},        {7903, "Choose the colour"}, {4821, "Color"},
            {7888, "Change..."}};
        for (auto& [strRef, text] : texts) spec.entries[strRef].text = text;
        // When this is skipped the entry exists but its text is empty, which is how a test gets a
        // preview without a script.
        if (withSample) spec.entries[67199].text = kSample;
        ASSERT_TRUE(krtest::WriteTlkPair(folder.HostPath() + "/data", "dialog", spec, nullptr));
        tlk = std::make_unique<CTlkTable>();
        ASSERT_TRUE(tlk->OpenFile(CExoString("HD0:dialog")));
        g_pTlkTable = tlk.get();
    }
    // The frame on a shown form, filled as the Options dialog fills it.
    void ShowFrame(bool withSample = true) {
        // The table has to be in place before the frame is constructed, since the frame takes its
        // captions and sample from it.
        OpenTalkTable(withSample);
        form = new TForm(Application);
        form->SetClientWidth(440);
        form->SetClientHeight(300);
        frame = new TfraScriptEditorColor(form);
        frame->SetParent(form);
        frame->SetFont("Courier New", 10);
        // SavedColors is indexed by list position, and SettingOfItem finds the setting behind each
        // one: item 0 is filled from ColorText and item 11 from ColorMargin.
        for (int item = 0; item < TfraScriptEditorColor::kColorCount; ++item)
            frame->SavedColors[static_cast<size_t>(item)] =
                TfraScriptEditorColor::SettingColor(options, TfraScriptEditorColor::SettingOfItem(item));
        // This carries the saved colours into the preview and clears the selection, so it must
        // come after the loop.
        frame->RevertColors();
        form->Show();
        driver.ProcessMessages();
    }
    // Grabs only the preview and counts exact matches; a blended or slightly different pixel adds
    // nothing.
    int CountPixels(TColor color) {
        plat::testkit::Image image = driver.Grab(frame->Preview());
        int n = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) n += image.Pixel(x, y) == color;
        return n;
    }

    krtest::ScratchFolder folder;
    krtest::BaseServices services{folder};
    // Held by pointer because each test picks which table to open, or none until it needs one.
    std::unique_ptr<CTlkTable> tlk;
    TKRTOptions options;
    // Both are plain pointers: TearDown deletes the form, and the frame must not be deleted on its
    // own.
    TForm* form = nullptr;
    TfraScriptEditorColor* frame = nullptr;
};

TEST_F(ScriptColorFrameTest, FillingShowsTheItemsTheSampleAndNoSelection) {
    ShowFrame();
    const UString names[] = {u"Text",    u"Background", u"Selected text", u"Selected background",
                             u"Comment", u"Directive",  u"Identifier",    u"Keyword",
                             u"Number",  u"String",     u"Error",         u"Margin"};
    ASSERT_EQ(frame->lbColors->Items().Count(), 12);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(frame->lbColors->Items()[i], names[i]) << i;
    EXPECT_EQ(frame->lItem->Caption(), u"Item");
    EXPECT_EQ(frame->lPreview->Caption(), u"Preview");
    EXPECT_EQ(frame->lColor->Caption(), u"Color");
    EXPECT_EQ(frame->bChangeColor->Caption(), u"Change...");
    EXPECT_EQ(frame->bChangeColor->Hint(), u"Choose the colour|Choose the colour");
    // With no item selected there is no colour to show or change, so the swatch has the button
    // face colour and the button is disabled.
    EXPECT_EQ(frame->lbColors->ItemIndex(), -1);
    EXPECT_EQ(frame->pColor->Color(), clBtnFace);
    EXPECT_FALSE(frame->bChangeColor->Enabled());

    TSEdit* preview = frame->Preview();
    EXPECT_TRUE(preview->ReadOnly);
    // The sample has seven line breaks and text after the last one, which makes eight lines.
    EXPECT_EQ(preview->GetLineCount(), 8);
    EXPECT_EQ(preview->GetLine(5), u"    int nCoins = 12");
    // Rows count from 0, so row 5 is the sixth line, the one without its semicolon. The same row
    // is also selected, without its line break.
    EXPECT_EQ(preview->SpecialLine(), 5);
    EXPECT_EQ(preview->GetSelectedText(), u"    int nCoins = 12");
    EXPECT_EQ(preview->TextFont().Name(), u"Courier New");
    driver.Screenshot(form, "filled");
}

TEST_F(ScriptColorFrameTest, EachItemShowsItsSettingInItsPreviewColour) {
    // A different colour for every setting, in the settings' own order.
    TColor* const settings[] = {&options.ColorSelectedText, &options.ColorSelectedBack, &options.ColorText,
                                &options.ColorBack,         &options.ColorMargin,       &options.ColorComment,
                                &options.ColorDirective,    &options.ColorIdentifier,   &options.ColorKeyword,
                                &options.ColorNumber,       &options.ColorString,       &options.ColorError};
    // This gives twelve distinct greys, from 0x101010 for the first setting to 0xC0C0C0 for the
    // last. They fit in 24 bits, so masking leaves them unchanged, and they must be set before
    // ShowFrame reads them.
    for (int i = 0; i < 12; ++i) *settings[i] = 0x101010 * (i + 1);
    ShowFrame();
    struct Case { int item; TColor setting; TSEditColor TSEditModel::*property; };
    // The list order differs from the settings' order above, which a mix-up would reveal: item 0
    // must show ColorText, the third setting, as 0x303030, and item 11 ColorMargin, the fifth, as
    // 0x505050.
    const Case cases[] = {
        {0, options.ColorText, &TSEditModel::ColorText},
        {1, options.ColorBack, &TSEditModel::ColorBack},
        {2, options.ColorSelectedText, &TSEditModel::ColorSelectedText},
        {3, options.ColorSelectedBack, &TSEditModel::ColorSelectedBack},
        {4, options.ColorComment, &TSEditModel::ColorComment},
        {5, options.ColorDirective, &TSEditModel::ColorDirective},
        {6, options.ColorIdentifier, &TSEditModel::ColorIdentifier},
        {7, options.ColorKeyword, &TSEditModel::ColorKeyword},
        {8, options.ColorNumber, &TSEditModel::ColorNumber},
        {9, options.ColorString, &TSEditModel::ColorString},
        {10, options.ColorError, &TSEditModel::ColorError},
        {11, options.ColorMargin, &TSEditModel::ColorMargin},
    };
    // A fresh editor supplies the default to compare with, since no list item stands for this
    // colour.
    const TSEditColor highlight = TSEdit(nullptr).ColorHighlight;
    for (const Case& c : cases) {
        // The preview is checked before the item is selected, so its colour must come from filling
        // the frame and not from the selection.
        EXPECT_EQ(frame->Preview()->*c.property, c.setting) << c.item;
        driver.Select(frame->lbColors, c.item);
        EXPECT_EQ(frame->pColor->Color(), c.setting) << c.item;
        EXPECT_TRUE(frame->bChangeColor->Enabled());
    }
    EXPECT_EQ(frame->Preview()->ColorHighlight, highlight);  // not edited
}

TEST_F(ScriptColorFrameTest, ChangingAColourRecoloursThePreviewAndKeepsCustomColoursAtOnce) {
    options.CustomColors->Clear();
    options.CustomColors->Add(u"ColorA=112233");
    ShowFrame();
    const TColor keyword = 0x00C000C0;
    // The new colour must not occur yet, or the later count above zero would prove nothing.
    ASSERT_EQ(CountPixels(keyword), 0);
    driver.Select(frame->lbColors, 7);
    ModalScript script;
    // The answer is queued before the click, because the click opens the colour dialog and returns
    // only after it has closed.
    script.Color(keyword, {u"ColorA=C000C0", u"ColorB=445566"});
    driver.Click(frame->bChangeColor);
    EXPECT_EQ(frame->pColor->Color(), keyword);
    EXPECT_EQ(frame->EditedColors[7], keyword);
    EXPECT_EQ(frame->Preview()->ColorKeyword, keyword);
    // The repaint waits in the message queue, so it has to run before the pixels are counted.
    driver.ProcessMessages();
    EXPECT_GT(CountPixels(keyword), 0);  // the keywords, at once
    // The settings' custom colours are replaced on the dialog's OK; the colour itself waits.
    ASSERT_EQ(options.CustomColors->Count(), 2);
    EXPECT_EQ((*options.CustomColors)[1], u"ColorB=445566");
    // The edit so far lives in EditedColors and the preview; SavedColors changes only with
    // CommitColors.
    EXPECT_EQ(frame->SavedColors[7], options.ColorKeyword);

    frame->RevertColors();  // what a cancelled dialog leaves
    EXPECT_EQ(frame->Preview()->ColorKeyword, options.ColorKeyword);
    EXPECT_EQ(frame->pColor->Color(), clBtnFace);
    EXPECT_FALSE(frame->bChangeColor->Enabled());
    // Reverting undoes the colour but not the custom colours, so both of the dialog's entries
    // remain.
    EXPECT_EQ(options.CustomColors->Count(), 2);

    // Reverting cleared the selection and disabled the button, so the item has to be selected
    // again before the click.
    driver.Select(frame->lbColors, 7);
    script.Color(keyword);
    driver.Click(frame->bChangeColor);
    // Committing takes the edit over into SavedColors, where a later RevertColors would find it.
    frame->CommitColors();
    EXPECT_EQ(frame->SavedColors[7], keyword);
}

TEST_F(ScriptColorFrameTest, ACancelledColourDialogChangesNothing) {
    options.CustomColors->Clear();
    options.CustomColors->Add(u"ColorA=112233");
    ShowFrame();
    driver.Select(frame->lbColors, 11);
    ModalScript script;
    // An empty optional answers the colour dialog with Cancel.
    script.Color(std::nullopt);
    driver.Click(frame->bChangeColor);
    EXPECT_EQ(frame->EditedColors[11], options.ColorMargin);
    EXPECT_EQ(frame->pColor->Color(), options.ColorMargin);
    // The dialog opened on the settings' custom colours, which stay.
    ASSERT_EQ(frame->dlgColor->CustomColors().Count(), 1);
    EXPECT_EQ(frame->dlgColor->CustomColors()[0], u"ColorA=112233");
    EXPECT_EQ(options.CustomColors->Count(), 1);
}

// Showing drops the top byte, so 0xFF00FF00 appears as 0x0000FF00 and 0x80000005 as 0x00000005.
// The full value must survive in SavedColors, or confirming the options without an edit would
// alter the setting.
TEST_F(ScriptColorFrameTest, ColoursBeyondTwentyFourBitsAreMaskedForShowing) {
    options.ColorKeyword = static_cast<TColor>(0xFF00FF00);
    options.ColorBack = static_cast<TColor>(0x80000005);
    ShowFrame();
    EXPECT_EQ(frame->Preview()->ColorKeyword, 0x0000FF00);
    EXPECT_EQ(frame->Preview()->ColorBack, 0x00000005);
    driver.Select(frame->lbColors, 7);
    EXPECT_EQ(frame->pColor->Color(), 0x0000FF00);
    frame->CommitColors();  // an unedited colour goes back as it came
    EXPECT_EQ(frame->SavedColors[7], static_cast<TColor>(0xFF00FF00));
}

TEST_F(ScriptColorFrameTest, WithoutTheSampleThePreviewIsEmptyAndUnmarked) {
    ShowFrame(false);
    TSEdit* preview = frame->Preview();
    // An empty text still counts as one empty line, and -1 means that no row is marked, as there
    // is no row 5.
    EXPECT_EQ(preview->GetLineCount(), 1);
    EXPECT_EQ(preview->GetLine(0), u"");
    EXPECT_EQ(preview->SpecialLine(), -1);
    EXPECT_FALSE(preview->SelectionExists());
    // Painting runs once more here, so that drawing the empty preview is covered too.
    driver.ProcessMessages();
}

// The sample game's script shows every colour the frame edits, and its row 5 is marked.
TEST_F(ScriptColorFrameTest, TheSampleGameScriptShowsEveryColour) {
    OpenSampleTalkTable();
    form = new TForm(Application);
    frame = new TfraScriptEditorColor(form);
    frame->SetParent(form);
    // The form is never shown and no colours are filled in, so the list, the sample and the mark
    // must come from the frame's construction alone.
    TSEdit* preview = frame->Preview();
    // Row 5 exists only with at least six lines, so the test stops here if the sample is shorter.
    ASSERT_GE(preview->GetLineCount(), 6);
    EXPECT_EQ(preview->SpecialLine(), 5);
    EXPECT_EQ(frame->lbColors->Items()[11], u"Margin");
    TSEditSyntaxHighlighterKRScript krscript;
    std::set<int32_t> types;
    for (int row = 0; row < preview->GetLineCount(); ++row) {
        const std::u16string line = preview->GetLine(row);
        // The next token starts at the end of the last one, but at least one character on: from 0
        // with an end of 4 the loop goes to 4, and with an end of 0 it goes to 1. Without that
        // minimum, a token of no length would keep it on the same spot forever.
        for (int at = 0, end = 0; at < static_cast<int>(line.size()); at = std::max(end, at + 1)) {
            // The type is reset for every token, so a value left from the one before can't be
            // counted again.
            int32_t type = ttText;
            krscript.GetToken(line, at, end, type);
            types.insert(type);
        }
    }
    // These six types stand for the list items that colour tokens of their own; the background,
    // selection and margin items have no token to look for.
    for (int32_t type : {ttLineComment, ttDirective, ttKeyword, ttNumber, ttString, ttIdentifier})
        EXPECT_TRUE(types.count(type)) << type;
}

}  // namespace

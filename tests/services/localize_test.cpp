// Localisation of a form with a frame, menus and actions from a fixture talk table.
#include <gtest/gtest.h>

#include "plat/rtl/sysutils.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/menus.h"
#include "plat/ui/stdctrls.h"
#include "servicesfixture.h"
#include "services/localize.h"
#include "services/tlkstrings.h"

namespace {

using namespace plat::ui;

// A control's Tag picks the row; the columns are caption, short hint and long hint, and -1 keeps
// the design's text. Tag 2 reads {11, 12, 13}: caption "Caption", hint "Short|Long". Row 0 is a
// filler, since Tag 0 is sent to row 1.
const LocalizationEntry kTable[] = {
    {0, 0, 0}, {10, -1, -1}, {11, 12, 13}, {14, -1, -1},
};

// The label carries Tag 2, so a pass over the outer form that went into frames would turn its text
// into "Caption".
class TfraInner : public TFrame {
    PLAT_CLASS(TfraInner, TFrame)
public:
    explicit TfraInner(TComponent* owner) : TFrame(owner) {
        lInner = New<TLabel>(this, this, "lInner");
        lInner->SetCaption(u"own text");
        lInner->SetTag(2);
    }
    TLabel* lInner;
};

class LocalizeTest : public krtest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        OpenTalkTable({{10, "Title"}, {11, "Caption"}, {12, "Short"}, {13, "Long"}, {14, "Third"}});
    }
};

TEST_F(LocalizeTest, FormTreeFramesMenusAndActions) {
    // A global whose value the localiser puts into the label's font; it is set again at the end
    // because later tests share it.
    FontCharset = 238;
    auto* form = new TForm(nullptr);
    form->SetTag(1);
    auto* panel = New<TPanel>(form, form, "pMain");
    panel->SetTag(-1);
    panel->SetCaption(u"keep");
    auto* label = New<TLabel>(form, panel, "lName");  // inside a Tag -1 container: still localised
    label->SetTag(2);
    auto* zero = New<TButton>(form, form, "bZero");    // Tag 0 takes row 1
    auto* frame = New<TfraInner>(form, form, "fraInner");
    auto* menu = new TMainMenu(form);
    auto* file = new TMenuItem(form);
    file->SetTag(3);
    menu->Items()->Add(file);
    // A separator keeps its "-" although its Tag has a row.
    auto* line = new TMenuItem(form);
    line->SetCaption(u"-");
    line->SetTag(2);
    file->Add(line);
    auto* fixed = new TMenuItem(form);
    fixed->SetTag(-1);
    fixed->SetCaption(u"fixed");
    file->Add(fixed);
    // For menus a Tag of -1 shuts off the branch below it: this item has a row of its own and
    // still keeps "sub", unlike the label inside the Tag -1 panel.
    auto* underFixed = new TMenuItem(form);
    underFixed->SetTag(2);
    underFixed->SetCaption(u"sub");
    fixed->Add(underFixed);
    auto* list = new TActionList(form);
    auto* action = new TAction(form);
    action->SetTag(2);
    action->SetActionList(list);
    auto* negative = new TAction(form);
    // Not just -1: a Tag of -5 also leaves an action alone.
    negative->SetTag(-5);
    negative->SetCaption(u"neg");
    negative->SetActionList(list);

    LocalizeControls(form, kTable);

    EXPECT_EQ(form->Caption(), u"Title");
    EXPECT_EQ(panel->Caption(), u"keep");
    EXPECT_EQ(label->Caption(), u"Caption");
    EXPECT_EQ(label->Hint(), u"Short|Long");
    EXPECT_EQ(label->Font().Charset(), 238);
    EXPECT_EQ(zero->Caption(), u"Title");
    // The Tag itself is rewritten from 0 to 1, so a second run still finds row 1.
    EXPECT_EQ(zero->Tag(), 1);
    EXPECT_EQ(zero->Hint(), u"");  // both hint halves -1: the (empty) design hint stays
    EXPECT_EQ(frame->lInner->Caption(), u"own text");
    EXPECT_EQ(file->Caption(), u"Third");
    EXPECT_EQ(line->Caption(), u"-");
    EXPECT_EQ(fixed->Caption(), u"fixed");
    EXPECT_EQ(underFixed->Caption(), u"sub");
    EXPECT_EQ(action->Caption(), u"Caption");
    EXPECT_EQ(action->Hint(), u"Short|Long");
    EXPECT_EQ(negative->Caption(), u"neg");
    // A second run gives the same result.
    LocalizeControls(form, kTable);
    EXPECT_EQ(zero->Caption(), u"Title");
    // The form owns the controls, menu, items and actions made above, so freeing it frees them
    // too.
    form->Free();
    FontCharset = 1;
}

// A command's talk-table caption without an access mark keeps the design's letter where it has
// it; one with a mark of its own keeps that.
TEST_F(LocalizeTest, CommandsKeepTheDesignsAccessLetter) {
    OpenTalkTable({{20, "Faction Editor"}, {21, "&Options..."}, {22, "Salt && Pepper"}, {23, "Mixer"}});
    const LocalizationEntry table[] = {{0, 0, 0}, {20, -1, -1}, {21, -1, -1}, {22, -1, -1}, {23, -1, -1}};
    struct Case {
        int tag;
        const char16_t* design;
        const char16_t* expected;
    };
    // The letter marked in the design is looked up in the talk-table text and marked there. For
    // Tag 3 the design's letter is P; "&&" in "Salt && Pepper" is a literal ampersand, so the text
    // counts as unmarked and becomes "Salt && &Pepper".
    const Case cases[] = {
        {1, u"&Faction Editor", u"&Faction Editor"},
        {1, u"Faction &Editor", u"Faction &Editor"},
        {1, u"Faction Editor", u"Faction Editor"},   // no letter in the design
        {2, u"O&ptions...", u"&Options..."},          // the talk table's own mark
        {3, u"&Pepper", u"Salt && &Pepper"},         // "&&" is no mark
        {4, u"&Zoom", u"Mixer"},                       // the letter is not in the text
    };
    for (const Case& c : cases) {
        auto* form = new TForm(nullptr);
        auto* menu = new TMainMenu(form);
        auto* item = new TMenuItem(form);
        item->SetTag(c.tag);
        item->SetCaption(c.design);
        menu->Items()->Add(item);
        // The same Tag and design caption go to a menu item and to an action, which must come out
        // alike.
        auto* list = new TActionList(form);
        auto* action = new TAction(form);
        action->SetTag(c.tag);
        action->SetCaption(c.design);
        action->SetActionList(list);
        LocalizeControls(form, table);
        EXPECT_EQ(item->Caption(), c.expected) << plat::rtl::ToUtf8(c.design);
        EXPECT_EQ(action->Caption(), c.expected) << plat::rtl::ToUtf8(c.design);
        form->Free();
    }
}

// Rows: 1 caption -1, hints set; 2 caption set, both hints -1; 3 only the short hint -1;
// 4 only the long hint -1; 5 everything -1.
TEST_F(LocalizeTest, MinusOneStrRefsKeepTheDesignTexts) {
    const LocalizationEntry table[] = {
        {0, 0, 0}, {-1, 12, 13}, {11, -1, -1}, {11, -1, 13}, {11, 12, -1}, {-1, -1, -1},
    };
    // The hint is replaced as a whole as soon as one half has a StrRef. Row 3, {11, -1, 13}, gives
    // "|Long" and row 4 gives "Short|": the bar stays and the missing half is empty. The design
    // hint survives only when both halves are -1.
    struct Case {
        int tag;
        const char16_t* caption;
        const char16_t* hint;
    } const cases[] = {
        {1, u"design", u"Short|Long"}, {2, u"Caption", u"design hint"}, {3, u"Caption", u"|Long"},
        {4, u"Caption", u"Short|"},    {5, u"design", u"design hint"},
    };
    for (const Case& c : cases) {
        auto* form = new TForm(nullptr);
        // The form itself is left out; the controls on it are still visited.
        form->SetTag(-1);
        auto* button = New<TButton>(form, form, "bOne");
        button->SetTag(c.tag);
        button->SetCaption(u"design");
        button->SetHint(u"design hint");
        auto* menu = new TMainMenu(form);
        auto* item = new TMenuItem(form);
        item->SetTag(c.tag);
        item->SetCaption(u"design");
        item->SetHint(u"design hint");
        menu->Items()->Add(item);
        auto* list = new TActionList(form);
        auto* action = new TAction(form);
        action->SetTag(c.tag);
        action->SetCaption(u"design");
        action->SetHint(u"design hint");
        action->SetActionList(list);

        LocalizeControls(form, table);

        EXPECT_EQ(button->Caption(), c.caption) << c.tag;
        EXPECT_EQ(button->Hint(), c.hint) << c.tag;
        EXPECT_EQ(item->Caption(), c.caption) << c.tag;
        EXPECT_EQ(item->Hint(), c.hint) << c.tag;
        EXPECT_EQ(action->Caption(), c.caption) << c.tag;
        EXPECT_EQ(action->Hint(), c.hint) << c.tag;
        form->Free();
    }
}

TEST_F(LocalizeTest, HostileTalkTableTextsShowAsText) {
    // Percent signs, a control byte and a byte above 127 have to pass through unformatted. The
    // length is 6 + 2 + 5000 = 5008.
    OpenTalkTable({{10, "%s%n%d\x01\x81" + std::string(5000, 'x')}});
    auto* form = new TForm(nullptr);
    form->SetTag(1);
    LocalizeControls(form, kTable);
    EXPECT_EQ(form->Caption().size(), 5008u);
    EXPECT_EQ(form->Caption().substr(0, 6), u"%s%n%d");
    EXPECT_EQ(form->Caption()[7], u'\u0081');  // an undefined byte round-trips
    form->Free();
}

}  // namespace

// A quest from nothing, as a new designer builds it: a new module from the Module Wizard, a fetch
// quest from the Plot Wizard (the merchant asks for an item, the player brings it back), its
// steps from the Plot Node Wizard, Save, the blueprints the closing notice names placed from the
// palette into the area, and the quest's conversation played in Conversation Test down every
// path to its end, every page checked against the conversation file as the plot saved it: the
// merchant's lines in the speaker's box, the player's as the choices below it.
#include <gtest/gtest.h>

#include <X11/keysym.h>  // the key names only (macros)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "editortest.h"

using namespace realinput;
using namespace std::chrono_literals;

namespace {

std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, by);) parts.push_back(part);
    return parts;
}

// A text as the report gives a line (spaces as '_') and an option (also the list's separators).
std::string AsLine(std::string text) {
    for (char& c : text)
        if (c == ' ' || c == ';' || c == '@' || c == '\n' || c == '\t') c = '_';
    return text.empty() ? std::string("-") : text;
}
std::string AsOption(std::string text) {
    text = AsLine(text);
    for (char& c : text)
        if (c == '|' || c == '>' || c == ',' || c == '=') c = '_';
    return text;
}

// One entry of the report's "caption|enabled|checked|submenu|x,y" lists, by its caption without
// access marks.
struct Shown {
    std::string caption;
    bool enabled = false;
    int x = 0, y = 0;
};

std::vector<Shown> ShownList(const std::string& value) {
    std::vector<Shown> list;
    if (value == "-") return list;
    for (const std::string& entry : Split(value, ';')) {
        const std::vector<std::string> f = Split(entry, '|');
        if (f.size() < 5) continue;
        Shown s;
        for (char c : f[0])
            if (c != '&') s.caption += c;
        s.enabled = f[1] == "1";
        s.x = std::atoi(f[4].c_str());
        s.y = f[4].find(',') == std::string::npos ? 0 : std::atoi(f[4].c_str() + f[4].find(',') + 1);
        list.push_back(s);
    }
    return list;
}

// The report's "text@x,y;..." lists.
struct Spot {
    std::string text;
    int x = 0, y = 0;
};

std::vector<Spot> Spots(const std::string& value) {
    std::vector<Spot> spots;
    if (value == "-" || value.empty()) return spots;
    for (const std::string& entry : Split(value, ';')) {
        const size_t at = entry.rfind('@');
        if (at == std::string::npos) continue;
        spots.push_back({entry.substr(0, at), std::atoi(entry.c_str() + at + 1),
                         std::atoi(entry.c_str() + entry.find(',', at) + 1)});
    }
    return spots;
}

// One line of a conversation as its file holds it: the merchant's (an entry) or the player's (a
// reply), with the lines that may follow it.
struct Line {
    bool npc = false;
    std::string text, speaker;  // no speaker: the conversation's owner
    std::vector<Line> next;
};

// The conversation file's tree, as the project's dump tool prints it ("E0 \"text\"" and
// "R0 \"text\"", two spaces deeper a level).
std::vector<Line> ConversationOf(const std::string& file) {
    std::vector<Line> roots;
    FILE* dump = popen((std::string("'") + KR_DLGDUMP + "' '" + file + "'").c_str(), "r");
    if (dump == nullptr) return roots;
    std::vector<std::vector<Line>*> levels{&roots};
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, dump) != nullptr) {
        const std::string text(buffer);
        const size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos || (text[first] != 'E' && text[first] != 'R')) continue;
        const size_t open = text.find('"', first), close = text.find('"', open + 1);
        if (open == std::string::npos || close == std::string::npos) continue;
        const size_t level = first / 2;
        if (level >= levels.size()) continue;
        levels.resize(level + 1);
        std::string speaker;
        if (const size_t at = text.find(" speaker=", close); at != std::string::npos)
            speaker = text.substr(at + 9, text.find_first_of(" \n", at + 9) - at - 9);
        levels[level]->push_back({text[first] == 'E', text.substr(open + 1, close - open - 1), speaker, {}});
        levels.push_back(&levels[level]->back().next);
    }
    pclose(dump);
    return roots;
}

// The texts the quest's steps are given, typed into the Plot Node Wizard.
const char* const kAskGreeting = "Bring me the staff I lost on the road";
const char* const kAskAccept = "I will find it";
const char* const kAskAction = "Good, I will wait here";
const char* const kAskReject = "Find it yourself";

class Quest : public EditorTest {
protected:
    // A click on the active form's control with this name, once the report lists it.
    void ClickNamed(const std::string& name) {
        Spot spot;
        ASSERT_TRUE(WaitFor([&] {
            for (const Spot& s : Spots(State().Get("buttons")))
                if (s.text == name) {
                    spot = s;
                    return true;
                }
            return false;
        }, 10s)) << "no " << name << ": " << Last();
        x->Click(spot.x, spot.y);
    }

    // A click on the check box with this name, and the wait until it is ticked.
    void Tick(const std::string& name) {
        const auto box = [&](bool& checked, int& bx, int& by) {
            for (const std::string& entry : Split(State().Get("checks"), ';')) {
                const std::vector<std::string> f = Split(entry, '|');
                if (f.size() < 5 || f[0] != name || f[4] == "-") continue;
                checked = f[2] == "1";
                bx = std::atoi(f[4].c_str());
                by = std::atoi(f[4].c_str() + f[4].find(',') + 1);
                return f[1] == "1";
            }
            return false;
        };
        bool checked = false;
        int bx = 0, by = 0;
        ASSERT_TRUE(WaitFor([&] { return box(checked, bx, by); }, 10s))
            << "no " << name << ": " << State().Get("checks");
        if (!checked) x->Click(bx, by);
        ASSERT_TRUE(WaitFor([&] { return box(checked, bx, by) && checked; }, 10s)) << name << " is not ticked";
    }

    // The active window's button that reads so (a message box's too), enabled.
    bool Offers(const std::string& text) {
        for (const Shown& b : ShownList(State().Get("windowbuttons")))
            if (b.enabled && b.caption == text) return true;
        return false;
    }
    void ClickButton(const std::string& text) {
        Shown button;
        ASSERT_TRUE(WaitFor([&] {
            for (const Shown& b : ShownList(State().Get("windowbuttons")))
                if (b.enabled && b.caption == text) {
                    button = b;
                    return true;
                }
            return false;
        }, 10s)) << "no button " << text << ": " << State().Get("windowbuttons");
        x->Click(button.x, button.y);
    }

    // Chooses the main menu's item by the mouse: its title, then the item.
    void Choose(const std::string& menu, const std::string& item) {
        Shown title;
        for (const Shown& t : ShownList(State().Get("menubar")))
            if (t.caption == menu) title = t;
        ASSERT_FALSE(title.caption.empty()) << "no menu " << menu << ": " << State().Get("menubar");
        x->Click(title.x, title.y);
        Shown entry;
        ASSERT_TRUE(WaitFor([&] {
            for (const Shown& s : ShownList(State().Get("menu0")))
                if (s.caption == AsOption(item) && s.enabled) entry = s;
            return !entry.caption.empty();
        }, 10s)) << "no item " << item << ": " << State().Get("menu0");
        x->Click(entry.x, entry.y);
    }

    // Waits until the active form is `form` and the window manager has given its window the
    // keyboard.
    void WaitForForm(const std::string& form) {
        ASSERT_TRUE(WaitFor([&] {
            return State().Get("form") == form && x->KeyboardWindow() == x->ActiveWindow() &&
                   x->Pid(x->ActiveWindow()) == editor_->Pid();
        }, 20s)) << form << " is not active: " << Windows() << "; " << Last();
    }

    // Tabs until the control has the keyboard.
    void FocusOn(const std::string& control) {
        for (int i = 0; i < 30 && !WaitFor([&] { return State().Get("focus") == control; }, 300ms); ++i)
            x->Key(XK_Tab);
        ASSERT_EQ(State().Get("focus"), control) << Last();
    }
    // Tabs to the control, then types the text over what it holds.
    void TypeInto(const std::string& control, const std::string& text) {
        FocusOn(control);
        x->Key(XK_a, kControl);
        x->Type(text);
        ASSERT_TRUE(WaitFor([&] { return State().Get("text") == AsLine(text); }, 10s))
            << control << " holds " << State().Get("text");
    }

    // In a blueprint chooser: the folder's row opened and the first leaf below it chosen with OK.
    void ChooseBlueprint(const std::string& folder, const std::string& leaf) {
        int rx = 0, ry = 0;
        ASSERT_TRUE(WaitForSettledPoint([&](int& px, int& py) { return State().NodeAt(folder, px, py, "choosernodes"); },
                                        rx, ry, 20s)) << Last();
        x->Click(rx, ry);
        x->Click(rx, ry);
        ASSERT_TRUE(WaitFor([&] { return State().NodeAt(leaf, rx, ry, "choosernodes"); }, 10s)) << Last();
        x->Click(rx, ry);
        ClickNamed("bOk");
    }

    // Next on the plot wizard until its page is `page`.
    void PlotPage(int page) {
        for (int i = 0; i < 8 && State().Get("plotpage") != std::to_string(page); ++i) {
            const std::string before = State().Get("plotpage");
            ClickNamed("bNext");
            ASSERT_TRUE(WaitFor([&] { return State().Get("plotpage") != before; }, 10s)) << Last();
        }
        ASSERT_EQ(State().Get("plotpage"), std::to_string(page)) << Last();
    }

    // Next in the plot node wizard until the page showing the control `marker` (a button or check
    // box), or Finish when `marker` is empty; a question on the way (the faction check) is
    // answered No.
    void NodePage(const std::string& marker) {
        const auto on = [&](const EditorState& state) {
            return (state.Get("buttons") + ";" + state.Get("checks")).find(";" + marker) != std::string::npos ||
                   state.Get("buttons").rfind(marker + "@", 0) == 0;
        };
        for (int i = 0; i < 12; ++i) {
            const EditorState state = State();
            if (state.Get("form") == "dlgPlotNodeWizard" && !marker.empty() && on(state)) return;
            if (state.Get("form") == "dlgPlotWizard") {
                ASSERT_TRUE(marker.empty()) << "the step closed before the page with " << marker;
                return;
            }
            if (state.Get("form") != "dlgPlotNodeWizard") {
                if (Offers("No")) ClickButton("No");
                WaitFor([&] { return State().Get("form") == "dlgPlotNodeWizard"; }, 10s);
                continue;
            }
            const std::string before = state.Get("wizardpage");
            if (marker.empty() && Offers("Finish")) {
                ClickButton("Finish");
                ASSERT_TRUE(WaitFor([&] { return State().Get("form") == "dlgPlotWizard"; }, 10s)) << Last();
                return;
            }
            ASSERT_TRUE(Offers("Next")) << "the step cannot go on from page " << before << ": "
                                        << state.Get("windowbuttons") << "; " << Last();
            ClickButton("Next");
            WaitFor([&] { return State().Get("wizardpage") != before || State().Get("form") != "dlgPlotNodeWizard"; },
                    10s);
        }
        FAIL() << "the step did not reach the page with " << marker << ": " << Last();
    }

    // The Conversation Test's page: the line `said` and its speaker in the speaker's box (none:
    // an empty page), `options` below it; a page that differs ends the case.
    void ExpectPage(const Line* said, const std::vector<Line>& options, const std::string& after) {
        const std::string line = said != nullptr ? AsLine(said->text) : "-";
        const std::string speaker = said != nullptr ? AsLine(said->speaker) : "-";
        std::vector<std::string> wanted;
        for (const Line& option : options) wanted.push_back(AsOption(option.text));
        std::vector<std::string> shown;
        const bool matched = WaitFor([&] {
            const EditorState page = State();
            shown.clear();
            for (const Spot& option : Spots(page.Get("convoptions"))) shown.push_back(option.text);
            return page.Get("convline") == line && page.Get("convspeaker") == speaker && shown == wanted;
        }, 10s);
        ASSERT_TRUE(matched) << "after " << after << " the speaker's box says " << State().Get("convline") << " by "
                             << State().Get("convspeaker") << ", not " << line << " by " << speaker
                             << "; the options: " << State().Get("convoptions");
    }

    // On the page of `line` (none: the root's): chooses each of its options in turn, checks the
    // page it leads to, plays on from there and comes back with Back; `pages` counts the pages.
    void Play(const Line* line, const std::vector<Line>& options, int& pages, int depth = 0) {
        ASSERT_LT(depth, 8) << "the conversation goes deeper than it should";
        for (size_t i = 0; i < options.size(); ++i) {
            ExpectPage(line, options, i == 0 ? "the line before" : "Back");
            // The option where it is drawn once the page's rows are laid out.
            int ox = 0, oy = 0;
            ASSERT_TRUE(WaitForSettledPoint([&](int& px, int& py) {
                const std::vector<Spot> spots = Spots(State().Get("convoptions"));
                if (spots.size() != options.size()) return false;
                px = spots[i].x;
                py = spots[i].y;
                return true;
            }, ox, oy, 10s)) << Last();
            x->Click(ox, oy);
            // What the option leads to: the merchant's line itself, or after the player's the
            // merchant's next line; nothing after the player's last.
            const Line& option = options[i];
            const Line* shown = option.npc ? &option : option.next.empty() ? nullptr : &option.next[0];
            ExpectPage(shown, shown != nullptr ? shown->next : std::vector<Line>{}, "\"" + option.text + "\"");
            ++pages;
            if (shown != nullptr) Play(shown, shown->next, pages, depth + 1);
            ClickNamed("bBack");
        }
    }

    // A notice on the screen (an older tileset's layout, as its area is made) read and answered
    // OK; false when none is shown.
    bool AnswerNotice() {
        const std::string text = State().Get("messagetext");
        if (text.empty() || !Offers("OK")) return false;
        std::cout << "[ notice   ] " << text << std::endl;
        const Window notice = x->ActiveWindow();
        ClickButton("OK");
        WaitFor([&] { return x->ActiveWindow() != notice; }, 10s);
        return true;
    }

    // Waits until `form` is active with the keyboard, answering the notices on the way.
    void ActiveAfterNotices(const std::string& form) {
        ASSERT_TRUE(WaitFor([&] {
            if (AnswerNotice()) return false;
            const EditorState state = State();
            return state.Get("form") == form && state.Get("messagetext").empty() &&
                   x->KeyboardWindow() == x->ActiveWindow();
        }, 60s)) << form << " is not active: " << Windows() << "; " << Last();
    }

    // Next on a wizard once it offers it, and the wait for its page `page`; a notice that came
    // meanwhile is answered first.
    void WizardNext(int page) {
        for (int tries = 0; tries < 3 && State().Get("wizardpage") != std::to_string(page); ++tries) {
            ASSERT_TRUE(WaitFor([&] { return !AnswerNotice() && State().Get("messagetext").empty() && Offers("Next"); },
                                30s)) << "no Next: " << Windows() << "; " << Last();
            ClickButton("Next");
            WaitFor([&] { return State().Get("wizardpage") == std::to_string(page); }, 10s);
        }
        ASSERT_EQ(State().Get("wizardpage"), std::to_string(page)) << Windows() << "; " << Last();
    }
};

TEST_F(Quest, AFetchQuestFromNothingPlaysToItsEnd) {
    // ---- A new module, from File > New over the sample module (its start-up asks nothing more).
    Start(true);
    Choose("File", "New");
    ActiveAfterNotices("dlgModuleWizard");
    WizardNext(1);
    TypeInto("eModuleName", "kr_fetch");
    WizardNext(2);
    // Its first area, from the Area Wizard the areas page opens.
    ClickNamed("bNewArea");
    ActiveAfterNotices("dlgAreaWizard");
    TypeInto("eName", "Crossroads");
    FocusOn("lbTileSets");
    x->Key(XK_Down);
    WizardNext(1);
    WizardNext(2);
    ActiveAfterNotices("dlgAreaWizard");
    ClickButton("Finish");
    ActiveAfterNotices("dlgModuleWizard");
    WizardNext(3);
    ClickButton("Finish");
    ASSERT_TRUE(WaitFor([&] {
        if (AnswerNotice()) return false;
        return x->ActiveWindow() == main_ && State().Get("modal") == "-" &&
               !State().Get("view").empty();
    }, 60s)) << "the new module's area is not open: " << Windows() << "; " << Last();
    view_ = Rect(State(), "view");
    x->SaveScreenshot(Screenshot("module"));

    // ---- The plot: its name, the merchant as its giver, an item as its prop.
    Choose("Wizards", "Plot Wizard");
    WaitForForm("dlgPlotWizard");
    TypeInto("ePlotName", "Lost Staff");
    TypeInto("ePlot_JournalName", "The lost staff");
    ClickNamed("bNext");
    ASSERT_TRUE(WaitFor([&] { return State().Get("plotpage") == "1"; }, 10s)) << Last();
    ClickNamed("bCast_PlotGiver_Browse");
    ChooseBlueprint("People", "Hesper_the_Merchant");
    WaitForForm("dlgPlotWizard");
    PlotPage(4);
    ClickNamed("bProps_Browse");
    ChooseBlueprint("Items", "Copper_Staff");
    WaitForForm("dlgPlotWizard");
    PlotPage(5);

    // ---- The first step: the merchant asks; the player accepts or refuses.
    ClickNamed("bPlot_NodeNew");
    WaitForForm("dlgPlotNodeWizard");
    ASSERT_TRUE(WaitFor([&] { return State().Get("castlist") == "cbCreatures"; }, 10s))
        << "no giver offered: " << Last();
    TypeInto("ePlotNodeName", "Ask");
    NodePage("bGreeting");  // the conversation's texts
    TypeInto("mGreeting", kAskGreeting);
    TypeInto("eAccept", kAskAccept);
    TypeInto("mAction", kAskAction);
    TypeInto("eReject", kAskReject);
    x->SaveScreenshot(Screenshot("ask"));
    NodePage("");

    // ---- The second step: the player brings the staff back, the merchant takes it.
    ClickNamed("bPlot_NodeNew");
    WaitForForm("dlgPlotNodeWizard");
    TypeInto("ePlotNodeName", "Return");
    FocusOn("cbCastType");
    x->Key(XK_c);
    ASSERT_TRUE(WaitFor([&] { return State().Get("castlist") == "cbCreatures"; }, 10s)) << Last();
    FocusOn("cbCreatures");
    x->Key(XK_Down);
    ASSERT_TRUE(WaitFor([&] { return Offers("Next"); }, 10s)) << "no member chosen: " << Last();
    NodePage("rbConvTypeExchangeItems");
    // The radios by the arrow keys, as a click lands on a radio's mark and words only.
    FocusOn("rbConvTypeQuest");
    x->Key(XK_Down);
    x->Key(XK_Down);
    ASSERT_TRUE(WaitFor([&] {
        return State().Get("focus") == "rbConvTypeExchangeItems" && State().Get("focusstate") == "radio|1";
    }, 10s)) << Last();
    NodePage("xbTakeItemFromPlayer");
    Tick("xbTakeItemFromPlayer");
    FocusOn("cbTakeItemFromPlayer");
    x->Key(XK_Down);
    ASSERT_TRUE(WaitFor([&] { return Offers("Next"); }, 10s)) << "no item to take: " << Last();
    x->SaveScreenshot(Screenshot("return"));
    NodePage("");
    x->SaveScreenshot(Screenshot("steps"));

    // ---- Save: the plot's name asked, then the notice of what was written and what to place.
    ClickNamed("bSave");
    ASSERT_TRUE(WaitFor([&] { return State().Get("form") == "dlgResOpen"; }, 20s)) << Last();
    x->Type("kr_lost_staff");
    ASSERT_TRUE(WaitFor([&] { return State().Get("text") == "kr_lost_staff"; }, 10s)) << Last();
    ClickButton("Save");
    std::string notice;
    ASSERT_TRUE(WaitFor([&] {
        notice = State().Get("messagetext");
        return !notice.empty() && State().Get("progress") == "0";
    }, 120s)) << "Save gave no notice: " << Windows() << "; " << Last();
    x->SaveScreenshot(Screenshot("notice"));
    std::cout << "[ notice   ] " << notice << std::endl;
    // Its lines: what it is, the files written up to an empty line, the request to place the
    // cast, and the blueprints to place it from.
    const std::vector<std::string> parts = Split(notice, '|');
    std::vector<std::string> written, blueprints;
    size_t at = 1;
    for (; at < parts.size() && !parts[at].empty(); ++at) written.push_back(parts[at]);
    for (at += 2; at < parts.size(); ++at)
        if (!parts[at].empty()) blueprints.push_back(parts[at]);
    ASSERT_FALSE(written.empty()) << "the notice names no file written: " << notice;
    ASSERT_FALSE(blueprints.empty()) << "the notice names no blueprint to place: " << notice;
    std::vector<std::string> missing;
    for (const std::string& file : written)
        if (ModifiedTime(editor_->UserFolder() + "/modules/temp0/" + file) < 0) missing.push_back(file);
    EXPECT_TRUE(missing.empty()) << "the notice names files the module lacks: " << ::testing::PrintToString(missing);
    // The quest's conversation among them.
    std::string conversation;
    for (const std::string& file : written)
        if (file.size() > 4 && file.substr(file.size() - 4) == ".dlg") conversation = file.substr(0, file.size() - 4);
    ASSERT_FALSE(conversation.empty()) << "the notice names no conversation: " << notice;
    ClickButton("OK");
    ASSERT_TRUE(WaitFor([&] { return State().Get("form") == "dlgPlotWizard"; }, 10s)) << Last();
    ClickNamed("bClose");
    ASSERT_TRUE(WaitFor([&] { return State().Get("modal") == "-" && State().Get("form") == "frmFrame"; }, 20s))
        << Windows() << "; " << Last();
    x->SaveScreenshot(Screenshot("saved"));

    // ---- The cast placed: the merchant's copy from the custom creature palette, clicked into
    // the area.
    const Box creatures = Rect(State(), "creaturebutton");
    ASSERT_GT(creatures.width, 0) << Last();
    x->Click(creatures.CentreX(), creatures.CentreY());
    Spot custom;
    ASSERT_TRUE(WaitFor([&] {
        for (const Spot& tab : Spots(State().Get("tabs")))
            if (tab.text == "tsCustom") custom = tab;
        return !custom.text.empty();
    }, 10s)) << "no custom palette: " << Last();
    x->Click(custom.x, custom.y);
    // The plot's copy of the merchant keeps his first name in the palette.
    ChooseLeaf("People", "Hesper", "10");
    int px = 0, py = 0;
    // A tile's middle, away from the seams between tiles.
    ASSERT_TRUE(PixelOver(35.0f, 35.0f, px, py)) << Last();
    x->Click(px, py);
    ASSERT_TRUE(WaitFor([&] { return State().Get("creatures") == "1"; }, 20s))
        << "nothing placed: " << State().Get("lastmessage");
    // The palette's row is the blueprint the notice named: the plot's only cast member.
    EXPECT_EQ(blueprints, std::vector<std::string>{State().Get("creatureblueprint") + ".utc"});
    x->SaveScreenshot(Screenshot("placed"));

    // ---- The conversation, from its row in the contents pane, tested from its root.
    int rx = 0, ry = 0;
    ASSERT_TRUE(WaitFor([&] { return State().NodeAt("Conversations", rx, ry, "items"); }, 10s)) << Last();
    x->Click(rx, ry);
    x->Click(rx, ry);
    ASSERT_TRUE(WaitFor([&] { return State().NodeAt(conversation, rx, ry, "items"); }, 10s))
        << "the contents pane does not list the plot's conversation: " << State().Get("items");
    x->Click(rx, ry);
    x->Click(rx, ry);
    WaitForForm("dlgConversationEditor");
    ASSERT_TRUE(WaitFor([&] { return State().Get("focus") == "tvMain" && State().Get("treeselected") != "-"; }, 10s))
        << Last();
    // From the conversation's root, as the tree opens on it.
    x->Key(XK_Home);
    ASSERT_TRUE(WaitFor([&] { return State().Get("treelevel") == "0"; }, 10s))
        << "the root is not selected: " << Last();
    x->Key(XK_Menu);
    Shown test;
    ASSERT_TRUE(WaitFor([&] {
        for (const Shown& item : ShownList(State().Get("menu0")))
            if (item.caption == "Conversation_Test" && item.enabled) test = item;
        return !test.caption.empty();
    }, 10s)) << "no Conversation Test in the tree's menu: " << State().Get("menu0");
    x->Click(test.x, test.y);
    WaitForForm("dlgConversationTest");
    x->SaveScreenshot(Screenshot("test"));

    // Every path of the conversation as its saved file holds it: the root offers the merchant's
    // opening lines; each of his lines is shown in the speaker's box with the player's answers
    // below it; an answer leads on to the merchant's line after it.
    const std::string file = editor_->UserFolder() + "/modules/temp0/" + conversation + ".dlg";
    const std::vector<Line> lines = ConversationOf(file);
    ASSERT_FALSE(lines.empty()) << "no lines read from " << file;
    // The file holds the request as the merchant's and its answers as the player's.
    const Line* request = nullptr;
    for (const Line& line : lines)
        if (line.text == kAskGreeting) request = &line;
    ASSERT_TRUE(request != nullptr && request->npc) << "the conversation does not open with the merchant's request";
    std::vector<std::string> answers;
    for (const Line& answer : request->next)
        if (!answer.npc) answers.push_back(answer.text);
    EXPECT_EQ(answers, (std::vector<std::string>{kAskAccept, kAskReject}));
    int pages = 0;
    Play(nullptr, lines, pages);
    ExpectPage(nullptr, lines, "the last Back");
    std::cout << "[ played   ] " << pages << " pages" << std::endl;
    x->SaveScreenshot(Screenshot("played"));
    ClickNamed("bDone");
    WaitForForm("dlgConversationEditor");
}

}  // namespace

// The manual held against the running editor: every menu path it names ("File > Import",
// "Wizards > Script Wizard") is an item of the main window's menus as they show with an area open
// and an object selected, every Options page it names is a page of the Options dialog, and every
// command of the main window's action list sits on a shown menu item or tool button, or is one
// that the table below says how a designer reaches otherwise.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "areaframefixture.h"
#include "options/dlgoptions.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/menus.h"
#include "viewer/viewerarea.h"

namespace {
// A namespace of its own: the suite's files are compiled together.
namespace manual {

using namespace plat::ui;

// A caption as the manual writes it: no access key, no dots of a command that asks more.
std::string Shown(const UString& caption) {
    std::string text = plat::rtl::ToUtf8(StripHotkey(caption));
    if (text.size() > 3 && text.compare(text.size() - 3, 3, "...") == 0) text.resize(text.size() - 3);
    return text;
}

// A menu item as a designer finds it: its caption, whether it shows, and its items.
struct MenuNode {
    std::string caption;
    bool shown = false;
    std::vector<MenuNode> items;
};

MenuNode TreeOf(TMenuItem* item, bool parentShown) {
    MenuNode node{Shown(item->Caption()), parentShown && item->Visible(), {}};
    for (int i = 0; i < item->Count(); ++i)
        if (!item->Items(i)->IsLine()) node.items.push_back(TreeOf(item->Items(i), node.shown));
    return node;
}

bool WordEndsAt(const std::string& text, size_t at) {
    return at >= text.size() || !std::isalnum(static_cast<unsigned char>(text[at]));
}

// Whether the text from `at` names a shown item below `menu` ("Item" or "Submenu > Item").
bool NamesItem(const MenuNode& menu, const std::string& text, size_t at) {
    for (const MenuNode& item : menu.items) {
        if (!item.shown || item.caption.empty() || text.compare(at, item.caption.size(), item.caption) != 0) continue;
        const size_t after = at + item.caption.size();
        if (!WordEndsAt(text, after)) continue;
        if (text.compare(after, 3, " > ") == 0 && !item.items.empty()) {
            if (NamesItem(item, text, after + 3)) return true;
            continue;
        }
        return true;
    }
    return false;
}

// The manual's pages and the README, each as one line (a path may wrap).
std::map<std::string, std::string> Documents() {
    std::map<std::string, std::string> documents;
    std::vector<std::filesystem::path> files{std::filesystem::path(KR_SOURCE_DIR) / "README.md"};
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(KR_SOURCE_DIR) / "docs/manual"))
        if (entry.path().extension() == ".md") files.push_back(entry.path());
    for (const auto& file : files) {
        std::ifstream in(file);
        std::stringstream text;
        std::string line;
        while (std::getline(in, line)) text << line << ' ';
        documents[file.filename().string()] = text.str();
    }
    return documents;
}

// The command of the action list that no menu or tool bar carries, and how a designer reaches it.
enum class Reach { kShortcut, kRunByAnother, kHiddenByDesign, kNoHandler };
struct Elsewhere {
    const char* action;
    Reach reach;
    const char* how;
};
const Elsewhere kReachedElsewhere[] = {
    {"actCloseSilent", Reach::kRunByAnother, "the module wizard closes the module with it before making a new one"},
    {"actWizardModule", Reach::kRunByAnother, "File > New runs the module wizard"},
    {"actTemplateDelete", Reach::kRunByAnother, "the palette's right-click Delete deletes a module blueprint"},
    {"actSelectToggle", Reach::kShortcut, "F10 switches between terrain and object mode"},
    {"actAreaImport", Reach::kHiddenByDesign,
     "no menu of the design carries it and no enabling rule names it; areas come in within File > Import's packages"},
    {"actWindowSpeed", Reach::kNoHandler, "nothing runs"},
    {"actComputeStaticLighting", Reach::kNoHandler, "nothing runs"},
};

}  // namespace manual

using namespace manual;
using namespace plat::ui;

class ManualTest : public krtest::AreaFrameTest {
protected:
    void SetUp() override {
        AreaFrameTest::SetUp();
        StartOnSampleArea("kr_clearing");
        // An object selected shows the Edit menu's properties item of its kind.
        ASSERT_FALSE(viewer->InstanceFile->CreatureList.empty());
        viewer->SelectionList.assign(1, viewer->InstanceFile->CreatureList.front().get());
        viewer->UpdateObjectPropertiesItem();
        menus = TreeOf(frame->mmFrame->Items(), true);
    }
    MenuNode menus;
};

TEST_F(ManualTest, EveryMenuPathItNamesIsInTheMenus) {
    int paths = 0;
    for (const auto& [name, text] : Documents())
        for (const MenuNode& menu : menus.items) {
            if (!menu.shown) continue;
            const std::string head = menu.caption + " > ";
            for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
                if (at > 0 && std::isalnum(static_cast<unsigned char>(text[at - 1]))) continue;
                ++paths;
                EXPECT_TRUE(NamesItem(menu, text, at + head.size()))
                    << name << " names \"" << text.substr(at, 40) << "...\", which the " << menu.caption
                    << " menu does not show";
            }
        }
    EXPECT_GT(paths, 20) << "the manual's menu paths were not found";
}

TEST_F(ManualTest, EveryOptionsPageItNamesIsInTheDialog) {
    const std::unique_ptr<TdlgOptions> options(new TdlgOptions(frame));
    std::set<std::string> pages;
    for (TTreeNode* node = options->tvOptions->Items().GetFirstNode(); node; node = node->getNextSibling())
        pages.insert(plat::rtl::ToUtf8(node->Text()));
    ASSERT_FALSE(pages.empty());
    for (const auto& [name, text] : Documents()) {
        const std::string head = "Options > ";
        for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
            bool found = false;
            for (const std::string& page : pages)
                found |= text.compare(at + head.size(), page.size(), page) == 0 &&
                         WordEndsAt(text, at + head.size() + page.size());
            EXPECT_TRUE(found) << name << " names \"" << text.substr(at, 40) << "...\", not a page of Options";
        }
    }
    // The rows of the Options page's table, by their first cell.
    std::ifstream in(std::filesystem::path(KR_SOURCE_DIR) / "docs/manual/options.md");
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.rfind("| ", 0) != 0 || line.rfind("| Page ", 0) == 0) continue;
        const std::string page = line.substr(2, line.find(" |", 2) - 2);
        ++rows;
        EXPECT_TRUE(pages.count(page)) << "options.md describes a page \"" << page << "\" the dialog does not have";
    }
    EXPECT_GT(rows, 3);
}

TEST_F(ManualTest, EveryCommandOfTheMainWindowIsReachable) {
    std::set<const TBasicAction*> reached;
    const std::function<void(TMenuItem*, bool)> walk = [&](TMenuItem* item, bool shown) {
        shown = shown && item->Visible();
        if (shown && item->Action() != nullptr) reached.insert(item->Action());
        for (int i = 0; i < item->Count(); ++i) walk(item->Items(i), shown);
    };
    walk(frame->mmFrame->Items(), true);
    for (int panel = 0; frame->ToolPanel(panel) != nullptr; ++panel)
        for (int b = 0; b < frame->ToolPanel(panel)->ButtonCount(); ++b)
            if (TToolButton* button = frame->ToolPanel(panel)->Buttons(b); button->Visible() && button->Action())
                reached.insert(button->Action());
    std::map<std::string, const Elsewhere*> elsewhere;
    for (const Elsewhere& e : kReachedElsewhere) elsewhere[e.action] = &e;
    for (int i = 0; i < frame->alFrame->ActionCount(); ++i) {
        auto* action = dynamic_cast<TAction*>(frame->alFrame->Actions(i));
        ASSERT_NE(action, nullptr);
        const std::string name = action->Name();
        const auto other = elsewhere.find(name);
        if (reached.count(action)) {
            EXPECT_EQ(other, elsewhere.end()) << name << " is on a menu or tool bar: the table need not explain it";
            continue;
        }
        if (other == elsewhere.end()) {
            ADD_FAILURE() << name << " (\"" << manual::Shown(action->Caption())
                          << "\") is on no shown menu item or tool button, and nothing says how it is reached";
            continue;
        }
        // What the table says of it holds.
        if (other->second->reach == Reach::kShortcut) EXPECT_NE(action->ShortCut(), 0) << name;
        EXPECT_EQ(other->second->reach == Reach::kNoHandler, !static_cast<bool>(action->OnExecute)) << name << ": " << other->second->how;
    }
}

}  // namespace

// Tree views: the event-firing rules, sorting, editing, drawing and drag and drop.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "plat/testkit/uitest.h"
#include "ui_internal.h"

namespace {

using namespace plat::ui;

// Exercises the tree view through a form rebuilt for each case and checks the result as plain
// strings. The fixture builds two roots, a with children a1 and a2, and then b, and its handlers
// append event names to one shared log. Table-driven tests run an action and compare the log, the
// selection or a bracketed picture of the tree with an expected string. The later tests install
// their own handlers for sorting, editing, dragging and drawing, and use the driver for user input
// and screen grabs. The log must be cleared after preparation, or setup events would count as
// results.
std::string Utf8(const UString& s) { return ToQt(s).toStdString(); }

// A form with a tree whose handlers log what fires.
class TreeViewTest : public plat::testkit::UiTest {
public:
    // The case lambdas receive only a TreeViewTest&, so they reach the driver through this.
    plat::testkit::Driver& Drive() { return driver; }
    void SetUp() override {
        UiTest::SetUp();
        form = new TForm(Application);
        form->SetClientWidth(300);
        form->SetClientHeight(200);
        tree = New<TTreeView>(form, form, "tvTree");
        tree->SetAlign(alLeft);
        tree->SetWidth(150);
        Hook(tree, "");
        a = tree->Items().Add(nullptr, u"a");
        a1 = tree->Items().AddChild(a, u"a1");
        a2 = tree->Items().AddChild(a, u"a2");
        b = tree->Items().Add(nullptr, u"b");
        // The handlers are already hooked while the nodes are added, so whatever that fired is
        // dropped here and each test starts with an empty log.
        log.clear();
    }
    // The form goes before the base class tears down. The pointers are not reset, so nothing may
    // use them until SetUp assigns them again; the table loops call the two back to back.
    void TearDown() override {
        form->Free();
        UiTest::TearDown();
    }
    // The prefix marks only the changing, change and deletion entries; the other handlers log
    // without it.
    void Hook(TTreeView* t, const std::string& prefix) {
        t->OnChanging = [this, prefix](TObject*, TTreeNode* n, bool& allow) {
            log.push_back(prefix + "changing " + Name(n));
            // A veto is by node text: with refuse set to "b", selecting b logs "changing b" and
            // stops there, while other nodes may still be selected. OnExpanding looks instead for
            // the word "expand", which no node here is called.
            allow = refuse.empty() || refuse != Name(n);
        };
        t->OnChange = [this, prefix](TObject*, TTreeNode* n) { log.push_back(prefix + "change " + Name(n)); };
        t->OnDeletion = [this, prefix](TObject*, TTreeNode* n) { log.push_back(prefix + "deletion " + Name(n)); };
        t->OnExpanding = [this](TObject*, TTreeNode* n, bool& allow) {
            log.push_back("expanding " + Name(n));
            allow = refuse != "expand";
        };
        t->OnExpanded = [this](TObject*, TTreeNode* n) { log.push_back("expanded " + Name(n)); };
        t->OnCollapsing = [this](TObject*, TTreeNode* n, bool&) { log.push_back("collapsing " + Name(n)); };
        t->OnCollapsed = [this](TObject*, TTreeNode* n) { log.push_back("collapsed " + Name(n)); };
        t->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { log.push_back("mousedown"); };
        t->OnClick = [this](TObject*) { log.push_back("click"); };
    }
    // A null node reads as "none", which is how the tables state that nothing is selected.
    static std::string Name(TTreeNode* n) { return n ? Utf8(n->Text()) : "none"; }
    // Joins the entries with ", " and gives "" for an empty log, so a case that must fire nothing
    // expects "".
    std::string Log() const {
        std::string s;
        for (const auto& e : log) s += (s.empty() ? "" : ", ") + e;
        return s;
    }

    TForm* form = nullptr;
    TTreeView* tree = nullptr;
    TTreeNode *a = nullptr, *a1 = nullptr, *a2 = nullptr, *b = nullptr;
    std::vector<std::string> log;
    // The node text or the word "expand" to veto; empty allows everything. SetUp does not reset
    // it.
    std::string refuse;
};

TEST_F(TreeViewTest, EventRules) {
    struct Case {
        const char* name;
        // A null setUp means the fresh tree is used as it is. Events fired by setUp are discarded;
        // only those of act are compared.
        std::function<void(TreeViewTest&)> setUp, act;
        const char* expectedLog;
        const char* expectedSelected;
    };
    // Deleting the selected node first moves the selection, then reports the deletion. The next
    // sibling is preferred, then the parent, then the previous sibling: a2 has no next sibling, so
    // a is chosen even though a1 stands before a2, while root b has no parent and falls back to a.
    // In a subtree, children are reported before their parent.
    const Case cases[] = {
        {"select by code", nullptr, [](TreeViewTest& t) { t.tree->SetSelected(t.b); }, "changing b, change b", "b"},
        {"select the selected", [](TreeViewTest& t) { t.tree->SetSelected(t.b); },
         [](TreeViewTest& t) { t.tree->SetSelected(t.b); }, "", "b"},
        {"refused select keeps the old node", [](TreeViewTest& t) { t.tree->SetSelected(t.a); t.refuse = "b"; },
         [](TreeViewTest& t) { t.tree->SetSelected(t.b); }, "changing b", "a"},
        {"press selects before OnMouseDown", [](TreeViewTest& t) { t.a->Expand(false); t.log.clear(); },
         [](TreeViewTest& t) { t.Drive().SelectNode(t.a2); }, "changing a2, change a2, mousedown, click", "a2"},
        {"deleting the selected moves to the next sibling", [](TreeViewTest& t) { t.tree->SetSelected(t.a1); },
         [](TreeViewTest& t) { t.a1->Delete(); }, "changing a2, change a2, deletion a1", "a2"},
        {"else to the parent", [](TreeViewTest& t) { t.tree->SetSelected(t.a2); },
         [](TreeViewTest& t) { t.a2->Delete(); }, "changing a, change a, deletion a2", "a"},
        {"else to the previous sibling", [](TreeViewTest& t) { t.tree->SetSelected(t.b); },
         [](TreeViewTest& t) { t.b->Delete(); }, "changing a, change a, deletion b", "a"},
        {"a refused move still leaves the deleted node", [](TreeViewTest& t) { t.tree->SetSelected(t.b); t.refuse = "a"; },
         [](TreeViewTest& t) { t.b->Delete(); }, "changing a, deletion b", "none"},
        {"deleting a subtree fires OnDeletion per node", [](TreeViewTest& t) { t.tree->SetSelected(t.a1); },
         [](TreeViewTest& t) { t.a->Delete(); }, "changing b, change b, deletion a1, deletion a2, deletion a", "b"},
        {"clear selects none silently", [](TreeViewTest& t) { t.tree->SetSelected(t.a); },
         [](TreeViewTest& t) { t.tree->Items().Clear(); }, "deletion a1, deletion a2, deletion a, deletion b", "none"},
        {"expand", nullptr, [](TreeViewTest& t) { t.a->Expand(false); }, "expanding a, expanded a", "none"},
        {"refused expand", [](TreeViewTest& t) { t.refuse = "expand"; },
         [](TreeViewTest& t) { t.a->Expand(false); }, "expanding a", "none"},
        {"a leaf does not expand", nullptr, [](TreeViewTest& t) { t.b->Expand(false); }, "", "none"},
        {"collapse", [](TreeViewTest& t) { t.a->Expand(false); },
         [](TreeViewTest& t) { t.a->Collapse(false); }, "collapsing a, collapsed a", "none"},
        {"the expand box toggles", nullptr, [](TreeViewTest& t) { t.Drive().ToggleNode(t.a); },
         "expanding a, expanded a, mousedown", "none"},
        {"a deleted node refuses everything", [](TreeViewTest& t) { t.b->Delete(); t.log.clear(); },
         [](TreeViewTest& t) {
             // The pointer is used on purpose after Delete: the node object must still answer
             // calls, yet change nothing and fire nothing.
             t.b->SetText(u"x");
             t.b->Expand(true);
             t.tree->SetSelected(t.b);
             EXPECT_FALSE(t.b->MoveTo(t.a, naAddChild));
             t.b->Delete();
             // Four nodes less b leaves three; the second Delete must not lower the count again.
             EXPECT_EQ(t.tree->Items().Count(), 3);
         }, "", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest has already run SetUp before the body, so every pass first removes the
        // existing form. The last pass leaves its form for the framework's own TearDown.
        TearDown();
        SetUp();
        form->Show();
        if (c.setUp) c.setUp(*this);
        log.clear();
        c.act(*this);
        EXPECT_EQ(Log(), c.expectedLog);
        EXPECT_EQ(Name(tree->Selected()), c.expectedSelected);
        // Without this a veto would carry over into the next case, because SetUp leaves refuse
        // alone.
        refuse.clear();
        form->Hide();
    }
}

TEST_F(TreeViewTest, SortsByTextCompareEventAndSurvivesABadComparator) {
    tree->Items().Clear();
    for (const char16_t* t : {u"pear", u"Apple", u"fig", u"apple"}) tree->Items().Add(nullptr, t);
    tree->SetSortType(stText);
    std::vector<std::string> order;
    for (TTreeNode* n = tree->Items().GetFirstNode(); n; n = n->getNextSibling()) order.push_back(Name(n));
    // Letters decide before case does: both apples precede "fig", and the lower-case one comes
    // first although it was added last.
    EXPECT_EQ(order, (std::vector<std::string>{"apple", "Apple", "fig", "pear"}));
    // New nodes and renames keep the order.
    tree->Items().Add(nullptr, u"banana");
    // Before the rename the order is apple, Apple, banana, fig, pear. Renaming the first node
    // sends it to the end, so banana moves up to index 1 and zucchini takes index 4.
    tree->Items().GetFirstNode()->SetText(u"zucchini");
    EXPECT_EQ(Name(tree->Items().Item(1)), "banana");
    EXPECT_EQ(Name(tree->Items().Item(4)), "zucchini");

    // OnCompare decides when set: by length, equal lengths keep their order.
    tree->OnCompare = [](TObject*, TTreeNode* x, TTreeNode* y, intptr_t, int& result) {
        // The sizes are unsigned, so they are cast before subtracting; otherwise a shorter x could
        // not give a clean negative result. The five lengths are 3, 4, 5, 6 and 8.
        result = int(x->Text().size()) - int(y->Text().size());
    };
    tree->AlphaSort();
    order.clear();
    for (TTreeNode* n = tree->Items().GetFirstNode(); n; n = n->getNextSibling()) order.push_back(Name(n));
    EXPECT_EQ(order, (std::vector<std::string>{"fig", "pear", "Apple", "banana", "zucchini"}));

    // An inconsistent comparator loses no node.
    tree->SetSortType(stNone);
    // With sorting off these are simply added: 5 nodes plus 60 makes the 65 expected below.
    for (int i = 0; i < 60; ++i) tree->Items().Add(nullptr, u"n");
    int calls = 0;
    // The answers run 0, 1, -1 and repeat whatever the nodes are, so no order can satisfy them.
    // The resulting order is therefore not checked, only that the count holds and the comparator
    // was called.
    tree->CustomSort([&](TTreeNode*, TTreeNode*, intptr_t) { return (++calls % 3) - 1; }, 0);
    EXPECT_EQ(tree->Items().Count(), 65);
    EXPECT_GT(calls, 0);
}

// The tree as its siblings answer it, children in brackets. Each node is checked against its
// place: the next and previous siblings, Index and the parent's Item must all agree, and the
// depth-first walk must meet the nodes in the same order; a node out of place is marked "!".
std::string Shape(TTreeView* tree) {
    std::vector<TTreeNode*> walked;
    std::string out;
    // A std::function, because the lambda has to call itself for each level of children.
    const std::function<void(TTreeNode*)> siblings = [&](TTreeNode* first) {
        // Index and previous start afresh at each level, since places are counted among siblings
        // only.
        int index = 0;
        TTreeNode* previous = nullptr;
        for (TTreeNode* n = first; n; previous = n, n = n->getNextSibling(), ++index) {
            walked.push_back(n);
            out += (index > 0 ? " " : "") + Utf8(n->Text());
            // A root has no parent to ask, so for roots only Index and the previous sibling are
            // checked.
            const bool placed = n->Index() == index && n->getPrevSibling() == previous &&
                                (!n->Parent() || n->Parent()->Item(index) == n);
            if (!placed) out += "!";
            if (n->getFirstChild()) {
                out += "(";
                siblings(n->getFirstChild());
                out += ")";
            }
        }
    };
    siblings(tree->Items().GetFirstNode());
    std::vector<TTreeNode*> next, back;
    for (TTreeNode* n = tree->Items().GetFirstNode(); n; n = n->GetNext()) next.push_back(n);
    // The backward walk starts from the last node the forward walk met, and inserting at the front
    // puts it in forward order for comparison. An empty tree has no last node, so the walk is
    // skipped.
    if (!next.empty())
        for (TTreeNode* n = next.back(); n; n = n->GetPrev()) back.insert(back.begin(), n);
    if (next != walked || back != walked) out += " [walks differ]";
    return out;
}

TEST_F(TreeViewTest, SiblingsKeepTheirPlacesThroughEveryChange) {
    struct Case {
        const char* name;
        std::function<void(TreeViewTest&)> act;
        const char* expected;
    };
    const Case cases[] = {
        {"as built", [](TreeViewTest&) {}, "a(a1 a2) b"},
        {"added first, inserted and added last",
         [](TreeViewTest& t) {
             // AddChildFirst takes the parent, but Insert, AddFirst and Add take a sibling: a15
             // goes just before a2, z to the front of b's level and a3 to the end of a1's level.
             // Insert with null appends a root.
             t.tree->Items().AddChildFirst(t.a, u"a0");
             t.tree->Items().Insert(t.a2, u"a15");
             t.tree->Items().AddFirst(t.b, u"z");
             t.tree->Items().Add(t.a1, u"a3");
             t.tree->Items().Insert(nullptr, u"end");
         },
         "z a(a0 a1 a15 a2 a3) b end"},
        {"moved in every mode",
         [](TreeViewTest& t) {
             // Step by step: a(a1) b(a2), then a b(a1 a2), then b(a1 a2) a, then a b(a1 a2). The
             // last move sends a2 to the end of its own level, where it already is.
             t.a2->MoveTo(t.b, naAddChild);
             t.a1->MoveTo(t.b, naAddChildFirst);
             t.b->MoveTo(t.a, naInsert);
             t.a->MoveTo(t.b, naAddFirst);
             t.a2->MoveTo(t.a1, naAdd);
         },
         "a b(a1 a2)"},
        {"a move under itself is refused and changes nothing",
         [](TreeViewTest& t) { EXPECT_FALSE(t.a->MoveTo(t.a1, naAddChild)); }, "a(a1 a2) b"},
        {"deleted from the middle and the ends",
         [](TreeViewTest& t) {
             for (const char16_t* text : {u"c", u"d", u"e", u"f"}) t.tree->Items().AddChild(t.a, text);
             // Item counts depth-first over the whole tree: a is 0, a1 is 1, a2 is 2, c is 3 and d
             // is 4.
             t.tree->Items().Item(4)->Delete();  // d
             t.a1->Delete();
             t.a->GetLastChild()->Delete();  // f
             t.b->Delete();
         },
         "a(a2 c e)"},
        {"sorted and sorted again on a rename",
         [](TreeViewTest& t) {
             for (const char16_t* text : {u"m", u"c", u"x"}) t.tree->Items().AddChild(t.a, text);
             t.tree->SetSortType(stText);
             t.tree->AlphaSort(true);
             t.a1->SetText(u"y");
         },
         "a(a2 c m x y) b"},
        {"assigned from another tree",
         [](TreeViewTest& t) {
             // This tree is destroyed when the lambda returns, before Shape reads the target, so
             // the assigned nodes must not depend on it.
             TTreeView other(nullptr);
             TTreeNode* r = other.Items().Add(nullptr, u"r");
             other.Items().AddChild(r, u"r1");
             other.Items().AddChildFirst(r, u"r0");
             other.Items().Add(r, u"s");
             t.tree->Items().Assign(other.Items());
         },
         "r(r0 r1) s"},
        {"children deleted, then filled again",
         [](TreeViewTest& t) {
             t.a->DeleteChildren();
             t.tree->Items().AddChildFirst(t.a, u"p");
             t.tree->Items().AddChildFirst(t.a, u"o");
             // Clear invalidates a and b as well, so the refill starts from a new root; any
             // leftover link would show up in the shape.
             t.tree->Items().Clear();
             TTreeNode* n = t.tree->Items().Add(nullptr, u"n");
             t.tree->Items().AddChild(n, u"n1");
         },
         "n(n1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.act(*this);
        EXPECT_EQ(Shape(tree), c.expected);
    }
}

TEST_F(TreeViewTest, DataIsFullWidthAndAssignCopiesTheStructure) {
    int value = 0;
    void* pointer = &value;
    // A real address is stored, so a copy that cut it to fewer bits could fail the comparison
    // below.
    a1->SetData(pointer);
    a1->SetStateIndex(12345);
    auto* other = New<TTreeView>(form, form, "tvOther");
    other->Items().Assign(tree->Items());
    // Asserted rather than expected, because the lines below dereference the copied nodes.
    ASSERT_EQ(other->Items().Count(), 4);
    TTreeNode* copy = other->Items().Item(1);
    EXPECT_EQ(Name(copy), "a1");
    EXPECT_EQ(copy->Data(), pointer);
    EXPECT_EQ(copy->StateIndex(), 12345);
    // Compared with the new tree's own root: the parent link must lead into the copy, not back to
    // a.
    EXPECT_EQ(copy->Parent(), other->Items().GetFirstNode());
}

TEST_F(TreeViewTest, InPlaceEditingAsksAndMayChangeTheText) {
    form->Show();
    bool allow = true;
    tree->OnEditing = [&](TObject*, TTreeNode*, bool& ok) { ok = allow; };
    // The text arrives by reference, so what the handler appends is what the node ends up with.
    tree->OnEdited = [](TObject*, TTreeNode*, UString& text) { text += u"!"; };
    EXPECT_TRUE(driver.EditNode(b, u"renamed"));
    EXPECT_EQ(Name(b), "renamed!");
    allow = false;
    EXPECT_FALSE(driver.EditNode(b, u"again"));
    EXPECT_EQ(Name(b), "renamed!");
    // The handler is set to agree again afterwards, so the refusal can only come from the
    // read-only setting.
    tree->SetReadOnly(true);
    allow = true;
    EXPECT_FALSE(driver.EditNode(b, u"again"));
}

TEST_F(TreeViewTest, DragAndDropBetweenTreesAndTheRefusedCycle) {
    auto* other = New<TTreeView>(form, form, "tvOther");
    other->SetAlign(alClient);
    TTreeNode* target = other->Items().Add(nullptr, u"target");
    tree->SetDragMode(dmAutomatic);  // a left press starts the drag
    form->Show();
    a->Expand(false);
    // Within one tree the handler moves; onto its own descendant is refused
    // before the handler is asked.
    int asked = 0;
    tree->OnDragOver = [&](TObject*, TObject* source, int, int, TDragState, bool& accept) {
        ++asked;
        accept = source == tree;
    };
    tree->OnDragDrop = [&](TObject*, TObject*, int x, int y) {
        tree->DraggedNode()->MoveTo(tree->GetNodeAt(x, y), naAddChild);
    };
    // Starts as the form, which is neither expected value, so finding null below proves that
    // OnEndDrag ran and reported no target.
    TObject* endTarget = form;
    tree->OnEndDrag = [&](TObject*, TObject* t, int, int) { endTarget = t; };
    EXPECT_FALSE(driver.DragNode(a, tree, a1));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(endTarget, nullptr);
    EXPECT_EQ(a1->Parent(), a);
    EXPECT_FALSE(driver.DragNode(a, tree, a));
    EXPECT_FALSE(a->MoveTo(a2, naAddChild));  // code cannot make the cycle either
    // A legal move within the tree.
    EXPECT_TRUE(driver.DragNode(b, tree, a2));
    // The tree is now a(a1 a2(b)), which the later copy starts from.
    EXPECT_EQ(b->Parent(), a2);
    EXPECT_EQ(endTarget, tree);

    // Between trees the target's handler copies the node; a refusal changes nothing.
    bool acceptOther = false;
    other->OnDragOver = [&](TObject*, TObject* source, int, int, TDragState, bool& accept) {
        accept = acceptOther && source == tree;
    };
    other->OnDragDrop = [&](TObject*, TObject* source, int x, int y) {
        TTreeNode* dragged = static_cast<TTreeView*>(source)->DraggedNode();
        // The child is created with empty text under the node at the drop point, then Assign fills
        // in the text and the children from the dragged node.
        other->Items().AddChild(other->GetNodeAt(x, y), u"")->Assign(*dragged);
    };
    EXPECT_FALSE(driver.DragNode(a1, other, target));
    EXPECT_EQ(target->Count(), 0);
    acceptOther = true;
    EXPECT_TRUE(driver.DragNode(a, other, target));
    ASSERT_EQ(target->Count(), 1);
    EXPECT_EQ(Name(target->Item(0)), "a");
    // Only direct children count: a1 and a2, with b one level further down.
    EXPECT_EQ(target->Item(0)->Count(), 2);
    EXPECT_EQ(tree->Items().Count(), 4);  // the source keeps its nodes
}

TEST_F(TreeViewTest, CustomDrawColoursAndDefaultDrawing) {
    form->Show();
    tree->SetSelected(b);
    tree->OnCustomDrawItem = [&](TObject*, TTreeNode* node, TCustomDrawState state, bool& defaultDraw) {
        if (node == a) {
            // Only the brush changes and defaultDraw is left as it came, so the default drawing
            // must pick the colour up.
            tree->Canvas().Brush().Color = clRed;  // drawn by the default drawing
        } else if (node == b) {
            EXPECT_TRUE(state & cdsSelected);
            tree->Canvas().Brush().Color = clLime;
            tree->Canvas().FillRect(tree->NodeRect(node));
            // Without this the default drawing would follow and could cover the lime fill.
            defaultDraw = false;
        }
    };
    auto image = driver.Grab(form);
    TRect ra = tree->NodeRect(a), rb = tree->NodeRect(b);
    // At x 140, still inside the 150-wide tree, the row stays white: the brush colours the area
    // behind the text, not the whole row.
    EXPECT_EQ(image.Pixel(140, ra.Top + 1), clWhite);  // right of the text
    int red = 0;  // behind the text, which starts right of the expand box
    // Samples six pixels, x 16 to 21, and needs just one to be red, since glyph strokes may cover
    // others.
    for (int x = 16; x < 22; ++x) red += image.Pixel(x, ra.Top + 8) == clRed;
    EXPECT_GT(red, 0);
    EXPECT_EQ(image.Pixel(2, ra.Top + 8), ColorToRGB(clBtnShadow));  // the box
    EXPECT_EQ(image.Pixel(100, rb.Top + 8), clLime);
    EXPECT_EQ(tree->GetNodeAt(5, rb.Top + 3), b);
    // Node a was never expanded here, so b is the last row and a point 40 pixels below it hits no
    // node.
    EXPECT_EQ(tree->GetNodeAt(5, rb.Bottom + 40), nullptr);
}

}  // namespace

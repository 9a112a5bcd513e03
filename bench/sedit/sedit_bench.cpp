// The edit control on a 5,000-line script: typing into its middle (reparse
// and repaint bookkeeping per keystroke), a full reparse, and a full repaint
// into an offscreen drawing; each beside copying the same lines.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "plat/ui/forms.h"
#include "sedit/sedit.h"
#include "sedit/seditkrscript.h"

namespace {

constexpr int kLines = 5000;

std::vector<std::u16string> ScriptLines() {
    std::vector<std::u16string> lines;
    // Each round adds seven lines, so 715 rounds give 5,005 and the resize drops five. The script
    // therefore ends inside round 714, after its comment and its function header.
    for (int i = 0; lines.size() < kLines; ++i) {
        const std::string n = std::to_string(i);
        // Widening char by char is correct here because std::to_string of an int gives plain ASCII
        // digits.
        const std::u16string k(n.begin(), n.end());
        lines.push_back(u"// step " + k + u" of the sample quest");
        lines.push_back(u"void Step" + k + u"(object oTarget)");
        lines.push_back(u"{");
        lines.push_back(u"    int nCount = 0x1F + " + k + u";  /* counted */");
        lines.push_back(u"    string sTag = \"quest_" + k + u"\";");
        lines.push_back(u"    if (GetIsObjectValid(oTarget)) SetLocalInt(oTarget, sTag, nCount);");
        lines.push_back(u"}");
    }
    lines.resize(kLines);
    return lines;
}

// The last line gets a line break too, so the joined text ends in one.
std::u16string Joined(const std::vector<std::u16string>& lines) {
    std::u16string text;
    for (const auto& line : lines) text += line + u"\r\n";
    return text;
}

// Measures one inserted character per iteration. The text is loaded with the clock stopped when
// typed is a multiple of 10,000, which with the fixed iteration count happens once per run, at the
// first key.
void BM_TypeIntoTheMiddle(benchmark::State& state) {
    TSEditSyntaxHighlighterKRScript krscript;
    TSEditModel model;
    model.SetViewSize(800, 600);
    model.SetCharacterSize(8, 16);
    model.SetSyntaxHighlighter(&krscript);
    const std::u16string text = Joined(ScriptLines());
    int typed = 0;
    for (auto _ : state) {
        if (typed % 10000 == 0) {
            state.PauseTiming();
            model.SetText(text);
            model.SetCaretXY({10, kLines / 2 + 3});
            state.ResumeTiming();
        }
        // Keys 0, 7, 14 and so on are spaces, so the typed text becomes words of six letters
        // instead of one endless word.
        model.EditInsertCharacter(typed % 7 == 0 ? u' ' : u'a');
        // Nothing paints in this benchmark, so the pending repaint is cleared by hand and each key
        // starts its bookkeeping afresh.
        model.ClearPendingRepaint();
        ++typed;
    }
    state.SetItemsProcessed(state.iterations());
}
// The edited row gets longer with each key, so the average cost depends on how many are typed. The
// baseline below fixes the same count to stay comparable.
BENCHMARK(BM_TypeIntoTheMiddle)->Iterations(10000);

// Copying the edited row, as it grows, once per keystroke, for comparison.
void BM_TypeIntoTheMiddleBaselineCopyRow(benchmark::State& state) {
    const std::vector<std::u16string> lines = ScriptLines();
    std::u16string row;
    int typed = 0;
    for (auto _ : state) {
        // Row 2503 is the fifth line of round 357, the sTag declaration. Inserting at index 10
        // puts the letters straight after the word "string".
        if (typed++ % 10000 == 0) row = lines[kLines / 2 + 3];
        row.insert(10, 1, u'a');
        std::u16string copy = row;
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TypeIntoTheMiddleBaselineCopyRow)->Iterations(10000);

void BM_FullReparse(benchmark::State& state) {
    TSEditSyntaxHighlighterKRScript krscript;
    TSEditLineList lines;
    for (const auto& line : ScriptLines()) lines.Add(line);
    // Declared after the line list and the highlighter, so the manager is destroyed before either
    // of them.
    std::unique_ptr<TSEditSyntaxManager> manager(krscript.CreateSyntaxManager());
    for (auto _ : state) {
        // Handing over the same lines again makes the manager start over. Asking for row 4999, the
        // last, then requires a result that depends on the whole script, even if parsing is done
        // on demand.
        manager->SetLines(&lines);
        benchmark::DoNotOptimize(manager->GetSequence(kLines - 1));
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_FullReparse);

void BM_FullReparseBaselineCopyLines(benchmark::State& state) {
    const std::vector<std::u16string> lines = ScriptLines();
    for (auto _ : state) {
        std::vector<std::u16string> copy = lines;
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_FullReparseBaselineCopyLines);

void BM_FullRepaint(benchmark::State& state) {
    using namespace plat::ui;
    TSEditSyntaxHighlighterKRScript krscript;
    // Application must already exist here; main creates it before it runs the benchmarks.
    auto* form = new TForm(Application);
    form->SetClientWidth(800);
    form->SetClientHeight(600);
    auto* edit = new TSEdit(form);
    edit->SetBounds(0, 0, 800, 600);
    edit->SetParent(form);
    edit->SetSyntaxHighlighter(&krscript);
    edit->SetText(Joined(ScriptLines()));
    // The view is moved to the middle, and the selection from row 2502 to row 2506 lies just below
    // row 2500, so the painted rows include selected text.
    edit->ScrollY(kLines / 2);
    edit->SetSelection(4, kLines / 2 + 2, 10, kLines / 2 + 6, true);
    TBitmap bitmap;
    for (auto _ : state) {
        // Both calls are repeated in each iteration so that PaintTo has the full view to draw, not
        // a display that is already up to date.
        edit->InvalidateAll();
        edit->MarkDisplayOutOfDate();
        edit->PaintTo(bitmap);
        benchmark::DoNotOptimize(bitmap.Pixel(100, 100));
    }
    state.SetItemsProcessed(state.iterations() * edit->VisibleRows());
    // Deleted before the function returns, while the highlighter that the edit control points to
    // is still alive.
    delete form;
}
BENCHMARK(BM_FullRepaint);

// Copying the rows a repaint shows, for comparison.
void BM_FullRepaintBaselineCopyVisibleLines(benchmark::State& state) {
    const std::vector<std::u16string> lines = ScriptLines();
    const int rows = 600 / 16;
    for (auto _ : state) {
        std::vector<std::u16string> copy(lines.begin() + kLines / 2, lines.begin() + kLines / 2 + rows);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_FullRepaintBaselineCopyVisibleLines);

}  // namespace

// The repaint draws text through the class-library layer, which needs its application.
int main(int argc, char** argv) {
    // The last argument, 0, keeps a platform already set in the environment. This has to come
    // before the application is constructed, because Qt picks its platform plugin then.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto* app = new plat::ui::TApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete app;
    return 0;
}

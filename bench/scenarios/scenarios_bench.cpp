// A designer's big module in the running editor, each beside what the host takes for the same
// work in the same run:
// - the editor started with the module on its command line, to the first drawn frame of the
//   module's entry area, beside an empty Qt main window started to its first paint (both as
//   programs of their own, offscreen, software GL, no sound device); the editor's start both as
//   a designer's usual one (the GL driver's shader cache filled) and as a first one;
// - saving the module (20 areas on the sample tileset, 2,000 objects placed from the sample
//   blueprints) as the main window's Save does once the area views have written their files:
//   the work folder rescanned, the area list and module information written and every file
//   packed, with the progress dialog; beside `tar -cf` of the same work folder;
// - opening that module (unpacked into a fresh work folder and its information read, with the
//   progress dialog) beside `tar -xf` of the same files;
// - the camera's frames on an X server of the benchmark's own beside the same view's frames
//   offscreen, and the memory the editor keeps over twenty switches between the module's areas.
// The module is made in the set-up through the module and object models.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "exobase/tlktable.h"
#include "hosttool.h"
#include "module/area.h"
#include "module/module.h"
#include "module/undomanager.h"
#include "objects/baseitems.h"
#include "objects/creaturetemplate.h"
#include "objects/doortemplate.h"
#include "objects/gitfile.h"
#include "objects/itemtemplate.h"
#include "objects/placeabletemplate.h"
#include "objects/ruletables.h"
#include "objects/soundtemplate.h"
#include "objects/storetemplate.h"
#include "objects/triggerinstance.h"
#include "objects/triggertemplate.h"
#include "objects/waypointtemplate.h"
#include "plat/rtl/streams.h"
#include "plat/sys/paths.h"
#include "plat/ui/forms.h"
#include "services/messagequeue.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"
#include "support/scratchfolder.h"
#include "veyra/render/veyrainterface.h"
#include "xscreen.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kAreas = 20;
constexpr int kObjectsPerArea = 100;
constexpr int16_t kAreaSide = 8;

std::string TextOf(const CExoString& text) { return text.Text() ? text.Text() : ""; }

std::string AreaName(int index) { return "kr_big_" + std::to_string(100 + index).substr(1); }

void EnsureApplication() {
    static plat::ui::TApplication* application = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        static int argc = 1;
        static char name[] = "scenarios_bench";
        static char* argv[] = {name, nullptr};
        return new plat::ui::TApplication(argc, argv);
    }();
    (void)application;
}

// The sample installation and user template copied into a scratch folder, the services the
// module and object models read, and the big module made there and saved as
// "modules/kr_big.mod" of the user copy; its work folder is also packed by tar.
class BigModule {
public:
    BigModule() {
        EnsureApplication();
        install = folder.MakeSubfolder("install");
        user = folder.HostPath() + "/user";
        for (const auto& entry : fs::directory_iterator(KR_SAMPLEGAME_DIR)) {
            if (entry.path().filename() == "bin") continue;
            fs::copy(entry.path(), fs::path(install) / entry.path().filename(), fs::copy_options::recursive);
        }
        fs::create_directories(fs::path(install) / "bin" / "linux");
        fs::copy(KR_SAMPLEUSER_DIR, user, fs::copy_options::recursive);
        services.AddFolderAlias("HD0INSTALL", install);
        services.AddFolderAlias("HD0LOCINSTALL", install);
        services.AddFolderAlias("OVERRIDEINSTALL", install + "/ovr");
        services.AddFolderAlias("HD0", user);
        services.AddFolderAlias("PATCH", user + "/patch");
        services.AddFolderAlias("MODULES", user + "/modules");
        services.ResMan().AddKeyTable("HD0INSTALL:data\\krv_base");
        queue_.AddStringList(&messages_);
        ToolsetGlobals.MessageQueue = &queue_;
        bridge_ = std::make_unique<CVeyraInterface>();
        talk_.OpenFile(CExoString("HD0LOCINSTALL:data\\dialog"));
        g_pTlkTable = &talk_;
        baseItems_.Load();
        g_pBaseItemArray = &baseItems_;
        rules_.LoadAll();
        g_pTwoDimArrays = &rules_;
        g_pUndoManager = &undo_;

        modFile = user + "/modules/kr_big.mod";
        Make();
    }
    ~BigModule() {
        g_pUndoManager = nullptr;
        g_pTwoDimArrays = nullptr;
        g_pBaseItemArray = nullptr;
        g_pTlkTable = nullptr;
        bridge_.reset();
        ToolsetGlobals.MessageQueue = nullptr;
    }

    krtest::ScratchFolder folder;
    krtest::BaseServices services{folder};
    std::string install, user;  // host paths
    std::string modFile;        // host path of the saved module
    std::string workFolder;     // host path of a work folder holding the module's files
    std::string tarFile;        // host path of tar's archive of that folder
    int64_t bytes = 0;          // the work folder's bytes

private:
    void Make() {
        TModule module;
        if (module.New() != kModuleOk) throw std::runtime_error("no new module");
        for (int a = 0; a < kAreas; ++a) {
            auto area = std::make_unique<TArea>(nullptr, kAreaSide, kAreaSide, nullptr);
            area->ResRef = CResRef(AreaName(a).c_str());
            if (!module.AddArea(area.get(), CResRef("tsample"))) throw std::runtime_error("area not added");
            Populate(module, a);
        }
        module.ModuleInfo->EntryArea = CResRef(AreaName(0).c_str());
        // Saved once, so that the area list and module information are written as Save writes them.
        if (module.SaveAs(CExoString(plat::sys::FromHost(modFile).c_str()), nullptr) != kModuleOk)
            throw std::runtime_error("module not saved");
        workFolder = folder.MakeSubfolder("bigwork");
        for (const auto& entry : fs::directory_iterator(plat::sys::ToHost(TextOf(module.WorkDirectory)))) {
            // The module's files only: the folders of the work folder (its backups, the record
            // of its module file) are never packed.
            if (!entry.is_regular_file()) continue;
            fs::copy(entry.path(), fs::path(workFolder) / entry.path().filename());
            bytes += static_cast<int64_t>(entry.file_size());
        }
        module.Close();
        tarFile = folder.HostPath() + "/bigwork.tar";
        if (!krbench::RunHostTool({"tar", "-cf", tarFile, "-C", workFolder, "."})) throw std::runtime_error("no tar");
    }

    // One area's hundred objects, placed on an even grid from the sample game's blueprints the
    // way the area view places them from a palette.
    void Populate(TModule& module, int index) {
        TKRCreatureTemplate wayfarer, merchant, skywyrm, boulder;
        TKRPlaceableTemplate chest;
        TKRDoorTemplate door;
        TKRWaypointTemplate note;
        TKRItemTemplate blade, amulet;
        TKRSoundTemplate wind;
        TKRTriggerTemplate trigger;
        TKRStoreTemplate store;
        const std::pair<TKRTemplate*, const char*> blueprints[] = {
            {&wayfarer, "kr_wayfarer"}, {&merchant, "kr_merchant"},   {&skywyrm, "kr_skywyrm"},
            {&boulder, "kr_boulder"},   {&chest, "kr_chest001"},      {&door, "kr_door_normal"},
            {&note, "kr_wp_note"},      {&blade, "kr_blade001"},      {&amulet, "kr_amulet001"},
            {&wind, "kr_snd_wind"},     {&trigger, "kr_trg_generic"}, {&store, "kr_store001"}};
        for (const auto& [blueprint, resref] : blueprints)
            if (!blueprint->Load(resref, -1)) throw std::runtime_error(std::string("blueprint did not load: ") + resref);
        TKRCreatureTemplate* creatures[] = {&wayfarer, &merchant, &skywyrm, &boulder};
        TKRItemTemplate* items[] = {&blade, &amulet};

        const std::string name = AreaName(index);
        TGITFile file(nullptr, nullptr);
        file.Load(CExoString(name.c_str()));
        const Quaternion facing{1.0f, 0.0f, 0.0f, 0.0f};
        for (int i = 0; i < kObjectsPerArea; ++i) {
            const Vector at{4.0f + static_cast<float>(i % 10) * 7.5f, 4.0f + static_cast<float>(i / 10) * 7.5f, 0.0f};
            // Per twenty: six creatures, five chests, a door, three waypoints, two items on the
            // ground, a sound, a trigger and a store.
            const int kind = i % 20;
            if (kind < 6) file.AddCreatureInstance(creatures[i % 4], at, facing);
            else if (kind < 11) file.AddPlaceableInstance(&chest, at, facing);
            else if (kind < 12) file.AddDoorInstance(&door, false, at, facing);
            else if (kind < 15) file.AddWaypointInstance(&note, at, facing);
            else if (kind < 17) file.AddItemInstance(items[i % 2], at, facing);
            else if (kind < 18) file.AddSoundInstance(&wind, at, facing);
            else if (kind < 19) file.AddStoreInstance(&store, at, facing);
            else if (TKRTriggerInstance* placed = file.AddTriggerInstance(&trigger, at, facing)) {
                for (int corner = 0; corner < 4; ++corner)
                    placed->Vertices.Add(new Vector{static_cast<float>(corner & 1) * 3.0f,
                                                    static_cast<float>(corner >> 1) * 3.0f, 0.0f});
            }
        }
        undo_.Clear();
        const std::string path = TextOf(module.WorkDirectory) + "\\" + name + ".are";
        if (!file.Save(CExoString(path.c_str()))) throw std::runtime_error("instances not saved");
    }

    plat::rtl::TStringList messages_;
    TMessageQueue queue_;
    std::unique_ptr<CVeyraInterface> bridge_;
    CTlkTable talk_;
    CKRBaseItemArray baseItems_;
    TTwoDimArrays rules_;
    TCommand<TArea> undo_{nullptr, 8};
};

BigModule& Shared() {
    static std::unique_ptr<BigModule> module = std::make_unique<BigModule>();
    return *module;
}

void RemoveHostFolder(const std::string& host) {
    std::error_code ignored;
    fs::remove_all(host, ignored);
}

// ---- (a) Start-up, each start a program of its own.

// A program of the benchmark's started with a report pipe (KR_PROBE_REPORT_FD) and its output
// appended to a log.
struct Spawned {
    pid_t pid = -1;
    int report = -1;  // the pipe's reading end
};

// Starts `program` with `arguments` in the headless environment (Qt offscreen, software GL, no
// sound device), or with `display` on that X server (Qt's X11 platform).
Spawned Spawn(const std::string& program, const std::vector<std::string>& arguments,
              const std::vector<std::string>& extraEnvironment, const std::string& log,
              const std::string& display = {}) {
    Spawned spawned;
    int report[2];
    if (pipe(report) != 0) return spawned;
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        if (name == "QT_QPA_PLATFORM" || name == "LIBGL_ALWAYS_SOFTWARE" || name == "ALSOFT_DRIVERS" ||
            name == "XDG_RUNTIME_DIR" || name == "XDG_CACHE_HOME" || name == "DISPLAY" || name == "WAYLAND_DISPLAY")
            continue;
        environment.push_back(entry);
    }
    for (const char* fixed : {"LIBGL_ALWAYS_SOFTWARE=1", "ALSOFT_DRIVERS=null"}) environment.emplace_back(fixed);
    if (display.empty()) {
        environment.emplace_back("QT_QPA_PLATFORM=offscreen");
    } else {
        environment.emplace_back("QT_QPA_PLATFORM=xcb");
        environment.push_back("DISPLAY=" + display);
    }
    environment.push_back("KR_PROBE_REPORT_FD=" + std::to_string(report[1]));
    for (const std::string& extra : extraEnvironment) environment.push_back(extra);

    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, report[0]);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(report[1]);
    if (failed != 0) {
        close(report[0]);
        return spawned;
    }
    spawned.pid = pid;
    spawned.report = report[0];
    return spawned;
}

// The first line the program reports, without its end; empty when none came within the time.
std::string ReadReport(const Spawned& spawned, int timeoutMs = 600000) {
    char line[96] = {};
    pollfd ready{spawned.report, POLLIN, 0};
    ssize_t got = -1;
    if (poll(&ready, 1, timeoutMs) == 1) got = read(spawned.report, line, sizeof line - 1);
    if (got <= 0 || line[got - 1] != '\n') return {};
    return std::string(line, static_cast<size_t>(got - 1));
}

// Runs `program` with `arguments` and the headless environment until it writes its line to the
// report pipe and ends; the seconds from the spawn to that line, or a negative value when it
// failed. The line, without its end, goes to `reported`.
double RunToReport(const std::string& program, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& extraEnvironment, const std::string& log, std::string& reported) {
    const auto start = std::chrono::steady_clock::now();
    const Spawned spawned = Spawn(program, arguments, extraEnvironment, log);
    if (spawned.pid < 0) return -1.0;
    const std::string line = ReadReport(spawned);
    const auto end = std::chrono::steady_clock::now();
    close(spawned.report);
    if (line.empty()) kill(spawned.pid, SIGKILL);
    int status = 0;
    waitpid(spawned.pid, &status, 0);
    if (line.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
    reported = line;
    return std::chrono::duration<double>(end - start).count();
}

// As RunToReport, for a run that reports its first area frame.
double TimeToReport(const std::string& program, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& extraEnvironment, const std::string& log) {
    std::string reported;
    const double seconds = RunToReport(program, arguments, extraEnvironment, log, reported);
    return reported == "frame" ? seconds : -1.0;
}

// The editor's start to the first frame of the entry area. The GL driver keeps the shader
// programs it compiled in its cache folder (XDG_CACHE_HOME), which each start here gets a folder
// of its own for: `warmCache` times a designer's usual start, after one untimed start filled
// the folder; without it every start is a first one, on an empty folder.
void StartToFirstAreaFrame(benchmark::State& state, bool warmCache) {
    BigModule& big = Shared();
    const std::string runtime = big.folder.MakeSubfolder("runtime");
    chmod(runtime.c_str(), 0700);
    const std::string cache = big.folder.HostPath() + (warmCache ? "/cache-warm" : "/cache-first");
    auto run = [&] {
        const std::vector<std::string> environment{"XDG_RUNTIME_DIR=" + runtime, "XDG_CACHE_HOME=" + cache,
                                                   "KR_PROBE_PROGRAM_FOLDER=" + big.install + "/bin/linux"};
        return TimeToReport(KR_TOOLSET_PROBE, {"-userdirectory", big.user, big.modFile}, environment,
                            big.folder.HostPath() + "/toolset_probe.log");
    };
    RemoveHostFolder(cache);
    if (warmCache && run() < 0) {
        state.SkipWithError("the editor did not draw its entry area (see toolset_probe.log)");
        return;
    }
    for (auto _ : state) {
        if (!warmCache) RemoveHostFolder(cache);
        const double seconds = run();
        if (seconds < 0) {
            state.SkipWithError("the editor did not draw its entry area (see toolset_probe.log)");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_StartWithModuleToFirstAreaFrame(benchmark::State& state) { StartToFirstAreaFrame(state, true); }
void BM_FirstStartWithModuleToFirstAreaFrame(benchmark::State& state) { StartToFirstAreaFrame(state, false); }

void BM_EmptyQtMainWindowToFirstPaint(benchmark::State& state) {
    BigModule& big = Shared();
    for (auto _ : state) {
        const double seconds = TimeToReport(KR_EMPTY_WINDOW_PROBE, {}, {}, big.folder.HostPath() + "/qt_probe.log");
        if (seconds < 0) {
            state.SkipWithError("the empty window did not paint");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

BENCHMARK(BM_StartWithModuleToFirstAreaFrame)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstStartWithModuleToFirstAreaFrame)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyQtMainWindowToFirstPaint)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// ---- The Build's palette stage with the entry area open: every custom palette reloaded from the
// module and written into its work folder, in the running editor (a program of its own), beside
// writing the same nine files with the GFF writer alone in the same process (the floor). Each
// iteration is one stage; the counter "floor_ratio" is the stage's time over the floor's.

void BM_BuildPaletteStage(benchmark::State& state) {
    BigModule& big = Shared();
    const std::string runtime = big.folder.MakeSubfolder("runtime-palettes");
    chmod(runtime.c_str(), 0700);
    constexpr int kRounds = 5;
    const std::vector<std::string> environment{"XDG_RUNTIME_DIR=" + runtime,
                                               "XDG_CACHE_HOME=" + big.folder.HostPath() + "/cache-warm",
                                               "KR_PROBE_PROGRAM_FOLDER=" + big.install + "/bin/linux",
                                               "KR_PROBE_PALETTE_ROUNDS=" + std::to_string(kRounds)};
    double stageSeconds = 0.0, floorSeconds = 0.0;
    for (auto _ : state) {
        std::string line;
        if (RunToReport(KR_TOOLSET_PROBE, {"-userdirectory", big.user, big.modFile}, environment,
                        big.folder.HostPath() + "/palette_probe.log", line) < 0 ||
            line.rfind("palettes ", 0) != 0) {
            state.SkipWithError(("the palette stage did not run: \"" + line + "\" (see palette_probe.log)").c_str());
            break;
        }
        long long stage = 0, floor = 0;
        if (std::sscanf(line.c_str(), "palettes %lld %lld", &stage, &floor) != 2 || floor <= 0) {
            state.SkipWithError(("the probe reported " + line).c_str());
            break;
        }
        const double perStage = static_cast<double>(stage) * 1e-9 / kRounds;
        stageSeconds += perStage;
        floorSeconds += static_cast<double>(floor) * 1e-9 / kRounds;
        state.SetIterationTime(perStage);
    }
    if (floorSeconds > 0.0) {
        state.counters["floor_ms"] = floorSeconds * 1e3 / static_cast<double>(state.iterations());
        state.counters["floor_ratio"] = stageSeconds / floorSeconds;
    }
}

BENCHMARK(BM_BuildPaletteStage)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The whole Build of the big module (every pass but the spell check) with the entry area open.
void BM_BuildBigModule(benchmark::State& state) {
    BigModule& big = Shared();
    const std::string runtime = big.folder.MakeSubfolder("runtime-build");
    chmod(runtime.c_str(), 0700);
    const std::vector<std::string> environment{"XDG_RUNTIME_DIR=" + runtime,
                                               "XDG_CACHE_HOME=" + big.folder.HostPath() + "/cache-warm",
                                               "KR_PROBE_PROGRAM_FOLDER=" + big.install + "/bin/linux",
                                               "KR_PROBE_BUILD=1"};
    for (auto _ : state) {
        std::string line;
        long long took = 0;
        if (RunToReport(KR_TOOLSET_PROBE, {"-userdirectory", big.user, big.modFile}, environment,
                        big.folder.HostPath() + "/build_probe.log", line) < 0 ||
            std::sscanf(line.c_str(), "build %lld", &took) != 1) {
            state.SkipWithError(("the Build did not run: \"" + line + "\" (see build_probe.log)").c_str());
            break;
        }
        state.SetIterationTime(static_cast<double>(took) * 1e-9);
    }
}

BENCHMARK(BM_BuildBigModule)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// ---- The camera on the entry area as a designer feels it: a stream of camera steps (pointer
// moves with a button held, wheel notches) into the editor's window on an X server of its own
// (Xvfb, 1600 x 1000, with a window manager), and the frames the screen shows meanwhile, beside
// the same view drawing frames offscreen, one camera step each. Counters: "screen_frame_ms" the
// time between new frames on the screen while the steps come, "offscreen_frame_ms" the frame
// offscreen, "ratio" the first over the second, "steps_per_frame" how many steps each new frame
// took in (steps that came while a frame was drawn go into the next one), "step_ms" the time from
// one step on a still view to its frame on the screen.

enum CameraGesture { kOrbit, kPan, kZoom };

constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1000;

// The offscreen frame of the entry area at the view size the window gives it, one orbit step each.
double OffscreenCameraFrameMs(BigModule& big, int& width, int& height) {
    const std::string runtime = big.folder.MakeSubfolder("runtime-frames");
    chmod(runtime.c_str(), 0700);
    constexpr int kFrames = 60;
    const std::vector<std::string> environment{
        "XDG_RUNTIME_DIR=" + runtime, "XDG_CACHE_HOME=" + big.folder.HostPath() + "/cache-warm",
        "KR_PROBE_PROGRAM_FOLDER=" + big.install + "/bin/linux", "KR_PROBE_CAMERA_FRAMES=" + std::to_string(kFrames),
        "KR_PROBE_VIEW_SIZE=" + std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight)};
    std::string line;
    long long took = 0;
    if (RunToReport(KR_TOOLSET_PROBE, {"-userdirectory", big.user, big.modFile}, environment,
                    big.folder.HostPath() + "/frames_probe.log", line) < 0 ||
        std::sscanf(line.c_str(), "frames %lld %d %d", &took, &width, &height) != 3)
        return -1.0;
    return static_cast<double>(took) * 1e-6 / kFrames;
}

// One step of the gesture: `index` counts the steps of the stream.
void CameraStep(krbench::XScreen& screen, CameraGesture gesture, int index, int& x, int y) {
    if (gesture == kZoom) {
        // Twenty notches in, twenty out: the distance stays within its limits.
        const unsigned button = (index / 20) % 2 == 0 ? 4 : 5;
        screen.Button(button, true);
        screen.Button(button, false);
    } else {
        // Forty steps of two pixels right, forty back: the pointer stays over the view.
        x += (index / 40) % 2 == 0 ? 2 : -2;
        screen.MoveTo(x, y);
    }
    screen.Flush();
}

void CameraOnScreen(benchmark::State& state, CameraGesture gesture) {
    BigModule& big = Shared();
    int offWidth = 0, offHeight = 0;
    const double offscreenMs = OffscreenCameraFrameMs(big, offWidth, offHeight);
    if (offscreenMs <= 0.0) {
        state.SkipWithError("the offscreen frames were not drawn (see frames_probe.log)");
        return;
    }
    const std::string log = big.folder.HostPath() + "/camera_screen.log";
    krbench::XScreen screen(kScreenWidth, kScreenHeight, log);
    if (!screen.Ready()) {
        state.SkipWithError(("no X server: " + screen.Why()).c_str());
        return;
    }
    const std::string runtime = big.folder.MakeSubfolder("runtime-camera");
    chmod(runtime.c_str(), 0700);
    const std::vector<std::string> environment{
        "XDG_RUNTIME_DIR=" + runtime, "XDG_CACHE_HOME=" + big.folder.HostPath() + "/cache-warm",
        "KR_PROBE_PROGRAM_FOLDER=" + big.install + "/bin/linux", "KR_PROBE_STAY=1",
        "KR_PROBE_VIEW_SIZE=" + std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight)};
    const Spawned editor = Spawn(KR_TOOLSET_PROBE, {"-userdirectory", big.user, big.modFile}, environment, log,
                                 screen.Name());
    const std::string line = ReadReport(editor, 120000);
    int left = 0, top = 0, width = 0, height = 0;
    // The pipe closed, the editor shuts down as it always does (its work folder goes with it).
    auto stop = [&] {
        if (editor.report >= 0) close(editor.report);
        if (editor.pid <= 0) return;
        for (int waited = 0; waited < 600; ++waited) {
            if (waitpid(editor.pid, nullptr, WNOHANG) == editor.pid) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(editor.pid, SIGKILL);
        waitpid(editor.pid, nullptr, 0);
    };
    if (std::sscanf(line.c_str(), "view %d %d %d %d", &left, &top, &width, &height) != 4 || width < 64 ||
        height < 64) {
        stop();
        state.SkipWithError(("the editor did not show its view: \"" + line + "\" (see camera_screen.log)").c_str());
        return;
    }
    using Clock = std::chrono::steady_clock;
    const auto sleepMs = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    // Until the view has shown the same pixels for `quiet`; the time of the last change.
    const auto settle = [&](Clock::duration quiet) {
        uint64_t shown = screen.ViewDigest(left, top, width, height);
        Clock::time_point changed = Clock::now();
        while (Clock::now() - changed < quiet) {
            const uint64_t now = screen.ViewDigest(left, top, width, height);
            if (now != shown) {
                shown = now;
                changed = Clock::now();
            }
            sleepMs(1);
        }
        return changed;
    };
    int x = left + width / 2;
    const int y = top + height / 2;
    screen.MoveTo(x, y);
    screen.Flush();
    settle(std::chrono::milliseconds(1500));
    // A click of the middle button (the camera's, which changes nothing by itself) makes the
    // window the active one, as a designer's first click does.
    screen.Button(2, true);
    screen.Button(2, false);
    screen.Flush();
    // Past the double-click time, so that the gesture's press is a press of its own.
    sleepMs(800);
    settle(std::chrono::milliseconds(300));
    // The gesture's buttons held: the middle one orbits, Ctrl with the left one pans.
    if (gesture == kOrbit) screen.Button(2, true);
    if (gesture == kPan) {
        screen.Key("Control_L", true);
        screen.Button(1, true);
    }
    screen.Flush();
    settle(std::chrono::milliseconds(300));

    constexpr auto kStepEvery = std::chrono::milliseconds(8);  // a mouse's usual report rate
    constexpr auto kStream = std::chrono::milliseconds(2000);
    double screenMs = 0.0, stepMs = 0.0, stepsPerFrame = 0.0;
    int step = 0;
    for (auto _ : state) {
        // A single step on a still view, to its frame.
        settle(std::chrono::milliseconds(400));
        uint64_t shown = screen.ViewDigest(left, top, width, height);
        const auto single = Clock::now();
        CameraStep(screen, gesture, step++, x, y);
        while (screen.ViewDigest(left, top, width, height) == shown && Clock::now() - single < std::chrono::seconds(5))
            ;
        stepMs += std::chrono::duration<double, std::milli>(Clock::now() - single).count();
        settle(std::chrono::milliseconds(400));
        // The stream.
        shown = screen.ViewDigest(left, top, width, height);
        int frames = 0, steps = 0;
        const auto begin = Clock::now();
        auto next = begin;
        while (Clock::now() - begin < kStream) {
            if (Clock::now() >= next) {
                CameraStep(screen, gesture, step++, x, y);
                ++steps;
                next += kStepEvery;
            }
            const uint64_t now = screen.ViewDigest(left, top, width, height);
            if (now != shown) {
                shown = now;
                ++frames;
            }
        }
        const double streamMs = std::chrono::duration<double, std::milli>(kStream).count();
        const double perFrame = frames > 0 ? streamMs / frames : streamMs;
        screenMs += perFrame;
        stepsPerFrame += static_cast<double>(steps) / std::max(frames, 1);
        state.SetIterationTime(perFrame * 1e-3);
    }
    if (gesture == kOrbit) screen.Button(2, false);
    if (gesture == kPan) {
        screen.Button(1, false);
        screen.Key("Control_L", false);
    }
    screen.Flush();
    stop();
    const double runs = static_cast<double>(state.iterations());
    state.counters["screen_frame_ms"] = screenMs / runs;
    state.counters["offscreen_frame_ms"] = offscreenMs;
    state.counters["ratio"] = screenMs / runs / offscreenMs;
    state.counters["steps_per_frame"] = stepsPerFrame / runs;
    state.counters["step_ms"] = stepMs / runs;
    state.counters["view_width"] = width;
    state.counters["view_height"] = height;
    state.counters["offscreen_width"] = offWidth;
}

void BM_CameraOrbitOnScreen(benchmark::State& state) { CameraOnScreen(state, kOrbit); }
void BM_CameraPanOnScreen(benchmark::State& state) { CameraOnScreen(state, kPan); }
void BM_CameraZoomOnScreen(benchmark::State& state) { CameraOnScreen(state, kZoom); }

BENCHMARK(BM_CameraOrbitOnScreen)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CameraPanOnScreen)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CameraZoomOnScreen)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// ---- Memory over area switches: the editor (offscreen, a program of its own) switches between
// the big module's areas twenty times, each drawn; counters the resident memory and the heap in
// use after the second switch and their growth from there to the last (kilobytes).

void BM_AreaSwitchesResident(benchmark::State& state) {
    BigModule& big = Shared();
    const std::string runtime = big.folder.MakeSubfolder("runtime-switches");
    chmod(runtime.c_str(), 0700);
    const std::string log = big.folder.HostPath() + "/switches_probe.log";
    const std::vector<std::string> environment{"XDG_RUNTIME_DIR=" + runtime,
                                               "XDG_CACHE_HOME=" + big.folder.HostPath() + "/cache-warm",
                                               "KR_PROBE_PROGRAM_FOLDER=" + big.install + "/bin/linux",
                                               "KR_PROBE_AREA_SWITCHES=20"};
    long rss2 = 0, rssLast = 0, heap2 = 0, heapLast = 0;
    for (auto _ : state) {
        std::string line;
        const double seconds =
            RunToReport(KR_TOOLSET_PROBE, {"-userdirectory", big.user, big.modFile}, environment, log, line);
        if (seconds < 0 || std::sscanf(line.c_str(), "switches %ld %ld %ld %ld", &rss2, &rssLast, &heap2, &heapLast) != 4) {
            state.SkipWithError(("the switches did not run: \"" + line + "\" (see switches_probe.log)").c_str());
            break;
        }
        state.SetIterationTime(seconds);
    }
    // Each switch's line, for a look at where the growth came.
    std::ifstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("switch ", 0) == 0) std::printf("%s\n", line.c_str());
    state.counters["rss_after_second_kb"] = static_cast<double>(rss2);
    state.counters["rss_growth_kb"] = static_cast<double>(rssLast - rss2);
    state.counters["heap_growth_kb"] = static_cast<double>(heapLast - heap2);
}

BENCHMARK(BM_AreaSwitchesResident)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- (b) Saving the module beside tar -cf of its work folder.

void BM_SaveBigModule(benchmark::State& state) {
    BigModule& big = Shared();
    // Opened as the main window opens it; the save replaces a file of its own.
    plat::rtl::TFileStream stream(plat::sys::FromHost(big.modFile), plat::rtl::fmOpenRead);
    TModule module;
    if (module.Open(CExoString(plat::sys::FromHost(big.modFile).c_str()), &stream) != kModuleOk) {
        state.SkipWithError("the module did not open");
        return;
    }
    const CExoString target(plat::sys::FromHost(big.user + "/modules/kr_big_saved.mod").c_str());
    for (auto _ : state) {
        if (module.SaveAs(target, nullptr) != kModuleOk) state.SkipWithError("save failed");
    }
    module.Close();
    state.SetBytesProcessed(state.iterations() * big.bytes);
}

void BM_TarCreateOfTheWorkFolder(benchmark::State& state) {
    BigModule& big = Shared();
    const std::string archive = big.folder.HostPath() + "/created.tar";
    for (auto _ : state) {
        if (!krbench::RunHostTool({"tar", "-cf", archive, "-C", big.workFolder, "."})) state.SkipWithError("tar failed");
    }
    state.SetBytesProcessed(state.iterations() * big.bytes);
}

BENCHMARK(BM_SaveBigModule)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TarCreateOfTheWorkFolder)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- (c) Opening the module beside tar -xf of the same files.

void BM_OpenBigModule(benchmark::State& state) {
    BigModule& big = Shared();
    const std::string path = plat::sys::FromHost(big.modFile);
    for (auto _ : state) {
        TModule module;
        plat::rtl::TFileStream stream(path, plat::rtl::fmOpenRead);
        if (module.Open(CExoString(path.c_str()), &stream) != kModuleOk) state.SkipWithError("open failed");
        state.PauseTiming();
        module.Close();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * big.bytes);
}

void BM_TarExtractOfTheSameFiles(benchmark::State& state) {
    BigModule& big = Shared();
    const std::string target = big.folder.HostPath() + "/extracted";
    for (auto _ : state) {
        fs::create_directory(target);
        if (!krbench::RunHostTool({"tar", "-xf", big.tarFile, "-C", target})) state.SkipWithError("tar failed");
        state.PauseTiming();
        RemoveHostFolder(target);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * big.bytes);
}

BENCHMARK(BM_OpenBigModule)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TarExtractOfTheSameFiles)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

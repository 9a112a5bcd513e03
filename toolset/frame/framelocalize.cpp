// The main window's localisation table: one row of StrRefs per Tag; -1 keeps the design text.
#include "frame/frame.h"
#include "frame/frame_internal.h"
#include "plat/ui/bars.h"
#include "plat/ui/menus.h"
#include "services/windowtitle.h"

using namespace plat::ui;

namespace {

constexpr LocalizationEntry Row(int32_t caption, int32_t shortHint = -1, int32_t longHint = -1) {
    return {caption, shortHint, longHint};
}
// A caption that is also both hints.
constexpr LocalizationEntry Self(int32_t strRef) { return {strRef, strRef, strRef}; }
constexpr LocalizationEntry kNone = {-1, -1, -1};

}  // namespace

const LocalizationEntry kFrameLocalization[kFrameLocalizationRows] = {
    Row(0, 0, 0), Row(7791), kNone, Row(67294), Row(67295), Row(67296), Row(67297), Row(7901),
    Row(67300, 8267, 8267), Row(67302, 67303, 67303), Row(67307, 67062, 67062), Row(5185, 5185),
    Row(10434, 10434), Row(67308, 67308), Row(7809), Row(67310), Row(0), Row(7838), Row(7114), Row(7837),
    // 20
    Row(7961), Row(0), Row(7958), Row(7844), Row(62475), Row(61625), Row(61624), Row(61626), Row(7780),
    Row(53160, 67302, 67302),
    // 30
    Row(7765), Row(61942), Row(61943), Row(61949), Row(61944), Row(63411), Row(61945), Row(61946), Row(61947),
    Row(61948),
    // 40; Save To Savegame (41) keeps its design caption, as the talk table has none for it
    Row(0), kNone, Row(67605), Row(0), Row(67294), Row(67295), Row(67296), Row(67297), Row(7901), Row(67315),
    // 50
    Row(67316), Row(67322), Row(61637), Row(67318), Row(67319), Row(10475), Row(67323), Self(67324), Row(53180),
    Self(67326),
    // 60
    Self(67327), kNone, Row(67340, 7884, 7884), Row(67344, 7885, 7885), Row(67345, 7886, 7886), Row(67298),
    Row(67299), Row(67336), Row(67338), Row(67332),
    // 70
    Row(67333), Row(67309), Row(0), Row(67346), Row(67313), Row(67348), Self(61623), Self(67349), Row(7359),
    Row(7264),
    // 80
    Row(7299), Row(0), Row(67351), Row(67296), Row(67352), Row(67353), Row(67297), Row(67365), Row(67366),
    Self(67367),
    // 90
    Self(67369), Self(67370), Row(67371), Row(67372), Row(67373), Row(67374), Row(67377, 67377), Self(67384),
    Self(67386), Self(67354),
    // 100
    Self(67355), Self(67356), Self(67357), Self(67358), Self(67360), Self(67359), Self(67361), Self(67362),
    Self(67363), Row(2420),
    // 110
    Row(110665),
};

namespace {

// A hint whose long half is empty gets the short half, else the plain caption, as its long half:
// the status bar shows a text of the command pointed at, never the hint of the one before it.
UString WithLongHint(const UString& hint, const UString& caption) {
    const size_t bar = hint.find(u'|');
    const UString shortHint = bar == UString::npos ? hint : hint.substr(0, bar);
    const UString longHint = bar == UString::npos ? hint : hint.substr(bar + 1);
    if (!longHint.empty()) return hint;
    return shortHint + u"|" + (shortHint.empty() ? WindowTitle(caption) : shortHint);
}

void GiveMenuItemsLongHints(TMenuItem* item) {
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem* child = item->Items(i);
        if (child->IsLine()) continue;
        if (!child->Action()) child->SetHint(WithLongHint(child->Hint(), child->Caption()));
        GiveMenuItemsLongHints(child);
    }
}

}  // namespace

void GiveCommandsLongHints(TfrmFrame& frame) {
    for (int i = 0; i < frame.alFrame->ActionCount(); ++i)
        if (auto* action = dynamic_cast<TAction*>(frame.alFrame->Actions(i)))
            action->SetHint(WithLongHint(action->Hint(), action->Caption()));
    GiveMenuItemsLongHints(frame.mmFrame->Items());
    for (int i = 0; i < frame.ComponentCount(); ++i)
        if (auto* button = dynamic_cast<TToolButton*>(frame.Components(i)); button && !button->Action())
            button->SetHint(WithLongHint(button->Hint(), button->Caption()));
}

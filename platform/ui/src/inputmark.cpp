// The input mark watch over Qt's own display connection: a native event filter takes the mark
// out of the event stream before Qt sees it. The events before it were read before it, but Qt
// hands them to the controls from a window-system queue of its own, which the event loop serves
// beside its posted events and timers: the answer waits a few turns of the loop, each ended by a
// timer due a millisecond later (while it is not yet due the loop serves what else waits; a
// posted event would come before the queued input), and so comes after every one of them has
// reached its control, and after what their handlers posted.
//
// A mark comes two ways. A press and release of kMarkButton, which no control uses, is held
// back with the pointer input before it where a window manager's click-to-focus grab holds that
// back until the manager replays it. A client message goes straight to us, and serves where the
// pointer is over no window of ours (a title bar, another program's window).
#include "plat/ui/inputmark.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

namespace plat::ui {

namespace {

constexpr uint32_t kMarkButton = 9;
constexpr int kTrips = 3;
constexpr uint16_t kCorePointer = 2;  // the server's own master pointer device, always number 2
constexpr uint16_t kDeviceButtonPress = 4, kDeviceButtonRelease = 5;  // the input extension's event types

void AfterLoopTurns(int trips, std::function<void()> then) {
    if (trips == 0) {
        then();
        return;
    }
    QTimer::singleShot(1, qApp, [trips, then = std::move(then)]() mutable { AfterLoopTurns(trips - 1, std::move(then)); });
}

uint32_t ReadU32(const void* event, size_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, static_cast<const uint8_t*>(event) + offset, sizeof value);
    return value;
}
uint16_t ReadU16(const void* event, size_t offset) {
    uint16_t value = 0;
    std::memcpy(&value, static_cast<const uint8_t*>(event) + offset, sizeof value);
    return value;
}

}  // namespace

struct InputMarkWatch::Filter : QAbstractNativeEventFilter {
    std::function<void(long)> handled;
    xcb_atom_t markType = XCB_ATOM_NONE;
    uint8_t inputExtension = 0;  // the input extension's major opcode, 0 without it

    void Answer(long mark) {
        AfterLoopTurns(kTrips, [this, mark] { handled(mark); });
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (markType == XCB_ATOM_NONE || eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE: {
            const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (client->type != markType) return false;
            Answer(static_cast<long>(client->data.data32[0]));
            return true;
        }
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: {
            const auto* button = reinterpret_cast<const xcb_button_press_event_t*>(event);
            if (button->detail != kMarkButton) return false;
            if ((event->response_type & 0x7f) == XCB_BUTTON_RELEASE) Answer(static_cast<long>(button->time));
            return true;
        }
        case XCB_GE_GENERIC: {
            const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
            if (inputExtension == 0 || generic->extension != inputExtension) return false;
            const uint16_t type = ReadU16(event, 8);
            if ((type != kDeviceButtonPress && type != kDeviceButtonRelease) || ReadU32(event, 16) != kMarkButton)
                return false;
            // The extension reports the button twice: for the core pointer, whose events the
            // controls get (held back with them by a window manager's grab), and for the device
            // under it, whose events are not held back. Only the core pointer's counts.
            if (type == kDeviceButtonRelease && ReadU16(event, 10) == kCorePointer)
                Answer(static_cast<long>(ReadU32(event, 12)));
            return true;
        }
        default:
            return false;
        }
    }
};

InputMarkWatch::InputMarkWatch(std::function<void(long)> handled) : filter_(std::make_unique<Filter>()) {
    filter_->handled = std::move(handled);
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    static const char kName[] = "_KR_INPUT_MARK";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(kName)), kName), nullptr);
    if (!atom) return;
    filter_->markType = atom->atom;
    std::free(atom);
    static const char kInput[] = "XInputExtension";
    if (xcb_query_extension_reply_t* input = xcb_query_extension_reply(
            connection, xcb_query_extension(connection, static_cast<uint16_t>(std::strlen(kInput)), kInput), nullptr)) {
        if (input->present) filter_->inputExtension = input->major_opcode;
        std::free(input);
    }
    QCoreApplication::instance()->installNativeEventFilter(filter_.get());
}

InputMarkWatch::~InputMarkWatch() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(filter_.get());
}

}  // namespace plat::ui

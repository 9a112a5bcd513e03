// The descriptor watch over Qt's socket notifier, which every Qt event loop serves.
#include "plat/ui/readwatch.h"

#include <QSocketNotifier>

namespace plat::ui {

struct ReadWatch::Notifier {
    explicit Notifier(int descriptor) : notifier(descriptor, QSocketNotifier::Read) {}
    QSocketNotifier notifier;
};

ReadWatch::ReadWatch(int descriptor, std::function<void()> onReadable)
    : notifier_(std::make_unique<Notifier>(descriptor)) {
    QObject::connect(&notifier_->notifier, &QSocketNotifier::activated, &notifier_->notifier,
                     [onReadable = std::move(onReadable)] { onReadable(); });
}

ReadWatch::~ReadWatch() = default;

void ReadWatch::Stop() { notifier_->notifier.setEnabled(false); }

}  // namespace plat::ui

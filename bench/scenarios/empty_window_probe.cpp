// The floor under the editor's start: an empty Qt main window started in a program of its own.
// Its first paint writes one line ("frame") to the descriptor named by KR_PROBE_REPORT_FD, and
// the program ends.
#include <unistd.h>

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <cstdlib>

namespace {

class EmptyWindow : public QMainWindow {
protected:
    void paintEvent(QPaintEvent* event) override {
        QMainWindow::paintEvent(event);
        if (reported_) return;
        reported_ = true;
        if (const char* fd = std::getenv("KR_PROBE_REPORT_FD")) {
            if (write(std::atoi(fd), "frame\n", 6) < 0) std::_Exit(3);
        }
        QTimer::singleShot(0, qApp, &QApplication::quit);
    }

private:
    bool reported_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    EmptyWindow window;
    window.resize(1024, 768);
    window.show();
    return application.exec();
}

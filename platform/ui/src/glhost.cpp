#include "plat/ui/glhost.h"

#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include "ui_internal.h"

namespace plat::ui {

namespace {

class GLHostWidget : public QWidget {
public:
    TGLHost* host = nullptr;  // not owned; cleared when the host goes
    bool native = false;
protected:
    void paintEvent(QPaintEvent*) override {
        if (!host) return;
        if (native) {
            FromQt(host->View(), [&] { host->Render(); }, false);
            return;
        }
        const gl::Image& frame = host->LastFrame();
        QPainter painter(this);
        if (frame.Empty()) {
            painter.fillRect(rect(), Qt::black);
            return;
        }
        QImage image(frame.rgba.data(), frame.width, frame.height, frame.width * 4, QImage::Format_RGBA8888);
        painter.drawImage(0, 0, image);
    }
    // With a native window the surface paints itself; Qt must not paint over it.
    QPaintEngine* paintEngine() const override { return native ? nullptr : QWidget::paintEngine(); }
};

bool UnderX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

}  // namespace

void PaintGLHostFrames(QWidget* root, QImage& picture) {
    if (root == nullptr || picture.isNull()) return;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    std::vector<QPointer<GLHostWidget>> views;
    for (QWidget* widget : widgets) {
        auto* view = dynamic_cast<GLHostWidget*>(widget);
        if (view != nullptr && view->host != nullptr && (view == root || view->isVisibleTo(root))) views.emplace_back(view);
    }
    for (GLHostWidget* view : views)
        if (view->native || view->host->LastFrame().Empty()) view->host->CaptureFrame();
    QPainter painter(&picture);
    for (GLHostWidget* view : views) {
        if (view == nullptr || view->host == nullptr) continue;  // went while a frame was drawn
        const gl::Image& frame = view->host->LastFrame();
        if (frame.Empty()) continue;
        const QPoint at = view->mapTo(root, QPoint(0, 0));
        // Only the part of the host that nothing covers, as the display shows it.
        QRegion shown = view->visibleRegion();
        if (shown.isEmpty()) shown = view->rect();
        painter.setClipRegion(shown.translated(at));
        // Opaque, as a native window shows it whatever alpha the panel cleared to.
        const QImage image = QImage(frame.rgba.data(), frame.width, frame.height, frame.width * 4,
                                    QImage::Format_RGBA8888)
                                 .convertToFormat(QImage::Format_RGB32);
        painter.drawImage(at, image);
    }
}

TGLHost::TGLHost(TComponent* owner) : TCustomControl(owner) {
    // A 3-D panel shows a picture and draws no focus: it is a Tab stop only where its window
    // makes it one (a view that the keys steer).
    tabStop_ = false;
    auto* w = new GLHostWidget();
    w->host = this;
    w->setFocusPolicy(Qt::StrongFocus);
    // The view follows the pointer with no button held: what lies under it (its tool tip, the
    // paint preview) and which control takes the keys.
    w->setMouseTracking(true);
    if (UnderX11()) {
        w->native = true;
        w->setAttribute(Qt::WA_NativeWindow);
        w->setAttribute(Qt::WA_PaintOnScreen);
        w->setAttribute(Qt::WA_NoSystemBackground);
    }
    AttachView(this, w);
}

TGLHost::~TGLHost() {
    if (auto* w = static_cast<GLHostWidget*>(WidgetOf(this))) w->host = nullptr;
    if (context_) gl::DeleteContext(context_);
    if (surface_) gl::ReleaseSurface(*this);
}

unsigned long TGLHost::NativeWindow() const {
    auto* w = static_cast<GLHostWidget*>(WidgetOf(this));
    if (!w || !w->native || !Showing()) return 0;
    return static_cast<unsigned long>(w->winId());
}

gl::Size TGLHost::ClientSize() const { return {std::max(ClientWidth(), 1), std::max(ClientHeight(), 1)}; }

void TGLHost::Present(const gl::Image& frame) {
    lastFrame_ = frame;
    ++presents_;
    // A window surface shows its frames itself; a repaint would only draw it again.
    if (gl::IsWindowSurface(surface_)) return;
    pbufferPresented_ = true;
    if (QWidget* w = WidgetOf(this)) w->update();
}

bool TGLHost::CaptureFrame() {
    const unsigned before = presents_;
    capturing_ = true;
    struct Reset { bool& flag; ~Reset() { flag = false; } } reset{capturing_};
    Render();
    return presents_ != before;
}

gl::Surface* TGLHost::Surface() {
    // A host shown after its pbuffer was made moves to a window surface.
    if (surface_ && NativeWindow() != 0 && pbufferPresented_) {
        gl::ReleaseSurface(*this);
        surface_ = nullptr;
        lastFrame_ = {};
        pbufferPresented_ = false;
    }
    if (!surface_) surface_ = gl::GetSurface(*this);
    return surface_;
}

gl::Context* TGLHost::Context() {
    if (!context_ && Surface()) context_ = MakeContext(surface_);
    return context_;
}

void TGLHost::AdoptContext(gl::Context* context) {
    if (context_ && context_ != context) gl::DeleteContext(context_);
    context_ = context;
}

bool TGLHost::MakeCurrent() {
    gl::Surface* surface = Surface();
    gl::Context* context = Context();
    return surface && context && gl::MakeCurrent(surface, context);
}

bool TGLHost::Render() {
    if (rendering_ || !MakeCurrent()) return false;
    rendering_ = true;
    struct Reset { bool& flag; ~Reset() { flag = false; } } reset{rendering_};
    Paint();
    return gl::SwapBuffers(surface_);
}

void TGLHost::Paint() { rtl::Fire(OnPaint, this); }

}  // namespace plat::ui

/*
 * Selects the test programs before the engine starts, and on destruction drops the context, then
 * its surface, then the engine; a failed Init leaves the context null.
 */
#include "support/headlessview.h"

namespace krtest {

HeadlessView::HeadlessView() {
    GLRender::SetProgramBackend(&rendertest::Programs());
    engine_ = VeyAcquireEngine();
    if (engine_->Init(&target_, &target_, 64, 64, 32, 60, false)) context_ = engine_->GetContext();
}

HeadlessView::~HeadlessView() {
    if (context_ != nullptr) {
        plat::gl::DeleteContext(context_);
        plat::gl::ReleaseSurface(target_);
    }
    VeyReleaseEngine();
}

}  // namespace krtest

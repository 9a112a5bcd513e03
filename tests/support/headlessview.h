// The engine initialised on a 64 x 64 offscreen view (headless GL, the test programs) for as
// long as the object lives; for tests and benchmarks whose scenes draw or upload.
#pragma once

#include "support/rendertestsupport.h"

namespace krtest {

class HeadlessView {
public:
    HeadlessView();
    ~HeadlessView();
    HeadlessView(const HeadlessView&) = delete;
    HeadlessView& operator=(const HeadlessView&) = delete;
    bool Ready() const { return context_ != nullptr; }

private:
    rendertest::FakeTarget target_{{64, 64}};
    CVeyra* engine_ = nullptr;
    plat::gl::Context* context_ = nullptr;
};

}  // namespace krtest

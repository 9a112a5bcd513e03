// The random draws of the item wizard: one source of numbers from 0 to 32767, so that tests
// can script the draws and one seed of the program's sequence always gives one item.
#pragma once

#include "plat/sys/random.h"

class TItemRandomSource {
public:
    virtual ~TItemRandomSource() = default;
    // A number from 0 to 32767.
    virtual int Draw() = 0;
};

// The program's one sequence (plat::sys::CrtRand), seeded by whoever seeds the program.
class TProgramRandomSource final : public TItemRandomSource {
public:
    int Draw() override { return plat::sys::CrtRand(); }
};

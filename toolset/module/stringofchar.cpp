/*
 * Builds the repeated text; a negative count gives an empty one, not a huge size_t.
 */
#include "module/stringofchar.h"

std::string StringOfChar(char character, int count) {
    return count > 0 ? std::string(static_cast<size_t>(count), character) : std::string();
}

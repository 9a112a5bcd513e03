/*
 * Holds a separate last error code for each thread, starting as kErrorSuccess.
 */
#include "plat/sys/error.h"

namespace plat::sys {

namespace {
thread_local uint32_t tLastError = kErrorSuccess;
}

uint32_t LastError() { return tLastError; }
void SetLastError(uint32_t code) { tLastError = code; }

}  // namespace plat::sys

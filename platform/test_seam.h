// A test seam: the platform layer's internals (the handle records, the terminal's UTF-8
// decoding, the one write loop and the write system call beneath it, set_system_write) for the
// fuzz targets and tests that drive them directly. Nothing of the program includes this; inside
// platform/ the parts include internal.h.
#pragma once

#include "platform/internal.h"

// A test seam: the request handler's two steps (handler.h) for the fuzz target, which plans every
// request but computes only the small ones, and for the tests that look at a calculation's plan
// and budget before they ask the server, and for the room of the bodies that the server holds.
// Nothing of the program includes this; inside server/ the parts include handler.h.
#pragma once

#include "server/bodies.h"
#include "server/handler.h"

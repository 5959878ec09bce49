#pragma once

// The window moved to app/window/; this name stays for code written against it.
#include "app/window/Main.h"

#pragma once

#include <QIcon>

// The window's icon, drawn at start: a small ring dial.
QIcon ScopeBenchIcon();

#pragma once

#include <QKeySequence>

class QAction;
class QMenu;

// A command's item at the end of Menu: its caption (UTF-8), the object name the tests find it by,
// and its shortcut.
QAction* AddAction(QMenu* Menu, const char* Name, const char* Caption, const QKeySequence& Shortcut = {});

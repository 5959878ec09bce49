/*
 * Appends a command item with a UTF-8 caption, an object name and an optional shortcut to the
 * menu, and returns it.
 */
#include "app/window/MenuAction.h"

#include <QAction>
#include <QMenu>

QAction* AddAction(QMenu* Menu, const char* Name, const char* Caption, const QKeySequence& Shortcut)
{
    QAction* Action = Menu->addAction(QString::fromUtf8(Caption));
    Action->setObjectName(QString::fromUtf8(Name));
    Action->setShortcut(Shortcut);
    return Action;
}

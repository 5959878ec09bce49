#pragma once

#include <QLineEdit>
#include <QString>
#include <QWidget>

// A field of the window's forms: named, so that tests find it, with its hint as the tool tip.
inline QLineEdit* NamedEdit(QWidget* Parent, const char* Name, const char* Hint)
{
    auto* Result = new QLineEdit(Parent);
    Result->setObjectName(QString::fromUtf8(Name));
    Result->setToolTip(QString::fromUtf8(Hint));
    return Result;
}

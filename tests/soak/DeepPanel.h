#pragma once

#include <QString>
#include <QTextStream>

// The deep overlap of the soak: a design of Count indicators of every kind at random places on an
// 800 x 480 picture (about a hundred deep for 1,000), written with its picture into Folder as
// deep.scope, each bound to "deep/v<N>" at "/v"; and a retained value on every one of those topics
// at the broker on 127.0.0.1:Port, so that a panel starting gets them all at once. 0, or 1 with
// the reason printed.
int RunDeepSetup(const QString& Folder, int Count, int Port, QTextStream& Out);

#pragma once

#include <QByteArray>
#include <QString>

// What the servers the tests start for themselves share.
namespace localserver {

// A port on 127.0.0.1 that nothing listens on just now; 0 when none could be had.
int FreePort();
// Whether something on 127.0.0.1 accepts connections at Port (within 200 ms).
bool Accepts(int Port);
// Name holds Text and nothing else.
bool WriteFile(const QString& Name, const QByteArray& Text);

}  // namespace localserver

#pragma once

#include <QString>

// The broker's and the client library's answers as the user reads them. Internal to the link.

// A refusal of the login itself: a wrong user or password, not authorised, banned. Retrying
// soon cannot help.
bool IsLoginRefusal(int ConnackCode);

// Why the broker refused the connection (an MQTT 3.1.1 return code or an MQTT 5 reason code).
QString ConnackText(int ConnackCode);

// Why an attempt or a session failed: a client library error code and the errno behind it.
QString LinkErrorText(int MosquittoError, int Errno);

// Why a TLS connection failed, from the client library's log of it: a certificate that could not be
// verified, or a broker that did not answer in TLS at all (a plain-text port).
QString TlsErrorText(const QString& LibraryLog);

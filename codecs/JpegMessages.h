#pragma once

#include <QString>

// libjpeg's messages in Russian words of our own: its table is English. Parms are the message's
// eight integer parameters (msg_parm.i); the numbers stay as they are, bytes and markers in hex.
// A code no file can cause is named by its number.
QString JpegMessageText(int Code, const int* Parms);

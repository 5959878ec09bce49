#pragma once

#include <QString>

// A page that connects, asks for the live view and then never reads a byte: the server must not
// hold a growing queue for it. A plain socket, so nothing reads on its behalf.
class TSilentPage {
public:
    TSilentPage() = default;
    ~TSilentPage();
    TSilentPage(const TSilentPage&) = delete;
    TSilentPage& operator=(const TSilentPage&) = delete;

    bool Open(int Port, QString& Error);
    // Whether the server has closed the connection by now; reads what waits to find out.
    bool DroppedByServer();

private:
    int FSocket = -1;
};

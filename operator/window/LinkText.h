#pragma once

#include "live/LinkStatus.h"

#include <QString>

// The link as the status line shows it: the broker as host:port (HostPort) and, while the link is
// down, the seconds to the next attempt at NowMs (LiveNowMs()).
QString LinkText(const TLinkStatus& Status, const QString& HostPort, qint64 NowMs);

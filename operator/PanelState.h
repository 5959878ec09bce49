#pragma once

#include "operator/web/FrameSource.h"

class TPanel;
class TPanelDriver;

// A live panel as the browser view serves it: the composed picture, and each indicator's id,
// value, quality (null for one with no source) and zone (null off the scale or with no control).
class TPanelFrameSource : public TFrameSource {
public:
    TPanelFrameSource(const TPanel& Panel, const TPanelDriver& Driver) : FPanel(Panel), FDriver(Driver) {}
    QImage Frame() const override;
    QByteArray StateJson() const override;

private:
    const TPanel& FPanel;
    const TPanelDriver& FDriver;
};

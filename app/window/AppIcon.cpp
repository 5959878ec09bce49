/*
 * Draws the program icon at five sizes (16 to 64 pixels): each pixmap gets a gauge face, a green
 * and a yellow arc, a red needle and a dark hub, and all go into one QIcon. Every length is a
 * fraction of the size, and the outline and needle pens never go below one pixel.
 */
#include "app/window/AppIcon.h"

#include <QPainter>
#include <QPixmap>
#include <algorithm>

QIcon ScopeBenchIcon()
{
    QIcon Icon;
    for (const int Size : {16, 24, 32, 48, 64}) {
        QPixmap Pixmap(Size, Size);
        // A new QPixmap's contents are undefined, so it is cleared to make the corners outside the
        // circle transparent.
        Pixmap.fill(Qt::transparent);
        QPainter Painter(&Pixmap);
        Painter.setRenderHint(QPainter::Antialiasing);
        const qreal S = Size;
        const QRectF Face(S * 0.06, S * 0.06, S * 0.88, S * 0.88);
        Painter.setPen(QPen(QColor(40, 40, 48), std::max(1.0, S / 24)));
        Painter.setBrush(QColor(160, 180, 200));
        Painter.drawEllipse(Face);
        // The value arc: green from 3 o'clock up and round, a warning stretch in yellow.
        const QRectF Arc = Face.adjusted(S * 0.12, S * 0.12, -S * 0.12, -S * 0.12);
        Painter.setBrush(Qt::NoBrush);
        Painter.setPen(QPen(QColor(0, 128, 0), S * 0.12, Qt::SolidLine, Qt::FlatCap));
        // Qt angles count sixteenths of a degree, counterclockwise from 3 o'clock: green covers 0
        // to 150 degrees and yellow 150 to 190.
        Painter.drawArc(Arc, 0, 150 * 16);
        Painter.setPen(QPen(QColor(255, 255, 0), S * 0.12, Qt::SolidLine, Qt::FlatCap));
        Painter.drawArc(Arc, 150 * 16, 40 * 16);
        // The needle.
        const QPointF Centre = Face.center();
        Painter.setPen(QPen(QColor(200, 0, 0), std::max(1.0, S / 16), Qt::SolidLine, Qt::RoundCap));
        // The needle points up and to the left; at size 32 its tip sits at about (-9.6, -5.8) from
        // the centre.
        Painter.drawLine(Centre, Centre + QPointF(-S * 0.30, -S * 0.18));
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(QColor(40, 40, 48));
        Painter.drawEllipse(Centre, S * 0.06, S * 0.06);
        // The painter is ended before the pixmap is added to the icon.
        Painter.end();
        Icon.addPixmap(Pixmap);
    }
    return Icon;
}

/*
 * Builds the window's status bar from four labels. The result label takes the stretch on the left.
 * The link, picture and zoom labels sit on the right as permanent widgets, in that order. The link
 * label stays hidden until ShowLink gets a non-empty text, and each Show method only sets its own
 * label.
 */
#include "app/window/StatusBar.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

TStatusBar::TStatusBar(QWidget* Parent)
    : QStatusBar(Parent),
      FResult(new QLabel(this)),
      FPicture(new QLabel(this)),
      FZoom(new QLabel(this)),
      FLink(new QLabel(this))
{
    setObjectName(QStringLiteral("StatusBar1"));
    FResult->setObjectName(QStringLiteral("StatusResult"));
    FPicture->setObjectName(QStringLiteral("StatusPicture"));
    addWidget(FResult, 1);
    FLink->setObjectName(QStringLiteral("StatusLink"));
    FLink->setContentsMargins(0, 0, 12, 0);
    FLink->hide();
    addPermanentWidget(FLink);
    addPermanentWidget(FPicture);
    FZoom->setObjectName(QStringLiteral("StatusZoom"));
    // Apart from the picture's text, and wide enough that changing the zoom moves nothing.
    FZoom->setContentsMargins(12, 0, 0, 0);
    FZoom->setMinimumWidth(12 + FZoom->fontMetrics().horizontalAdvance(QStringLiteral("Масштаб 100,0 %")));
    addPermanentWidget(FZoom);
}

void TStatusBar::ShowResult(const QString& Text)
{
    FResult->setText(Text);
}

void TStatusBar::ShowLink(const QString& Text)
{
    FLink->setText(Text);
    FLink->setVisible(!Text.isEmpty());
}

void TStatusBar::ShowPicture(const QString& FileName, int Width, int Height)
{
    // An empty FileName also leaves the tooltip below empty, since it shows the full path in the
    // platform's separators.
    const QString Name = FileName.isEmpty() ? QStringLiteral("без файла") : QFileInfo(FileName).fileName();
    FPicture->setText(QStringLiteral("Картинка: %1, %2 × %3").arg(Name).arg(Width).arg(Height));
    FPicture->setToolTip(QDir::toNativeSeparators(FileName));
}

void TStatusBar::ShowZoom(double Zoom)
{
    // A tenth where the zoom has one (12,5 %, 66,7 %); a decimal comma, as Russian writes it.
    const double Percent = Zoom * 100;
    // Whole numbers are shown for 100 % and above, and for values within 0.05 of a whole number.
    // For example, 0.125 → 12.5 → "12,5"; 0.5 → 50 → "50"; 1.125 → 112.5 → lround → "113".
    const bool Whole = Percent >= 100 || std::abs(Percent - std::round(Percent)) < 0.05;
    QString Number = Whole ? QString::number(std::lround(Percent)) : QString::number(Percent, 'f', 1);
    Number.replace(u'.', u',');
    FZoom->setText(QStringLiteral("Масштаб %1 %").arg(Number));
}

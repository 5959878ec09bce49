/*
 * A status bar with two labels: a stretching one on the left for command results and a permanent
 * one on the right naming the picture and its size, each set through its own method.
 */
#include "app/StatusBar.h"

#include <QDir>
#include <QFileInfo>

TStatusBar::TStatusBar(QWidget* Parent) : QStatusBar(Parent), FResult(new QLabel(this)), FPicture(new QLabel(this))
{
    setObjectName(QStringLiteral("StatusBar1"));
    FResult->setObjectName(QStringLiteral("StatusResult"));
    FPicture->setObjectName(QStringLiteral("StatusPicture"));
    // Stretch 1 gives the result label the free width; a permanent widget stays at the right edge
    // and is not hidden by temporary messages.
    addWidget(FResult, 1);
    addPermanentWidget(FPicture);
}

void TStatusBar::ShowResult(const QString& Text)
{
    FResult->setText(Text);
}

void TStatusBar::ShowPicture(const QString& FileName, int Width, int Height)
{
    // An empty file name shows «без файла»; the tooltip then is empty too.
    const QString Name = FileName.isEmpty() ? QStringLiteral("без файла") : QFileInfo(FileName).fileName();
    FPicture->setText(QStringLiteral("Картинка: %1, %2 × %3").arg(Name).arg(Width).arg(Height));
    FPicture->setToolTip(QDir::toNativeSeparators(FileName));
}

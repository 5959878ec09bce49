#pragma once

#include "design/DesignFile.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace checktest {

// A line on -100..100 with both sides controlled: alarm at ±80, warning from ±50.
inline TIndicatorDesign LineDesign(TValueControl Mode, bool Compact = true, int Filter = 0)
{
    TIndicatorDesign D;
    D.Kind = skLine;
    D.Left = 10;
    D.Top = 12;
    D.Name = QStringLiteral("Давление");
    D.Units = QStringLiteral("кПа");
    D.Compact = Compact;
    D.Range.Min = -100;
    D.Range.Max = 100;
    D.Range.EndNeg = -80;
    D.Range.BegNeg = -50;
    D.Range.EndPos = 80;
    D.Range.BegPos = 50;
    D.Mode = Mode;
    D.Filter = Filter;
    return D;
}

// A folder with a 320 × 200 JPEG picture and the designs written beside it.
class CheckFiles : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Picture;

    void SetUp() override;
    // The design saved as NAME.scope next to the picture; its path.
    QString WriteDesign(const QString& Name, const std::optional<TIndicatorDesign>& Indicator,
                        const QString& PicturePath = QString());
    QString Path(const QString& Name) const { return Dir.filePath(Name); }
};

}  // namespace checktest

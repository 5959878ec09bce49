/*
 * SetUp puts a 320 × 200 JPEG in a temporary folder. WriteDesign saves a design that names that
 * picture, or another path if one is given, and holds the indicator if one is passed.
 */
#include "CheckTestSupport.h"

#include "support/TestPictures.h"

namespace checktest {

void CheckFiles::SetUp()
{
    ASSERT_TRUE(Dir.isValid());
    Picture = Dir.filePath(QStringLiteral("panel.jpg"));
    ASSERT_TRUE(WriteBytes(Picture, EncodeJpeg(SmoothPicture(320, 200), 90, false)));
}

QString CheckFiles::WriteDesign(const QString& Name, const std::optional<TIndicatorDesign>& Indicator,
                                const QString& PicturePath)
{
    TScopeDesign D;
    D.Picture = PicturePath.isEmpty() ? Picture : PicturePath;
    if (Indicator)
        D.Indicators.push_back(*Indicator);
    const QString File = Dir.filePath(Name + QStringLiteral(".scope"));
    TDesignError Error;
    // A failed save is recorded as a test failure, but the path is still returned.
    EXPECT_TRUE(SaveDesign(D, File, Error)) << Error.Message.toStdString();
    return File;
}

}  // namespace checktest

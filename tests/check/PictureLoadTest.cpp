// The check program loads a design's picture as the workbench's picture service does: the same
// names are taken as the same kind of file, and the same files refused.
#include "codecs/PictureLoad.h"
#include "graphics/TImage.h"
#include "imaging/ImgLoadSave01.h"
#include "support/ScriptedPrompt.h"
#include "support/TestPictures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(PictureLoad, TheCheckAndTheServiceTakeTheSameFiles)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("d.jpg")));
    const QByteArray Jpeg = EncodeJpeg(NoisePicture(12, 8, 3), 90, false);
    const QByteArray Bmp = MakeBmp(TBmpLayout::Bits24, 12, 8);
    const QByteArray OneBit = MakeBmp(TBmpLayout::Bits1, 12, 8);
    const QByteArray OddMasks = MakeBmp(TBmpLayout::Bits16OddMasks, 12, 8);
    struct Case {
        const char* Name;
        const QByteArray* Bytes;
        bool Loads;
    };
    const Case
        Cases[] =
            {
                {"a.jpg", &Jpeg, true},      {"b.JpEg", &Jpeg, true},    {"c.BMP", &Bmp, true},
                {".jpg", &Jpeg, true},       {"e.bmp.jpg", &Jpeg, true}, {"f.jpg.txt", &Jpeg, false},
                {"g.jpg:x", &Jpeg, false},                             // a drive colon ends the extension
                {"h.jpg\\x", &Jpeg, false},                            // so does either separator
                {"d.jpg/i", &Jpeg, false},                             // a folder's extension is not the file's
                {"j", &Jpeg, false},         {"k.bmp", &Jpeg, false},  // the name decides the codec, which refuses the contents
                {"l.bmp", &OneBit, false},                             // pixel formats a picture is not made from
                {"m.bmp", &OddMasks, false},
            };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        const QString Path = Dir.filePath(QString::fromUtf8(C.Name));
        ASSERT_TRUE(WriteBytes(Path, *C.Bytes));

        TImage ForCheck(10, 10);
        QString Error;
        const bool CheckLoaded = LoadPicture(Path, ForCheck, Error);
        EXPECT_EQ(CheckLoaded, C.Loads) << Error.toStdString();
        EXPECT_EQ(CheckLoaded, Error.isEmpty()) << Error.toStdString();

        TScriptedPrompt Prompt;
        TLoadSaveImage Service(Prompt);
        TImage ForService(10, 10);
        bool ServiceLoaded = false;
        try {
            ServiceLoaded = Service.LoadImage(Path, &ForService);
        } catch (const EPictureFileError&) {}
        EXPECT_EQ(ServiceLoaded, C.Loads);
        if (C.Loads) {
            EXPECT_EQ(ForCheck.Picture().Image(), ForService.Picture().Image());
        }
    }
}

}  // namespace

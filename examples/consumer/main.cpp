// Draws with the installed libraries and checks the result; exits non-zero on any fault.
#include <graphics/Fonts.h>
#include <graphics/TBitmap.h>
#include <graphics/TCanvas.h>
#include <graphics/TImage.h>

#include <scopes/RingScope03.h>
#include <scopes/ScopeUTL.h>
#include <imaging/ImgLoadSave01.h>
#include <imaging/Prompt.h>
#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Counted by Check; main exits non-zero when any check failed.
int Failures = 0;

void Check(bool Ok, const char* What)
{
    std::printf("%s: %s\n", Ok ? "ok" : "FAILED", What);
    Failures += Ok ? 0 : 1;
}

// Answers every question with No and counts the messages, so nothing ever waits for a user.
class SilentPrompt : public TPrompt {
public:
    int Messages = 0;
    void ErrorBox(const QString&) override { ++Messages; }
    bool YesNoBox(const QString&) override
    {
        ++Messages;
        return false;
    }
    void MessageBox(const QString&) override { ++Messages; }
    bool SaveFileDialog(const QString&, QString&, int&) override { return false; }
    bool OpenFileDialog(const QString&, const QString&, QString&) override { return false; }
};

}  // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets the checks run without a display, unless the environment already
    // chose a platform.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication App(argc, argv);
    RegisterApplicationFonts();

    TImage Image(200, 150);
    Image.Picture().SetSize(200, 150);
    int Changes = 0;
    // Installed after SetSize, so only the rectangle drawn below should raise the count.
    Image.OnPictureChange = [&](const TRect&) { ++Changes; };
    TCanvas& Canvas = Image.Canvas();
    Canvas.Brush().SetColor(0x0000FF);
    Canvas.Rectangle(10, 10, 20, 20);
    // Expects the outline at the box's top-left corner, the brush fill inside and (20,20) still
    // white, so the right and bottom edges lie outside the box.
    Check(Image.Picture().Pixel(10, 10) == clBlack && Image.Picture().Pixel(15, 15) == 0x0000FF
              && Image.Picture().Pixel(20, 20) == clWhite,
          "rectangle drawn inside its box");
    Check(Changes == 1, "picture change reported");
    Check(Canvas.TextHeight(QStringLiteral("0")) > 0, "font metrics");

    // A copy to compare against once the ring indicator has been created and destroyed.
    const QImage Before = Image.Picture().Image().copy();
    {
        TRingScope Ring(&Image, 45, 25);
        Check(Image.Picture().Image() != Before, "ring indicator painted into the picture");
    }
    // Leaving the block destroys the ring indicator, which must put every pixel back exactly.
    Check(Image.Picture().Image() == Before, "ring indicator restored the picture");
    Check(RGBColor(1, 2, 3) == 0x030201u, "colour packing");

    {
        QTemporaryDir Dir;
        SilentPrompt Prompt;
        TLoadSaveImage Files(Prompt);
        const QString Path = Dir.filePath(QStringLiteral("picture.bmp"));
        Check(Files.SaveBMP(Path, &Image), "picture saved as BMP");
        TImage Loaded;
        // Loading into an empty image must give it the saved size and pixels.
        Check(Files.LoadBMP(Path, &Loaded), "picture loaded from BMP");
        Check(Loaded.Picture().Width() == 200 && Loaded.Picture().Pixel(15, 15) == 0x0000FF,
              "loaded picture equals the saved one");
    }

    return Failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}

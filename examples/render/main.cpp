// Reads a design and its picture, shows the designed indicator at a value and writes the picture:
//   render DESIGN.scope VALUE OUTPUT.jpg|OUTPUT.bmp
// Exits 0 when the picture is written, 1 on a design, picture or value that cannot be used, 2 on
// wrong arguments. Messages are the libraries' own, on the error stream.
#include <graphics/Fonts.h>
#include <graphics/TImage.h>
#include <imaging/ImgLoadSave01.h>
#include <imaging/Prompt.h>
#include <scopes/DesignScope.h>
#include <scopes/ScopeDesign.h>

#include <QApplication>
#include <QString>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void Say(const QString& Text)
{
    std::fprintf(stderr, "%s\n", Text.toLocal8Bit().constData());
}

// No one to ask: messages go to the error stream, and the output named is written over.
class StreamPrompt : public TPrompt {
public:
    void ErrorBox(const QString& Text) override { Say(Text); }
    bool YesNoBox(const QString&) override { return true; }
    void MessageBox(const QString& Text) override { Say(Text); }
    bool SaveFileDialog(const QString&, QString&, int&) override { return false; }
    bool OpenFileDialog(const QString&, const QString&, QString&) override { return false; }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DESIGN.scope VALUE OUTPUT.jpg|OUTPUT.bmp\n", argv[0]);
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication App(argc, argv);
    RegisterApplicationFonts();

    long double Value = 0;
    const char* ValueText = argv[2];
    const char* ValueEnd = ValueText + std::strlen(ValueText);
    const auto [End, Code] = std::from_chars(ValueText, ValueEnd, Value);
    if (Code != std::errc() || End != ValueEnd || !std::isfinite(Value)) {
        Say(QStringLiteral("Значение «%1» — не число.").arg(QString::fromLocal8Bit(ValueText)));
        return 1;
    }

    TDesignError Error;
    const std::optional<TScopeDesign> Design = LoadDesign(QString::fromLocal8Bit(argv[1]), Error);
    if (!Design) {
        Say(Error.Message);
        return 1;
    }

    StreamPrompt Prompt;
    TLoadSaveImage Files(Prompt);
    TImage Image;
    try {
        if (!Files.LoadImage(Design->Picture, &Image)) {
            if (Design->Picture.isEmpty())
                Say(QStringLiteral("В проекте не указана картинка."));
            return 1;
        }
    } catch (const EPictureFileError& Fault) {
        Say(Fault.Message());
        return 1;
    }
    // An indicator works on the control's size; here the control is as large as its picture.
    Image.SetWidth(Image.Picture().Width());
    Image.SetHeight(Image.Picture().Height());

    std::unique_ptr<TCustomScope> Scope;
    if (const std::optional<TIndicatorDesign> Indicator = LastIndicator(*Design)) {
        Scope = CreateScope(*Indicator, &Image);
        // Once for each place of the low-pass filter, so the value shown is the value given.
        for (int I = 0; I < std::max(1, Scope->GetFilterLength()); ++I)
            Scope->SetValue(Value);
    } else {
        Say(QStringLiteral("В проекте нет индикатора: картинка записана как есть."));
    }

    try {
        if (!Files.SaveImage(QString::fromLocal8Bit(argv[3]), &Image))
            return 1;
    } catch (const EPictureFileError& Fault) {
        Say(Fault.Message());
        return 1;
    }
    return 0;
}

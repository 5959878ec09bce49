// The window's text on the screen: letters of a word stand evenly, without gaps inside words.
#include "WorkbenchFixture.h"

#include <QFontMetrics>
#include <algorithm>

namespace {

// Widths of the blank column runs between the first and the last column that holds ink (a
// dark pixel) inside Area, left to right.
std::vector<int> BlankRuns(const QImage& Shot, const QRect& Area)
{
    std::vector<bool> Ink;
    for (int X = Area.left(); X <= Area.right(); ++X) {
        bool Dark = false;
        for (int Y = Area.top(); Y <= Area.bottom() && !Dark; ++Y)
            Dark = qGray(Shot.pixel(X, Y)) < 100;
        Ink.push_back(Dark);
    }
    const auto First = std::find(Ink.begin(), Ink.end(), true);
    const auto Last = std::find(Ink.rbegin(), Ink.rend(), true).base();
    std::vector<int> Runs;
    int Run = 0;
    for (auto It = First; It < Last; ++It) {
        if (*It) {
            if (Run > 0)
                Runs.push_back(Run);
            Run = 0;
        } else {
            ++Run;
        }
    }
    return Runs;
}

TEST_F(WorkbenchTest, LabelAndButtonTextHasNoGapsInsideWords)
{
    OpenWindow();
    // Labels and buttons, among them those whose words fell apart ("кар тинка", "Загрузи ть").
    // At 11 px a few letter pairs stand two pixels apart by design ("Им", "ди", "Ко"), as wide as
    // half a blank: the texts that hold them are left out.
    const QList<QWidget*> Controls = {
        Form->Label9,    Form->Label10, Form->Label2,         Form->Label6,     Form->Label5,
        Form->Label3,    Form->Label4,  Form->bttLoadPicture, Form->bttSaveImg, Form->bttTransporent,
        Form->bttCreate, Form->bttFree, Form->bttStyle,       Form->bttSet,
    };
    for (QWidget* Control : Controls) {
        const QString Text = Control->property("text").toString();
        SCOPED_TRACE(Text.toStdString());
        const QImage Shot = Control->grab().toImage();
        // Buttons keep their frame out of the measured area.
        const QRect Area = qobject_cast<QPushButton*>(Control) ? Shot.rect().adjusted(3, 3, -3, -3) : Shot.rect();
        std::vector<int> Runs = BlankRuns(Shot, Area);
        const auto Spaces = std::count(Text.begin(), Text.end(), QLatin1Char(' '));
        ASSERT_GT(qsizetype(Runs.size()), Spaces) << "no text drawn";
        // The widest runs are the blanks between words; the rest lie between letters of a word.
        std::sort(Runs.rbegin(), Runs.rend());
        const int SpaceWidth = Spaces > 0 ? Runs[Spaces - 1] : QFontMetrics(Control->font()).horizontalAdvance(u' ');
        const int WidestInWord = Runs[Spaces];
        EXPECT_LT(2 * WidestInWord, SpaceWidth)
            << "a gap of " << WidestInWord << " px inside a word, " << SpaceWidth << " px between words";
    }
}

}  // namespace

/*
 * Tests the operator's panel window end to end: fitting and zoom, the status line in and out of
 * full screen, values arriving over a live test broker, refused subscriptions and logins, opening
 * designs from a dialog or by drag and drop, panning, alarms from a replayed recording, and an
 * unusable history store. The fixture writes two designs with their pictures into a temporary
 * directory, and each test adjusts Options before Open builds, shows and lays out a window on
 * them. The scripted prompt answers the window's dialogs and records the messages they show. Press
 * triggers the action bound to a key, as a real key press would.
 */
#include "design/DesignFile.h"
#include "graphics/TImage.h"
#include "live/LiveWait.h"
#include "panel/Panel.h"
#include "render/RenderPicture.h"
#include "scopes/CustomScope01.h"
#include "support/MosquittoBroker.h"
#include "support/ScriptedPrompt.h"
#include "support/TestPictures.h"
#include "support/TestPublisher.h"
#include "pictureview/ImageView.h"
#include "pictureview/ZoomMath.h"
#include "operator/OperatorRun.h"
#include "alarmlist/AlarmListModel.h"
#include "alarmlist/AlarmPane.h"
#include "operator/window/PanelWindow.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCoreApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTcpServer>
#include <QStatusBar>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTableView>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Asks the system for a free local port; the server closes when it is destroyed on return, so
// connecting to that port finds nobody listening.
quint16 ClosedPort()
{
    QTcpServer Server;
    EXPECT_TRUE(Server.listen(QHostAddress::LocalHost, 0));
    return Server.serverPort();
}

// With no Source the indicator has nothing feeding it; such an indicator is not counted among
// values that are not good.
TIndicatorDesign Indicator(const char* Id, int Left, std::optional<TSourceDesign> Source)
{
    TIndicatorDesign D;
    D.Id = QString::fromLatin1(Id);
    D.Kind = skLine;
    D.Left = Left;
    D.Top = 20;
    D.Name = QStringLiteral("Давление");
    D.Range = {-100, 100, -50, -80, 50, 80};
    D.Mode = vcThreshold;
    D.Source = std::move(Source);
    return D;
}

TSourceDesign Topic(const char* Name)
{
    // Only the topic is set; the other two fields of the source are left empty and zero.
    return TSourceDesign{QString::fromLatin1(Name), QString(), 0};
}

// The key's command as the window binds it: the same action a key press reaches.
void Press(QWidget& Window, const QKeySequence& Key)
{
    for (QAction* A : Window.actions())
        if (A->shortcuts().contains(Key)) {
            A->trigger();
            return;
        }
    ADD_FAILURE() << "no command for " << Key.toString().toStdString();
}

// The picture the view is showing right now, compared against the run's composed picture or a
// snapshot taken earlier.
QImage Shown(const TPanelWindow& W)
{
    return W.View().Image()->Picture().Image();
}

// Two designs on pictures of their own: panel.scope (700 x 200; p1 and p2 with sources, s1 with
// none) and other.scope (300 x 100, one indicator with no source).
class PanelWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(WriteBytes(Path("panel.jpg"), EncodeJpeg(SmoothPicture(700, 200), 90, false)));
        ASSERT_TRUE(WriteBytes(Path("other.jpg"), EncodeJpeg(SmoothPicture(300, 100), 90, false)));
        Save("panel.scope", "panel.jpg",
             {Indicator("p1", 10, Topic("plant/p1")), Indicator("p2", 240, Topic("plant/p2")),
              Indicator("s1", 470, std::nullopt)});
        Save("other.scope", "other.jpg", {Indicator("o1", 10, std::nullopt)});
        Options.Design = Path("panel.scope");
        // History goes to a file in the temporary directory, so tests never write to the user's
        // real store.
        Options.History = Path("history.sqlite");  // not the user's own folder
    }
    void Save(const char* Name, const char* Picture, std::vector<TIndicatorDesign> Indicators)
    {
        TScopeDesign D;
        D.Picture = Path(Picture);
        D.Indicators = std::move(Indicators);
        TDesignError Error;
        ASSERT_TRUE(SaveDesign(D, Path(Name), Error)) << Error.Message.toStdString();
    }
    QString Path(const char* Name) const { return Dir.filePath(QString::fromLatin1(Name)); }

    // The window on Options' design, shown at Size.
    std::unique_ptr<TPanelWindow> Open(QSize Size = QSize(400, 300))
    {
        auto W = std::make_unique<TPanelWindow>(Options, Out, Err);
        W->SetPrompt(Prompt);
        QString Error;
        // Opening the design is checked with EXPECT instead of ASSERT, because a fatal assertion
        // cannot be used in a function that returns a value.
        EXPECT_TRUE(W->OpenDesign(Options.Design, Error)) << Error.toStdString();
        W->resize(Size);
        W->show();
        // Processing events after show lets the view lay itself out, so zoom and viewport size are
        // settled when the test starts.
        QCoreApplication::processEvents();
        return W;
    }
    double FitZoomOf(const TPanelWindow& W) const
    {
        const TImage& I = *W.View().Image();
        // The zoom expected in fit mode, computed from the image size and the largest viewport the
        // scroll area can offer.
        return FitZoom(QSize(I.Width(), I.Height()), W.View().ScrollArea()->maximumViewportSize());
    }

    QTemporaryDir Dir;
    TPanelOptions Options;
    TScriptedPrompt Prompt;
    QString OutText;
    QString ErrText;
    QTextStream Out{&OutText};
    QTextStream Err{&ErrText};
};

TEST_F(PanelWindowTest, OpensAtFitWithTheDesignsNameAndRefitsUntilZoomedByHand)
{
    const auto W = Open(QSize(400, 300));
    EXPECT_TRUE(W->windowTitle().contains(QStringLiteral("panel.scope"))) << W->windowTitle().toStdString();
    EXPECT_TRUE(W->FitMode());
    // A 700 x 200 picture does not fit in a 400 x 300 window, so the fitted zoom comes out below
    // 1.
    EXPECT_LT(W->View().Zoom(), 1.0);
    EXPECT_DOUBLE_EQ(W->View().Zoom(), FitZoomOf(*W));
    EXPECT_EQ(Shown(*W), W->Run()->Panel()->Image().Picture().Image());

    const double Small = W->View().Zoom();
    W->resize(800, 600);
    // Refitting happens after the resize has been handled, so the test waits for the zoom to
    // change before comparing.
    ASSERT_TRUE(WaitFor([&] { return W->View().Zoom() != Small; }));
    EXPECT_DOUBLE_EQ(W->View().Zoom(), FitZoomOf(*W));

    // Ctrl+1 sets the zoom to 1 and leaves fit mode; after that, resizing the window keeps the
    // zoom; Ctrl+0 brings fit mode back.
    Press(*W, QKeySequence(Qt::CTRL | Qt::Key_1));
    EXPECT_EQ(W->View().Zoom(), 1.0);
    EXPECT_FALSE(W->FitMode());
    W->resize(500, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(W->View().Zoom(), 1.0);  // zoomed by hand: the window's size no longer matters

    Press(*W, QKeySequence(Qt::CTRL | Qt::Key_0));
    EXPECT_TRUE(W->FitMode());
    EXPECT_DOUBLE_EQ(W->View().Zoom(), FitZoomOf(*W));
}

TEST_F(PanelWindowTest, StatusLineHidesInFullScreenOnlyWhileEveryValueIsGood)
{
    const struct {
        const char* Name;
        QString Mqtt;
        const char* Link;
        const char* NotGood;
        bool ShownInFullScreen;
    } Rows[] = {
        {"NoSource", QString(), "Без источника значений", "Не в норме: 0", false},
        {"BrokerAway", QStringLiteral("mqtt://127.0.0.1:%1").arg(ClosedPort()), "Нет связи", "Не в норме: 2", true},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        Options.Mqtt = Row.Mqtt;
        Options.Fullscreen = true;
        const auto W = Open();
        // Options.Fullscreen alone does not switch the window; the test toggles it itself, the way
        // the program does at start when asked for full screen.
        W->ToggleFullScreen();  // as --fullscreen starts it
        ASSERT_TRUE(W->isFullScreen());
        ASSERT_TRUE(WaitFor([&] { return W->StatusText().contains(QString::fromUtf8(Row.Link)); }))
            << W->StatusText().toStdString();
        EXPECT_TRUE(W->StatusText().contains(QString::fromUtf8(Row.NotGood))) << W->StatusText().toStdString();
        EXPECT_EQ(W->StatusShown(), Row.ShownInFullScreen);

        // F11 toggles full screen, and the status line's visibility is worked out again on each
        // switch.
        Press(*W, QKeySequence(Qt::Key_F11));
        EXPECT_FALSE(W->isFullScreen());
        EXPECT_TRUE(W->StatusShown());  // a window always has its status line
        Press(*W, QKeySequence(Qt::Key_F11));
        EXPECT_TRUE(W->isFullScreen());
        EXPECT_EQ(W->StatusShown(), Row.ShownInFullScreen);
    }
}

TEST_F(PanelWindowTest, BrokerValueReachesThePictureAndALostLinkComesBack)
{
    TMosquittoBroker Broker;
    QString Error;
    ASSERT_TRUE(Broker.Start({}, Error)) << Error.toStdString();
    TTestPublisher Publisher;
    ASSERT_TRUE(Publisher.Connect(Broker.Port(), Error)) << Error.toStdString();
    Options.Mqtt = Broker.Url();
    const auto W = Open();
    const QString Connected = QStringLiteral("Подключено: 127.0.0.1:%1").arg(Broker.Port());
    ASSERT_TRUE(WaitFor([&] { return W->StatusText().contains(Connected); })) << W->StatusText().toStdString();
    EXPECT_TRUE(W->StatusText().contains(QStringLiteral("Значений ещё не было")));

    // The picture expected: p1 at 42, p2 still offline (nothing came for it), s1 as designed.
    TImage Expected;
    ASSERT_TRUE(ReadBasePicture(Path("panel.jpg"), Expected, Error));
    {
        TPanel P(Expected);
        TDesignError DesignError;
        const std::optional<TScopeDesign> D = LoadDesign(Path("panel.scope"), DesignError);
        ASSERT_TRUE(D && AddDesignIndicators(*D, Path("panel.scope"), P, Error));
        P.Show(QStringLiteral("p1"), 42);
        P.SetQuality(QStringLiteral("p2"), TValueQuality::Offline);
        // Copied so the expected image is kept once the panel P goes out of scope.
        const QImage Want = P.Image().Picture().Image().copy();
        // The subscription is in place once a value comes through.
        ASSERT_TRUE(WaitFor([&] { return Publisher.Publish("plant/p1", "42") && Shown(*W) == Want; }));
    }
    const QRegularExpression LastValue(QStringLiteral("Последнее значение: \\d\\d:\\d\\d:\\d\\d"));
    ASSERT_TRUE(WaitFor([&] { return W->StatusText().contains(LastValue); })) << W->StatusText().toStdString();
    // Only p2 is still not good, because it is offline while p1 holds a good value.
    EXPECT_TRUE(W->StatusText().contains(QStringLiteral("Не в норме: 1"))) << W->StatusText().toStdString();

    Broker.Stop();
    ASSERT_TRUE(WaitFor([&] { return W->StatusText().contains(QStringLiteral("Нет связи")); }))
        << W->StatusText().toStdString();
    // Losing the link keeps the window open, and once the broker restarts, reconnecting brings
    // back the connected line.
    EXPECT_TRUE(W->isVisible());
    ASSERT_TRUE(Broker.Restart(Error)) << Error.toStdString();
    ASSERT_TRUE(WaitFor([&] { return W->StatusText().contains(Connected); })) << W->StatusText().toStdString();
}

TEST_F(PanelWindowTest, ARefusedSubscriptionIsSaidOnceInTheStatusLine)
{
    TMosquittoBroker Broker;
    // The broker accepts a subscription only to plant/p2, so the window's subscription to plant/p1
    // is refused.
    Broker.SetSubscribeOnly({QStringLiteral("plant/p2")});
    QString Error;
    ASSERT_TRUE(Broker.Start({}, Error)) << Error.toStdString();
    Options.Mqtt = Broker.Url();
    const auto W = Open();
    ASSERT_TRUE(WaitFor([&] { return W->statusBar()->currentMessage().contains(QStringLiteral("«plant/p1»")); }))
        << W->statusBar()->currentMessage().toStdString() << ErrText.toStdString();
    // p1 gets no value because its subscription was refused, and p2 has had none yet, so both
    // count as not good.
    EXPECT_TRUE(W->StatusText().contains(QStringLiteral("Не в норме: 2"))) << W->StatusText().toStdString();
    // The refusal is written to the error stream exactly once, however long the window keeps
    // running.
    EXPECT_EQ(ErrText.count(QStringLiteral("отказал в подписке")), 1) << ErrText.toStdString();
}

TEST_F(PanelWindowTest, PasswordFromTheEnvironmentAndARefusedLoginShownWithItsSlowRetry)
{
    TMosquittoBroker Broker;
    QString Error;
    ASSERT_TRUE(Broker.Start({{{QStringLiteral("panel"), QStringLiteral("secret")}}, false, -1}, Error))
        << Error.toStdString();
    Options.Mqtt = Broker.Url(QStringLiteral("panel"));
    // The previous value is kept so the variable can be restored after the test, or removed again
    // if it was not set before.
    const QByteArray Before = qgetenv("SCOPEBENCH_MQTT_PASSWORD");
    const struct {
        const char* Name;
        const char* Password;
        const char* Says;
    } Rows[] = {
        {"Right", "secret", "Подключено: 127.0.0.1"},
        {"Wrong", "wrong", "Вход отклонён брокером 127.0.0.1"},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        qputenv("SCOPEBENCH_MQTT_PASSWORD", Row.Password);
        const auto W = Open();
        ASSERT_TRUE(WaitFor([&] { return W->StatusText().contains(QString::fromUtf8(Row.Says)); }))
            << W->StatusText().toStdString();
        const QRegularExpressionMatch Wait =
            QRegularExpression(QStringLiteral("повтор через (\\d+) с")).match(W->StatusText());
        if (QLatin1String(Row.Name) == QLatin1String("Wrong")) {
            ASSERT_TRUE(Wait.hasMatch()) << W->StatusText().toStdString();
            // The status line promises 30 s before the next try; checking for at least 25 allows
            // for time passing before the text is read.
            EXPECT_GE(Wait.captured(1).toInt(), 25);  // the same password again only after 30 s
        }
        // The status line must never show the password.
        EXPECT_FALSE(W->StatusText().contains(QStringLiteral("secret")));
    }
    qputenv("SCOPEBENCH_MQTT_PASSWORD", Before);
    if (Before.isEmpty())
        qunsetenv("SCOPEBENCH_MQTT_PASSWORD");
}

TEST_F(PanelWindowTest, CtrlOOpensAnotherDesignAndABadOneChangesNothing)
{
    TScopeDesign Lost;
    Lost.Picture = Path("none.jpg");
    TDesignError DesignError;
    ASSERT_TRUE(SaveDesign(Lost, Path("lost.scope"), DesignError));
    // The JSON is cut off before its closing brace, so the design cannot be parsed.
    ASSERT_TRUE(WriteBytes(Path("bad.scope"), "{\"format\": \"scopebench-design\", \"version\": 2"));
    const auto W = Open();
    const QString Title = W->windowTitle();
    const QImage Before = Shown(*W);

    const struct {
        const char* Name;
        const char* File;
        const char* Says;
    } Bad[] = {
        {"Missing", "none.scope", "none.scope"},
        {"Broken", "bad.scope", "bad.scope"},
        {"PictureMissing", "lost.scope", "none.jpg"},
        {"Cancelled", "", nullptr},
    };
    for (const auto& Row : Bad) {
        SCOPED_TRACE(Row.Name);
        Prompt.Messages.clear();
        // An empty answer stands for the open dialog being cancelled.
        Prompt.DesignOpenAnswers = {*Row.File ? Path(Row.File) : QString()};
        Press(*W, QKeySequence(Qt::CTRL | Qt::Key_O));
        // Counts every open dialog so far: the row's index in the table plus one.
        EXPECT_EQ(Prompt.DesignOpenDialogs, 1 + int(&Row - Bad));
        if (Row.Says) {
            ASSERT_EQ(Prompt.Errors().size(), 1);
            EXPECT_TRUE(Prompt.Errors()[0].contains(QString::fromUtf8(Row.Says))) << Prompt.Errors()[0].toStdString();
        } else {
            // Cancelling is not an error, so no message is shown at all.
            EXPECT_TRUE(Prompt.Silent());
        }
        // Whatever goes wrong, the window keeps its title and its picture from before.
        EXPECT_EQ(W->windowTitle(), Title);
        EXPECT_EQ(Shown(*W), Before);
    }

    Prompt.DesignOpenAnswers = {Path("other.scope")};
    Press(*W, QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_TRUE(Prompt.Errors().isEmpty());
    EXPECT_TRUE(W->windowTitle().contains(QStringLiteral("other.scope"))) << W->windowTitle().toStdString();
    EXPECT_EQ(Shown(*W).size(), QSize(300, 100));
    EXPECT_EQ(Shown(*W), W->Run()->Panel()->Image().Picture().Image());
    // A newly opened design starts in fit mode, fitted to its own 300 x 100 picture.
    EXPECT_DOUBLE_EQ(W->View().Zoom(), FitZoomOf(*W));
}

TEST_F(PanelWindowTest, DroppedDesignFileOpensAndOtherFilesAreRefused)
{
    const auto W = Open();
    const struct {
        const char* Name;
        QString File;
        bool Taken;
    } Rows[] = {
        {"Picture", Path("other.jpg"), false},
        {"Design", Path("other.scope"), true},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        QMimeData Data;
        Data.setUrls({QUrl::fromLocalFile(Row.File)});
        const QPoint At = W->rect().center();
        QDragEnterEvent Enter(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(W.get(), &Enter);
        // Only design files are accepted on drag enter; a picture is refused there, so it never
        // gets as far as a drop.
        EXPECT_EQ(Enter.isAccepted(), Row.Taken);
        if (!Row.Taken)
            continue;
        QDropEvent Drop(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(W.get(), &Drop);
    }
    // A successful drop opens the design without any dialog or message.
    EXPECT_TRUE(Prompt.Silent());
    EXPECT_TRUE(W->windowTitle().contains(QStringLiteral("other.scope"))) << W->windowTitle().toStdString();
    EXPECT_EQ(Shown(*W).size(), QSize(300, 100));
}

TEST_F(PanelWindowTest, MouseDragsOnlyThePictureNeverAnIndicator)
{
    const auto W = Open(QSize(300, 200));
    // At zoom 1 the 700 x 200 picture is wider than the 300 x 200 window, so the scroll bars have
    // room to move.
    Press(*W, QKeySequence(Qt::CTRL | Qt::Key_1));  // larger than the window: there is room to pan
    const QImage Before = Shown(*W);
    const TCustomScope& P1 = *W->Run()->Panel()->Find(QStringLiteral("p1"));
    const QPoint Place(P1.Left(), P1.Top());
    QScrollBar* H = W->View().ScrollArea()->horizontalScrollBar();
    QScrollBar* V = W->View().ScrollArea()->verticalScrollBar();
    H->setValue(0);
    V->setValue(0);

    // Pressed on p1, dragged left and up.
    const QPoint From(P1.Left() + 20, P1.Top() + 10);
    QTest::mousePress(&W->View(), Qt::LeftButton, Qt::NoModifier, From);
    QTest::mouseMove(&W->View(), From - QPoint(50, 20));
    QTest::mouseRelease(&W->View(), Qt::LeftButton, Qt::NoModifier, From - QPoint(50, 20));
    // Dragging 50 left and 20 up scrolls by exactly those amounts, while p1 stays where it was and
    // the picture is unchanged.
    EXPECT_EQ(H->value(), 50);
    EXPECT_EQ(V->value(), 20);
    EXPECT_EQ(QPoint(P1.Left(), P1.Top()), Place);
    EXPECT_EQ(Shown(*W), Before);
}

}  // namespace

namespace {

TEST_F(PanelWindowTest, AnAlarmShowsTheListAndTheCountsAndAClickPicksItsRow)
{
    // A one-line recording puts p1 at 90, which is in the alarm zone, at time 0.
    ASSERT_TRUE(WriteBytes(Path("rec.csv"), "time_ms,indicator,value,quality\n0,p1,90,good\n"));
    Options.Replay = Path("rec.csv");
    // Replay runs at speed 1000 so the recorded value arrives almost at once.
    Options.Speed = 1000;
    const auto W = Open(QSize(800, 500));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return W->StatusText().contains(QStringLiteral("Аварий: 1, не квитировано: 1")); }, 10000))
        << W->StatusText().toStdString();
    EXPECT_TRUE(W->AlarmListShown());
    ASSERT_EQ(W->AlarmPane().Listed().rowCount(), 1);
    W->AlarmPane().ListedView().clearSelection();

    // A click (no drag) on p1 selects its row.
    const TRect B = W->Run()->Panel()->Find(QStringLiteral("p1"))->BoundsRect();
    const QPoint Centre((B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2);
    std::optional<QPoint> On;
    // Scans the view in 2-pixel steps for a point that maps to within 4 pixels of p1's centre, so
    // the test does not depend on the view's own offsets.
    for (int Y = 0; Y < W->View().height() && !On; Y += 2)
        for (int X = 0; X < W->View().width() && !On; X += 2)
            if ((W->View().PictureAt(QPointF(X, Y)) - Centre).manhattanLength() <= 4)
                On = QPoint(X, Y);
    ASSERT_TRUE(On.has_value());
    // A plain click, with no movement between press and release, selects the row and does not
    // start a pan.
    QTest::mouseClick(&W->View(), Qt::LeftButton, {}, *On);
    EXPECT_EQ(W->AlarmPane().SelectedId(), QStringLiteral("p1"));

    // Acknowledged, its frame is steady: drawn over the view, never into the composed picture.
    const QImage Composed = W->Run()->Panel()->Image().Picture().Image().copy();
    W->AlarmPane().AcknowledgeSelected();
    ASSERT_TRUE(QTest::qWaitFor([&] { return W->StatusText().contains(QStringLiteral("не квитировано: 0")); }, 5000));
    // Gives the view time to repaint the frame as steady before it is grabbed.
    QTest::qWait(300);
    const QRect Frame = ScreenRectOf(B, W->View().Zoom());
    const QImage Grabbed = W->View().grab().toImage();
    // Above the indicator: its left side lies under the view's focus frame at this zoom.
    EXPECT_EQ(QColor(Grabbed.pixel(Frame.center().x(), Frame.top() - 2)), QColor(230, 0, 0));
    EXPECT_EQ(W->Run()->Panel()->Image().Picture().Image(), Composed);
    // Next to the indicator, the composed picture has no frame colour, which confirms the frame
    // was not painted into it.
    EXPECT_NE(QColor(Composed.pixel(B.Left - 1, (B.Top + B.Bottom) / 2)), QColor(230, 0, 0));

    Press(*W, QKeySequence(Qt::Key_F9));
    EXPECT_FALSE(W->AlarmListShown());
}

// A store the window cannot use: the values show, and the status line (even in full screen) says
// that history is not kept and why, naming the file.
TEST_F(PanelWindowTest, StatusLineSaysWhyHistoryIsNotKept)
{
    QFile Bad(Path("bad.sqlite"));
    ASSERT_TRUE(Bad.open(QIODevice::WriteOnly));
    // 4096 bytes of one repeated character are not a database the store can open.
    Bad.write(QByteArray(4096, 'b'));
    Bad.close();
    Options.History = Path("bad.sqlite");
    Options.Fullscreen = true;
    const auto W = Open();
    W->ToggleFullScreen();
    ASSERT_TRUE(WaitFor([&] { return W->StatusText().contains(QStringLiteral("не ведётся")); }))
        << W->StatusText().toStdString();
    // The status line names the unusable file and stays shown even in full screen.
    EXPECT_TRUE(W->StatusText().contains(Path("bad.sqlite"))) << W->StatusText().toStdString();
    EXPECT_TRUE(W->StatusShown());
    ASSERT_TRUE(Bad.open(QIODevice::ReadOnly));
    // The file is left exactly as it was written, so failing to open the store does not touch its
    // contents.
    EXPECT_EQ(Bad.readAll(), QByteArray(4096, 'b'));
}

}  // namespace

// The bars around the client area: the menu above it, the status bar below it. The controls
// keep their places inside the client area; the window grows by the bars' heights.
#include "app/window/Main.h"

#include "app/window/MenuAction.h"
#include "app/window/StatusBar.h"

#include <QAction>
#include <QMenuBar>
#include <QVBoxLayout>

#ifndef SCOPEBENCH_VERSION
#error "SCOPEBENCH_VERSION must be defined by the build"
#endif

// Builds ClientArea before the menu, the status bar and the layout that stacks them.
// CreateControls places the top-level rows in ClientArea, and eventFilter watches it.
void TForm1::CreateBars()
{
    ClientArea = new QWidget(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    // The client area stays at least its design size. The margins FollowClientSize keeps then
    // never shrink an anchored control below its table size.
    ClientArea->setMinimumSize(DesignClientWidth, DesignClientHeight);
    // Its resizes reach eventFilter, which calls FollowClientSize.
    ClientArea->installEventFilter(this);
    setAcceptDrops(true);

    MenuBar1 = new QMenuBar(this);
    MenuBar1->setObjectName(QStringLiteral("MenuBar1"));
    QMenu* File = MenuBar1->addMenu(QStringLiteral("&Файл"));
    actLoadPicture = AddAction(File, "actLoadPicture", "Загрузить картинку…", QKeySequence(Qt::CTRL | Qt::Key_O));
    actSavePicture = AddAction(File, "actSavePicture", "Сохранить картинку…", QKeySequence(Qt::CTRL | Qt::Key_S));
    File->addSeparator();
    actOpenDesign = AddAction(File, "actOpenDesign", "Открыть проект…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    actSaveDesign =
        AddAction(File, "actSaveDesign", "Сохранить проект…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    File->addSeparator();
    actExit = AddAction(File, "actExit", "Выход", QKeySequence(Qt::CTRL | Qt::Key_Q));
    QMenu* Edit = MenuBar1->addMenu(QStringLiteral("&Правка"));
    // Window shortcuts: a focused text box takes its own Ctrl+Z first (shortcut override).
    actUndo = AddAction(Edit, "actUndo", "Отменить", QKeySequence(Qt::CTRL | Qt::Key_Z));
    actRedo = AddAction(Edit, "actRedo", "Повторить", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    // Replaces the single shortcut: Ctrl+Shift+Z stays first and Ctrl+Y is added.
    actRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Both stay disabled until ShowEditState finds something in the history.
    actUndo->setEnabled(false);
    actRedo->setEnabled(false);
    Edit->addSeparator();
    actAddIndicator = AddAction(Edit, "actAddIndicator", "Добавить индикатор", QKeySequence());
    actDuplicate = AddAction(Edit, "actDuplicate", "Дублировать", QKeySequence(Qt::CTRL | Qt::Key_D));
    Edit->addSeparator();
    actIndicators = AddAction(Edit, "actIndicators", "Индикаторы…", QKeySequence());
    CreateSelectionCommands(Edit);
    CreateViewMenu();
    QMenu* Help = MenuBar1->addMenu(QStringLiteral("&Справка"));
    actAbout = AddAction(Help, "actAbout", "О программе", QKeySequence(Qt::Key_F1));
    // On the window too, so the shortcuts work wherever the focus is in it.
    addActions({actLoadPicture, actSavePicture, actOpenDesign, actSaveDesign, actExit, actUndo, actRedo,
                actAddIndicator, actDuplicate, actIndicators, actAbout, actZoomIn, actZoomOut, actZoomFit, actZoom100});

    connect(actLoadPicture, &QAction::triggered, this, Command(&TForm1::bttLoadPictureClick));
    connect(actSavePicture, &QAction::triggered, this, Command(&TForm1::bttSaveImgClick));
    connect(actOpenDesign, &QAction::triggered, this, Command(&TForm1::OpenDesignClick));
    connect(actSaveDesign, &QAction::triggered, this, Command(&TForm1::SaveDesignClick));
    // Goes through close(), so closeEvent asks about unsaved changes.
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    connect(actUndo, &QAction::triggered, this, Command(&TForm1::UndoClick));
    connect(actRedo, &QAction::triggered, this, Command(&TForm1::RedoClick));
    connect(actAddIndicator, &QAction::triggered, this, Command(&TForm1::AddIndicatorClick, "добавление"));
    connect(actDuplicate, &QAction::triggered, this, Command(&TForm1::DuplicateClick, "дублирование"));
    // These two are not wrapped in Command, only guarded against errors.
    connect(actIndicators, &QAction::triggered, this, [this] { Guarded([this] { IndicatorsClick(); }); });
    connect(actAbout, &QAction::triggered, this, [this] { Guarded([this] { AboutClick(); }); });

    StatusBar1 = new TStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    // The status bar starts showing a zoom of 1.0.
    StatusBar1->ShowZoom(1.0);

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    // Puts the menu above ClientArea, outside the stretch given to ClientArea.
    Layout->setMenuBar(MenuBar1);
    Layout->addWidget(ClientArea, 1);
    Layout->addWidget(StatusBar1);
    // The window's minimum is the client area's grown by the bars.
    Layout->setSizeConstraint(QLayout::SetMinimumSize);
    const QSize Minimum = Layout->totalMinimumSize();
    setMinimumSize(Minimum);
    // Opens the window at that smallest size.
    resize(Minimum);
}

void TForm1::CreateViewMenu()
{
    QMenu* View = MenuBar1->addMenu(QStringLiteral("&Вид"));
    actZoomIn = AddAction(View, "actZoomIn", "Увеличить", QKeySequence(Qt::CTRL | Qt::Key_Plus));
    actZoomOut = AddAction(View, "actZoomOut", "Уменьшить", QKeySequence(Qt::CTRL | Qt::Key_Minus));
    View->addSeparator();
    actZoomFit = AddAction(View, "actZoomFit", "По размеру окна", QKeySequence(Qt::CTRL | Qt::Key_0));
    actZoom100 = AddAction(View, "actZoom100", "Масштаб 100 %", QKeySequence(Qt::CTRL | Qt::Key_1));
    // Plus without Shift on most keyboards.
    actZoomIn->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    CreateSnapMenu(View);
    // The view is made after the bars; the commands find it when they run.
    connect(actZoomIn, &QAction::triggered, this, [this] { Guarded([this] { Image1->ZoomIn(); }); });
    connect(actZoomOut, &QAction::triggered, this, [this] { Guarded([this] { Image1->ZoomOut(); }); });
    connect(actZoomFit, &QAction::triggered, this, [this] { Guarded([this] { Image1->ZoomToFit(); }); });
    connect(actZoom100, &QAction::triggered, this, [this] { Guarded([this] { Image1->SetZoom(1.0); }); });
}

// The version text is joined to the neighbouring literals at compile time. SCOPEBENCH_VERSION must
// therefore expand to a string literal; the #error above makes sure it is defined.
void TForm1::AboutClick()
{
    FPrompt.MessageBox(QStringLiteral("ScopeBench, версия " SCOPEBENCH_VERSION "\r\n"
                                      "Проектирование и проверка индикаторов мгновенных значений "
                                      "(кольцевой шкалы, линейной шкалы с лампой, лампы-переключателя) "
                                      "на картинке пульта."));
}

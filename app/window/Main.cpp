#include "app/window/Main.h"

#include "app/window/AppIcon.h"
#include "app/window/BusyCursor.h"
#include "app/window/DataSources.h"
#include "app/window/StatusBar.h"
#include "app/Numbers.h"
#include "app/Utf8Text.h"
#include "codecs/SystemReason.h"
#include "graphics/TCanvas.h"
#include "imaging/ImgLoadSave01.h"
#include "scopes/RangeCorrection.h"
#include "scopes/RingScope03.h"
#include "scopes/ScopeKinds.h"
#include "scopes/ScopeUTL.h"
#include "scopes/ValueNoise.h"

#include <QApplication>
#include <cmath>

TForm1* Form1 = nullptr;
std::unique_ptr<TLoadSaveImage> LoadSaveImage;
TScopeHandle Scope;

namespace {

QString ExeDirOverride;

bool ShowsHints(const QWidget* Widget)
{
    return qobject_cast<const QPushButton*>(Widget) || qobject_cast<const QLineEdit*>(Widget)
        || qobject_cast<const QComboBox*>(Widget) || qobject_cast<const TStaticText*>(Widget);
}

QColor WindowColor()
{
    return QApplication::palette().color(QPalette::Base);
}

void SetEditColor(QLineEdit* Edit, const QColor& Color)
{
    QPalette Palette = Edit->palette();
    Palette.setColor(QPalette::Base, Color);
    Edit->setPalette(Palette);
}

}  // namespace

QString ExeDir()
{
    return ExeDirOverride.isEmpty() ? QCoreApplication::applicationDirPath() : ExeDirOverride;
}

void SetExeDir(const QString& Dir)
{
    ExeDirOverride = Dir;
}

TForm1::TForm1(TPrompt& Prompt, QWidget* Parent) : QWidget(Parent), FPrompt(Prompt)
{
    Form1 = this;
    RandExt = [this] { return BelowOne(FUniform(FRandom)); };

    setWindowTitle(Text("  Утилита для проектирования параметров и проверки индикаторов мгновенных значений"));
    // Tahoma 8, with each glyph's advance fitted to whole pixels: crisp glyphs at the font's
    // fractional advances are each rounded on their own, and the 11-pixel text shows gaps of a
    // pixel or two inside words.
    QFont WindowFont = TFont().ToQFont();
    WindowFont.setHintingPreference(QFont::PreferFullHinting);
    setFont(WindowFont);
    setWindowIcon(ScopeBenchIcon());
    FIdlePrompt = std::make_unique<TIdleCursorPrompt>(FPrompt);
    CreateBars();
    move(196, 110);

    CreateControls();
    CreatePanel();
    CreateData();
    DlgOpenPicture1 = std::make_unique<TOpenPictureDialog>(FPrompt);
    Timer1 = new QTimer(this);
    Timer1->setInterval(200);
    BindHandlers();

    Guarded([this] { FormCreate(); });
    Timer1->start();
}

TForm1::~TForm1()
{
    Timer1->stop();
    Guarded([this] { FormDestroy(); });
    // The remaining indicators go with the panel, and Scope with them.
    FPanel->OnEdit = nullptr;
    FData.reset();
    Scope.Attach(nullptr);
    FPanel.reset();
    // The controls go after this body; nothing of theirs may reach a handler any more.
    for (QWidget* Control : std::as_const(FComponents))
        Control->blockSignals(true);
    Image1->OnMouseDown = nullptr;
    Image1->OnMouseMove = nullptr;
    Image1->OnMouseUp = nullptr;
    Image1->OnZoomChange = nullptr;
    Image1->OnKey = nullptr;
    if (Form1 == this)
        Form1 = nullptr;
}

std::function<void()> TForm1::Command(void (TForm1::*Handler)(), const char* StepName)
{
    const QString Name = StepName ? QString::fromUtf8(StepName) : QString();
    return [this, Handler, Name] { RunCommand([this, Handler] { (this->*Handler)(); }, Name); };
}

std::function<void()> TForm1::Command(void (TEditCommands::*Handler)(), const char* StepName)
{
    const QString Name = StepName ? QString::fromUtf8(StepName) : QString();
    return [this, Handler, Name] { RunCommand([this, Handler] { (FCommands.*Handler)(); }, Name); };
}

void TForm1::RunCommand(const std::function<void()>& Body, const QString& StepName, const QString& MergeKey)
{
    Guarded([&] {
        FDragTool.EraseFrame();
        const TDesignSnapshot Before = StepName.isEmpty() ? TDesignSnapshot() : FCommands.TakeSnapshot();
        Body();
        FDragTool.KeepHidden();
        if (!StepName.isEmpty())
            FCommands.RecordStep(StepName, Before, MergeKey);
    });
}

void TForm1::BindHandlers()
{
    connect(CkBoxOnOffHints, &QCheckBox::toggled, this, Command(&TForm1::CkBoxOnOffHintsClick));
    connect(bttLoadPicture, &QPushButton::clicked, this, Command(&TForm1::bttLoadPictureClick));
    connect(bttSaveImg, &QPushButton::clicked, this, Command(&TForm1::bttSaveImgClick));
    connect(bttCreate, &QPushButton::clicked, this, Command(&TForm1::bttCreateClick, "создание"));
    connect(bttFree, &QPushButton::clicked, this, Command(&TForm1::bttFreeClick, "удаление"));
    connect(bttStyle, &QPushButton::clicked, this, Command(&TForm1::bttStyleClick, "смену стиля"));
    connect(bttVisible, &QPushButton::clicked, this, Command(&TForm1::bttVisibleClick, "смену видимости"));
    connect(bttCompact, &QPushButton::clicked, this, Command(&TForm1::bttCompactClick, "смену вида"));
    connect(bttTransporent, &QPushButton::clicked, this, Command(&TForm1::bttTransporentClick, "смену прозрачности"));
    // Typing is one step per burst: the keys merge until the box loses focus or Enter is pressed.
    connect(edName, &QLineEdit::textChanged, this, [this] {
        RunCommand([this] { edNameChange(); }, Text("смену имени"), QStringLiteral("name:") + FPanel->CurrentId());
    });
    connect(edName, &QLineEdit::editingFinished, this, [this] { FCommands.History().EndBurst(); });
    connect(CbBoxWall, &QComboBox::activated, this, Command(&TForm1::CbBoxWallClick, "смену режима"));
    connect(CbBoxSet, &QComboBox::activated, this, Command(&TForm1::CbBoxSetClick));
    // The scale's ends are its range, the others its bounds.
    connect(bttSet, &QPushButton::clicked, this, [this] {
        const int Item = ItemIndex(CbBoxSet);
        RunCommand([this] { bttSetClick(); }, Text(Item == 0 || Item == 3 ? "смену диапазона" : "смену границы"));
    });
    // Enter in the value box sets the value, as the button beside it does.
    connect(edSet, &QLineEdit::returnPressed, bttSet, &QPushButton::click);
    // A slider dragged or stepped through is one step, as a typed name is.
    connect(trbarNumLPF, &QSlider::valueChanged, this, [this] {
        RunCommand([this] { trbarNumLPFChange(); }, Text("смену фильтра"),
                   QStringLiteral("filter:") + FPanel->CurrentId());
    });
    connect(trbarNumLPF, &QSlider::sliderReleased, this, [this] { FCommands.History().EndBurst(); });
    connect(trbarValue, &QSlider::valueChanged, this, Command(&TForm1::trbarValueChange));
    connect(Timer1, &QTimer::timeout, this, [this] { Guarded([this] { Timer1Timer(); }); });
    Image1->OnMouseDown = [this](Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
        Guarded([&] { Image1MouseDown(Button, Shift, X, Y); });
    };
    Image1->OnMouseMove = [this](Qt::KeyboardModifiers Shift, int X, int Y) {
        Guarded([&] { Image1MouseMove(Shift, X, Y); });
    };
    Image1->OnMouseUp = [this](Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
        Guarded([&] { Image1MouseUp(Button, Shift, X, Y); });
    };
    Image1->OnZoomChange = [this] { StatusBar1->ShowZoom(Image1->Zoom()); };
    Image1->OnKey = [this](const QKeyEvent& Event) {
        bool Taken = false;
        Guarded([&] { Taken = Image1Key(Event); });
        return Taken;
    };
}

void TForm1::Guarded(const std::function<void()>& Body) noexcept
{
    try {
        Body();
    } catch (const std::exception& Error) {
        ShowError(ExceptionText(Error));
    } catch (...) {
        ShowError(Text("Неизвестная ошибка"));
    }
}

void TForm1::ShowError(const QString& Text) noexcept
{
    // While one error box is open, the errors of ticks arriving under it are not stacked on it.
    if (FReporting)
        return;
    FReporting = true;
    try {
        FPrompt.ErrorBox(Text);
    } catch (...) {}
    FReporting = false;
}

void TForm1::SetImageSizeToPicture()
{
    TImage* Image = Image1->Image();
    Image->SetHeight(Image->Picture().Height());
    Image->SetWidth(Image->Picture().Width());
}

// ---- Start, end, hints and the picture ----

void TForm1::FormCreate()
{
    LoadSaveImage = std::make_unique<TLoadSaveImage>(*FIdlePrompt);
    LoadSaveImage->StatusPanel = StatusBar1->ResultPanel();
    const QString Default = ExeDir() + QStringLiteral("/PICTUREs/Default.jpg");
    TBusyCursor Busy;
    if (LoadBasePicture(Default))
        PictureLoaded(Default);
}

void TForm1::FormDestroy()
{
    FDragTool.EraseFrame();
    bttFreeClick();
    LoadSaveImage.reset();
    // The next window of this program starts from the same state as the first.
    SetDragState(StartDragState());
}

void TForm1::CkBoxOnOffHintsClick()
{
    const bool Show = CkBoxOnOffHints->isChecked();
    for (QWidget* Control : std::as_const(FComponents))
        if (ShowsHints(Control))
            Control->setToolTip(Show ? Control->property("Hint").toString() : QString());
}

void TForm1::bttLoadPictureClick()
{
    if (!LoadSaveImage)
        return;
    DlgOpenPicture1->InitialDir = ExeDir() + QStringLiteral("/PICTUREs");
    DlgOpenPicture1->Filter = QStringLiteral("JPEG Image File (*.jpg)|*.jpg");
    if (DlgOpenPicture1->Execute())
        OpenPicture(DlgOpenPicture1->FileName);
}

void TForm1::bttSaveImgClick()
{
    if (!LoadSaveImage)
        return;
    TBusyCursor Busy;
    // The picture as composed with every indicator shown: not in a blinking switch's dark half.
    if (!FPanel->BlinkShownHalf())
        FPanel->BlinkTick();
    // The service's text says a picture was saved; the picture's part says where.
    if (LoadSaveImage->SaveImageWithDialog(Image1->Image()))
        StatusBar1->ShowPicture(LoadSaveImage->SavedFileName(), Image1->Image()->Picture().Width(),
                                Image1->Image()->Picture().Height());
}

// ---- Editing commands ----

bool TForm1::EditToFloat(QLineEdit* Edit, long double& Value)
{
    SetEditColor(Edit, WindowColor());
    long double Number = 0;
    if (StrToFloat(Edit->text(), Number)) {
        Value = Number;
        return true;
    }
    SetEditColor(Edit, QColor(255, 200, 200));
    FPrompt.MessageBox(Text("Не могу преобразовать в цифру"));
    return false;
}

void TForm1::ShowPropertyValue()
{
    edSet->clear();
    if (!Scope)
        return;
    long double Value = 0;
    switch (ItemIndex(CbBoxSet)) {
    case 0: Value = Scope->MinValue(); break;
    case 1: Value = Scope->EndNegBound(); break;
    case 2: Value = Scope->BegNegBound(); break;
    case 3: Value = Scope->MaxValue(); break;
    case 4: Value = Scope->EndPosBound(); break;
    case 5: Value = Scope->BegPosBound(); break;
    default: return;
    }
    edSet->setText(FloatToStr(Value));
}

void TForm1::bttCreateClick()
{
    // The button never replaces the indicator it made; the user is told where a second one comes from.
    if (Scope) {
        StatusBar1->ShowResult(Text("«Создать» не заменяет индикатор, который уже есть. Ещё один индикатор — "
                                    "«Правка → Добавить индикатор»; новый вместо этого — сначала «Удалить»."));
        return;
    }
    if (CreateIndicator().isEmpty())
        return;
    stxtXBeg->setText(QStringLiteral("170"));
    stxtYBeg->setText(QStringLiteral("100"));
    ShowPropertyValue();
    trbarValue->SetMax(Round(Scope->MaxValue() * 1.1L));
    trbarValue->SetMin(Round(Scope->MinValue() * 1.1L));
}

void TForm1::bttFreeClick()
{
    if (Scope) {
        FPanel->Remove(FPanel->CurrentId());
        // A drag cannot outlive its indicator.
        Dragging = false;
        Image1->SetGuides({}, {});
        Image1->Image()->Canvas().Pen().SetMode(pmCopy);
        return;
    }
    stxtXBeg->clear();
    stxtYBeg->clear();
    edSet->clear();
}

void TForm1::bttStyleClick()
{
    EditCurrent([](TCustomScope& Current) { Current.SetStyle(Current.Style() == rsArc ? rsSector : rsArc); });
}

void TForm1::bttVisibleClick()
{
    EditCurrent([](TCustomScope& Current) { Current.SetVisible(!Current.Visible()); });
}

void TForm1::bttCompactClick()
{
    EditCurrent([](TCustomScope& Current) {
        Current.SetCompact(!Current.Compact());
        Current.Redraw();
    });
}

void TForm1::bttTransporentClick()
{
    EditCurrent([](TCustomScope& Current) { Current.SetTransparent(!Current.Transparent()); });
}

void TForm1::edNameChange()
{
    const QString Name = edName->text();
    EditCurrent([&](TCustomScope& Current) { Current.SetName(Name); });
}

void TForm1::CbBoxWallClick()
{
    const int Item = ItemIndex(CbBoxWall);
    if (Item >= vcOff && Item <= vcTolerance)
        EditCurrent([&](TCustomScope& Current) { Current.SetControlMode(TValueControl(Item)); });
}

void TForm1::CbBoxSetClick()
{
    ShowPropertyValue();
}

void TForm1::bttSetClick()
{
    if (!Scope)
        return;
    long double Value = 0;
    if (!EditToFloat(edSet, Value))
        return;
    const int Item = ItemIndex(CbBoxSet);
    static constexpr TRangeField Fields[] = {TRangeField::Min, TRangeField::EndNeg, TRangeField::BegNeg,
                                             TRangeField::Max, TRangeField::EndPos, TRangeField::BegPos};
    if (Item >= 0 && Item < 6) {
        TRangeCorrection Outcome;
        EditCurrent([&](TCustomScope& Current) { Outcome = SetRangeField(Current, Fields[Item], Value); });
        // A value the indicator corrected or refused is said, with the rule that did it.
        const QString Said = CorrectionText(Outcome, [](long double V) { return FloatToStr(V); });
        if (!Said.isEmpty())
            StatusBar1->ShowResult(Said);
    }
    if (Item == 0)
        trbarValue->SetMin(Round(Value * 1.1L));
    else if (Item == 3)
        trbarValue->SetMax(Round(Value * 1.1L));
    ShowPropertyValue();
}

void TForm1::trbarNumLPFChange()
{
    if (!Scope)
        return;
    const int Length = trbarNumLPF->value();
    EditCurrent([&](TCustomScope& Current) { Current.SetFilterLength(Length); });
    ftxtNumLPF->setText(QString::number(Scope->GetFilterLength()));
}

// ---- Test signal ----

void TForm1::trbarValueChange()
{
    // An indicator that follows its source takes no value from the track bar.
    if (!Scope || FData->Follows(FPanel->CurrentId()))
        return;
    const int Position = trbarValue->value();
    long double Value = Position;
    if (CheckBox1->isChecked())
        Value = AddNoise(Value, RandExt());
    FPanel->Feed(FPanel->CurrentId(), Value);
    stxtValue->setText(QString::number(Position));
}

void TForm1::Timer1Timer()
{
    trbarValueChange();
    // A switch fed under a drag would start the panel's blink over the drag frame again.
    FDragTool.KeepHidden();
}

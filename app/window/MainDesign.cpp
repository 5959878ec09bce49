// Files by name: a picture or a design given on the command line, chosen in a dialog or dropped
// on the window; designs opened and saved.
#include "app/window/Main.h"

#include "app/window/BusyCursor.h"
#include "app/Numbers.h"
#include "app/window/StatusBar.h"
#include "graphics/TCanvas.h"
#include "graphics/TImage.h"
#include "imaging/ImgLoadSave01.h"
#include "design/ScopeFromDesign.h"
#include "panel/PanelFromDesign.h"
#include "scopes/ScopeKinds.h"
#include "scopes/ScopeUTL.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QSettings>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QUrl>

namespace {

const QString CrLf = QStringLiteral("\r\n");

bool IsDesignName(const QString& Name)
{
    return TLoadSaveImage::TrimName(Name).endsWith(QLatin1String(DesignExtension), Qt::CaseInsensitive);
}

// The one local picture or design file a drag carries; empty for anything else.
QString DraggedFile(const QMimeData* Data)
{
    if (!Data || !Data->hasUrls() || Data->urls().size() != 1 || !Data->urls().first().isLocalFile())
        return QString();
    const QString File = Data->urls().first().toLocalFile();
    const QString Suffix = QFileInfo(File).suffix().toLower();
    if (Suffix == QLatin1String("jpg") || Suffix == QLatin1String("jpeg") || Suffix == QLatin1String("bmp")
        || IsDesignName(File))
        return File;
    return QString();
}

QString ShownName(const QString& FileName)
{
    return QFileInfo(FileName).fileName();
}

}  // namespace

bool TForm1::OpenFile(const QString& FileName)
{
    bool Opened = false;
    Guarded([&] {
        FDragTool.EraseFrame();
        Opened = IsDesignName(FileName) ? OpenDesign(FileName) : OpenPicture(FileName);
        FDragTool.KeepHidden();
    });
    return Opened;
}

void TForm1::PictureLoaded(const QString& FileName)
{
    // A new picture starts at 100 %, its top left corner in view.
    Image1->SetZoom(1.0);
    SetImageSizeToPicture();
    FPictureFile = QFileInfo(TLoadSaveImage::TrimName(FileName)).absoluteFilePath();
    const TBitmap& Picture = Image1->Image()->Picture();
    StatusBar1->ShowPicture(FPictureFile, Picture.Width(), Picture.Height());
}

bool TForm1::OpenPicture(const QString& FileName)
{
    if (!LoadSaveImage)
        return false;
    TBusyCursor Busy;
    const TDesignSnapshot Before = FCommands.TakeSnapshot();
    if (!LoadBasePicture(FileName))
        return false;
    PictureLoaded(FileName);
    FCommands.RecordStep(QString::fromUtf8("загрузку картинки"), Before);
    return true;
}

bool TForm1::OpenDesign(const QString& FileName)
{
    const QString Name = TLoadSaveImage::TrimName(FileName);
    if (Name.isEmpty() || !LoadSaveImage)
        return false;
    TBusyCursor Busy;
    TDesignError Error;
    const std::optional<TScopeDesign> Design = LoadDesign(Name, Error);
    if (!Design) {
        StatusBar1->ShowResult(QStringLiteral(" ОШИБКА при открытии проекта"));
        FIdlePrompt->ErrorBox(Error.Message);
        return false;
    }
    // Asked once the file is known good: a bad one is refused with its own message.
    if (!AskToSaveChanges())
        return false;

    // The picture goes into a control of its own first: one the service refuses leaves the
    // window's picture as it is, and the design opens on that.
    TImage Picture;
    bool HavePicture = false;
    if (!Design->Picture.isEmpty()) {
        if (!QFileInfo(Design->Picture).isFile()) {
            FIdlePrompt->MessageBox(QStringLiteral("Картинка проекта «%1» не найдена:").arg(ShownName(Name)) + CrLf
                                    + Design->Picture + CrLf + QStringLiteral("Проект открыт на текущей картинке."));
        } else {
            try {
                HavePicture = LoadSaveImage->LoadImage(Design->Picture, &Picture);
            } catch (const EPictureFileError& PictureError) {
                FIdlePrompt->ErrorBox(PictureError.Message());
            }
            if (!HavePicture)
                FIdlePrompt->MessageBox(QStringLiteral("Картинка проекта «%1» не загружена.").arg(ShownName(Name))
                                        + CrLf + QStringLiteral("Проект открыт на текущей картинке."));
        }
    }

    // The indicators go with the picture under them restored, before that picture is replaced.
    const TDesignSnapshot Before = FCommands.TakeSnapshot();
    FCommands.DropDragStep();
    Dragging = false;
    Image1->Image()->Canvas().Pen().SetMode(pmCopy);
    FPanel->Clear();
    if (HavePicture) {
        FPanel->SetBase(Picture.Picture().Image());
        PictureLoaded(Design->Picture);
    }
    FPanel->SetDevices(Design->Devices);
    const QString Corrected = PlaceDesignIndicators(Design->Indicators);
    Image1->SetZoom(1.0);
    FDesignFile = QFileInfo(Name).absoluteFilePath();
    RememberDesignFolder();
    FCommands.RecordStep(QString::fromUtf8("открытие проекта"), Before);
    DesignFileMatches();
    StatusBar1->ShowResult(
        QStringLiteral(" Проект открыт: ") + ShownName(Name)
        + (Design->Picture.isEmpty() || HavePicture ? QString() : QStringLiteral(" (на текущей картинке)"))
        + (Corrected.isEmpty() ? QString() : QStringLiteral(". ") + Corrected));
    return true;
}

QString TForm1::PlaceDesignIndicators(const std::vector<TIndicatorDesign>& Indicators)
{
    QString Ignored;  // a design read from a file has good, distinct ids
    TDesignCorrections Corrections;
    PanelFromDesign(Indicators, *FPanel, Ignored, QString(), TRangeEntry::Typed, &Corrections);
    QStringList Said;
    for (const auto& [Id, Corrected] : Corrections)
        for (const TRangeCorrection& C : Corrected)
            Said << Id + QStringLiteral(": ") + CorrectionText(C, [](long double V) { return FloatToStr(V); });
    // The last one, painted on top, is current.
    if (Indicators.empty()) {
        MakeCurrent(QString());
        stxtXBeg->clear();
        stxtYBeg->clear();
        edSet->clear();
        return {};
    }
    MakeCurrent(Indicators.back().Id);
    ShowDesignOnPanel(Indicators.back());
    return Said.join(QLatin1Char(' '));
}

void TForm1::ShowDesignOnPanel(const TIndicatorDesign& Design)
{
    if (!Scope)
        return;
    {
        // The indicator has these values already; the controls only show them.
        const QSignalBlocker NameBlocker(edName);
        const QSignalBlocker FilterBlocker(trbarNumLPF);
        edName->setText(Scope->Name());
        trbarNumLPF->setValue(Scope->GetFilterLength());
    }
    ftxtNumLPF->setText(QString::number(Scope->GetFilterLength()));
    // The scope exists, so its kind has a row; the window lists the rows in order.
    CbBoxScopes->setCurrentIndex(int(FindScopeKind(Design.Kind) - ScopeKinds().data()));
    CbBoxWall->setCurrentIndex(int(Scope->ControlMode()));
    stxtXBeg->setText(QString::number(Scope->Left()));
    stxtYBeg->setText(QString::number(Scope->Top()));
    ShowPropertyValue();
    // As the Set button leaves it with the design's range typed in, the minimum first.
    trbarValue->SetMin(Round(Design.Range.Min * 1.1L));
    trbarValue->SetMax(Round(Design.Range.Max * 1.1L));
}

namespace {

const QString DesignFolderKey = QStringLiteral("designs/lastFolder");

}  // namespace

QString TForm1::DesignFolder() const
{
    // The window's design, else the last one opened or saved in any run, else the user's documents.
    if (!FDesignFile.isEmpty())
        return QFileInfo(FDesignFile).absolutePath();
    const QString Last =
        QSettings(QStringLiteral("ScopeBench"), QStringLiteral("scopebench")).value(DesignFolderKey).toString();
    if (!Last.isEmpty() && QFileInfo(Last).isDir())
        return Last;
    const QString Documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(Documents).isDir() ? Documents : QDir::homePath();
}

void TForm1::RememberDesignFolder()
{
    QSettings(QStringLiteral("ScopeBench"), QStringLiteral("scopebench"))
        .setValue(DesignFolderKey, QFileInfo(FDesignFile).absolutePath());
}

void TForm1::OpenDesignClick()
{
    QString Name;
    if (FIdlePrompt->OpenDesignDialog(DesignFolder(), Name))
        OpenDesign(Name);
}

void TForm1::SaveDesignClick()
{
    QString Name = FDesignFile;
    if (!FIdlePrompt->SaveDesignDialog(DesignFolder(), Name))
        return;
    Name = TLoadSaveImage::TrimName(Name);
    if (Name.isEmpty())
        return;
    if (!Name.endsWith(QLatin1String(DesignExtension), Qt::CaseInsensitive))
        Name += QLatin1String(DesignExtension);
    if (QFileInfo(Name).isFile()
        && !FIdlePrompt->YesNoBox(QStringLiteral("Файл с именем : ") + CrLf + Name + CrLf
                                  + QStringLiteral("Уже существует. Заменить его?")))
        return;
    WriteDesign(Name);
}

bool TForm1::WriteDesign(const QString& Name)
{
    const TScopeDesign Design = CurrentDesign();
    TBusyCursor Busy;
    TDesignError Error;
    if (!SaveDesign(Design, Name, Error)) {
        StatusBar1->ShowResult(QStringLiteral(" ОШИБКА при сохранении проекта"));
        FIdlePrompt->ErrorBox(Error.Message);
        return false;
    }
    FDesignFile = QFileInfo(Name).absoluteFilePath();
    RememberDesignFolder();
    FSavedDesign = Design;
    ShowEditState();
    StatusBar1->ShowResult(QStringLiteral(" Проект сохранён: ") + ShownName(Name));
    return true;
}

void TForm1::dragEnterEvent(QDragEnterEvent* Event)
{
    if (!DraggedFile(Event->mimeData()).isEmpty())
        Event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* Event)
{
    const QString File = DraggedFile(Event->mimeData());
    if (File.isEmpty())
        return;
    Event->acceptProposedAction();
    // Opened once the drop is over: its messages must not hold up the program it came from.
    QMetaObject::invokeMethod(
        this, [this, File] { OpenFile(File); }, Qt::QueuedConnection);
}

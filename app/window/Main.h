#pragma once

#include "app/commands/Arrange.h"
#include "app/commands/CommandHost.h"
#include "app/commands/EditCommands.h"
#include "app/window/Controls.h"
#include "app/commands/EditHistory.h"
#include "app/window/OpenPictureDialog.h"
#include "app/ScopeHandle.h"
#include "app/window/SourceEdit.h"
#include "app/tools/DragTool.h"
#include "design/DesignFile.h"
#include "prompts/Prompt.h"
#include "panel/Panel.h"
#include "scopes/CustomScope01.h"
#include "pictureview/ImageView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>

class QAction;
class QKeyEvent;
class QMenu;
class QMenuBar;
class TDataSources;
class TIndicatorList;
class TAlarmPane;
class TIdleCursorPrompt;
class TLoadSaveImage;
class TStatusBar;
class TForm1;

// The workbench's state: one set per program, kept outside the window.
extern TForm1* Form1;
extern std::unique_ptr<TLoadSaveImage> LoadSaveImage;
// The drag's state is the drag tool's (app/tools/DragTool.h).

// The folder of the running executable, without a trailing separator.
QString ExeDir();
// Makes ExeDir() answer Dir instead; an empty Dir restores the executable's folder.
void SetExeDir(const QString& Dir);

// The workbench window. Every message box and dialog goes through Prompt, which must outlive
// the window. Constructing the window runs FormCreate, destroying it FormDestroy.
class TForm1 : public QWidget, public TDragHost, public TCommandHost {
    Q_OBJECT
public:
    explicit TForm1(TPrompt& Prompt, QWidget* Parent = nullptr);
    ~TForm1() override;

    // The controls, in declaration order.
    QTimer* Timer1 = nullptr;
    TFramePanel* Panel1 = nullptr;
    QPushButton* bttStyle = nullptr;
    QPushButton* bttVisible = nullptr;
    QPushButton* bttCompact = nullptr;
    QPushButton* bttTransporent = nullptr;
    QLineEdit* edName = nullptr;
    TTrackBar* trbarNumLPF = nullptr;
    QComboBox* CbBoxWall = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    TStaticText* ftxtNumLPF = nullptr;
    TFramePanel* Panel2 = nullptr;
    TTrackBar* trbarValue = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* Label4 = nullptr;
    TStaticText* stxtValue = nullptr;
    TFramePanel* Panel3 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    TImageView* Image1 = nullptr;
    std::unique_ptr<TOpenPictureDialog> DlgOpenPicture1;
    QComboBox* CbBoxSet = nullptr;
    QPushButton* bttSet = nullptr;
    QLabel* Label6 = nullptr;
    TStaticText* stxtXBeg = nullptr;
    TStaticText* stxtYBeg = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QComboBox* CbBoxScopes = nullptr;
    QPushButton* bttLoadPicture = nullptr;
    QPushButton* bttCreate = nullptr;
    QPushButton* bttFree = nullptr;
    QLabel* Label9 = nullptr;
    QLineEdit* edSet = nullptr;
    QPushButton* bttSaveImg = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label10 = nullptr;
    QCheckBox* CkBoxOnOffHints = nullptr;

    // MainMenu.cpp: the bars around the client area, which holds the controls above.
    QMenuBar* MenuBar1 = nullptr;
    QWidget* ClientArea = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    QAction* actLoadPicture = nullptr;
    QAction* actSavePicture = nullptr;
    QAction* actOpenDesign = nullptr;
    QAction* actSaveDesign = nullptr;
    QAction* actExit = nullptr;
    QAction* actUndo = nullptr;
    QAction* actRedo = nullptr;
    QAction* actAddIndicator = nullptr;
    QAction* actDuplicate = nullptr;
    QAction* actIndicators = nullptr;
    QAction* actAbout = nullptr;
    // MainPanel.cpp: the tool window listing the panel's indicators, shown from the menu.
    TIndicatorList* IndicatorList = nullptr;
    // The alarms of the values while connected or replaying, in a tool window («Данные» → «Аварии»).
    TAlarmPane* AlarmWindow = nullptr;
    QAction* actZoomIn = nullptr;
    QAction* actZoomOut = nullptr;
    QAction* actZoomFit = nullptr;
    QAction* actZoom100 = nullptr;
    // MainSnap.cpp: snapping a dragged indicator, off until checked.
    QAction* actSnap = nullptr;
    QAction* actGridStep = nullptr;
    // MainData.cpp: the «Данные» menu, values from a broker or a recording for the indicators
    // that have a source.
    QAction* actConnect = nullptr;
    QAction* actDisconnect = nullptr;
    QAction* actReplay = nullptr;
    QAction* actRecord = nullptr;
    QAction* actAlarms = nullptr;
    QAction* actDevices = nullptr;  // DeviceListCommand.cpp: the design's Modbus devices
    // SelectionMenu.cpp: the commands on the selection, in «Правка» and «Расположение».
    QAction* actCopy = nullptr;
    QAction* actPaste = nullptr;
    QAction* actDelete = nullptr;
    QAction* actRaise = nullptr;
    QAction* actLower = nullptr;
    QAction* actAlignLeft = nullptr;
    QAction* actAlignRight = nullptr;
    QAction* actAlignTop = nullptr;
    QAction* actAlignBottom = nullptr;
    QAction* actAlignCentreAcross = nullptr;
    QAction* actAlignCentreDown = nullptr;
    QAction* actSpreadAcross = nullptr;
    QAction* actSpreadDown = nullptr;

    // The controls of the layout in creation order (the window's components).
    const QList<QWidget*>& Components() const { return FComponents; }

    // The noise source: uniform in [0, 1). Unseeded by default; tests put their own in.
    std::function<long double()> RandExt;

    // Main.cpp: the handlers, public so that tests can run a tick without waiting for it.
    void FormCreate();
    void FormDestroy();
    void CkBoxOnOffHintsClick();
    void bttLoadPictureClick();
    void bttSaveImgClick();
    void bttCreateClick();
    void bttFreeClick();
    void bttStyleClick();
    void bttVisibleClick();
    void bttCompactClick();
    void bttTransporentClick();
    void edNameChange();
    void CbBoxWallClick();
    void CbBoxSetClick();
    void bttSetClick();
    void trbarNumLPFChange();
    void trbarValueChange();
    void Timer1Timer();

    // MainDesign.cpp: files by name, designs, and files dropped on the window.
    // Opens a picture, or a design when the name ends in ".scope"; errors are shown, not thrown.
    bool OpenFile(const QString& FileName);
    bool OpenPicture(const QString& FileName);
    bool OpenDesign(const QString& FileName);
    void OpenDesignClick();
    void SaveDesignClick();
    void AboutClick();
    // The file the picture was last loaded from (empty: none); the design last opened or saved.
    QString PictureFile() const { return FPictureFile; }
    QString DesignFile() const { return FDesignFile; }

    bool EditToFloat(QLineEdit* Edit, long double& Value);
    void ShowPropertyValue();

    // Runs Body; an exception escaping it is shown in an error box and the program goes on.
    void Guarded(const std::function<void()>& Body) noexcept;

    // MainEditState.cpp: undo and redo of the design's changes (the editing commands'), and the
    // changes not saved yet.
    void UndoClick() { FCommands.UndoClick(); }
    void RedoClick() { FCommands.RedoClick(); }
    const TEditHistory& History() const { return FCommands.History(); }
    // The design differs from its file; false while the window has no design file.
    bool Modified() const;
    // The window's picture and indicators as a design file would keep them.
    TScopeDesign CurrentDesign() const override;

    // MainPanel.cpp: the panel of indicators the window holds; the current one is Scope.
    TPanel& Panel() const override { return *FPanel; }
    void AddIndicatorClick();
    void DuplicateClick();
    void IndicatorsClick();
    // Makes the indicator current and shows its values in every control; false when there is none.
    bool SelectIndicator(const QString& Id) override;
    // Gives the indicator another id as the file would take it; refusals are shown, named.
    bool RenameIndicator(const QString& Id, const QString& NewId);
    // Moves the indicator by Steps in the painting order (up: towards the top).
    void RaiseIndicator(const QString& Id, int Steps);
    void DeleteIndicator(const QString& Id);
    // The first of scope1, scope2, ... that no indicator has.
    QString NewIndicatorId() const;

    // MainSnap.cpp: the grid's step in picture pixels, kept in the user's settings.
    int GridStep() const override { return FGridStep; }
    void GridStepClick();
    // MainData.cpp: what drives the indicators with a source, and their sources.
    TDataSources& Data() const { return *FData; }
    void ConnectClick();
    void DisconnectClick();
    void ReplayClick();
    void RecordClick();
    void DevicesClick();
    // Gives the indicator the source the texts describe; refusals are shown, named.
    bool EditSource(const QString& Id, const TSourceTexts& Texts);
    // MainSelection.cpp: several indicators at once. The selection is the window's; it holds the
    // current indicator whenever there is one, and making one current that is not selected
    // selects it alone. Shift or Ctrl with a click adds an indicator or takes it out; with a drag
    // from the picture's empty area, a band selects those it touches (Ctrl: those alone).
    QStringList SelectedIds() const override;  // in painting order
    // Selects these (ids not on the panel left out), the last one current; false: none left.
    bool SelectGroup(const QStringList& Ids) override;
    // The commands on the selection (moving, arranging, delete, raise, lower, copy, paste) are
    // the editing commands' (app/commands/EditCommands.h); SelectionMenu.cpp puts them in the menus.

    // MainDrag.cpp: the mouse on the picture, handed to the drag tool (app/tools/DragTool.h).
    void Image1MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void Image1MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    void Image1MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);

protected:
    // MainLayout.cpp: anchored controls follow the client area's size.
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    // MainDesign.cpp: a picture or design file dropped on the window is opened.
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
    // MainEditState.cpp: unsaved changes are asked about first.
    void closeEvent(QCloseEvent* Event) override;

private:
    // MainLayout.cpp: the controls from the layout table, and their tab order.
    // The client size the layout was designed for; anchored controls keep their distances to
    // its right and bottom edges.
    static constexpr int DesignClientWidth = 844;
    static constexpr int DesignClientHeight = 531;
    void CreateControls();
    void ChainTabOrder();
    void FollowClientSize();
    struct TAnchor {
        QWidget* Control;
        int RightMargin;
        int BottomMargin;
    };
    QList<TAnchor> FAnchors;  // controls that grow with the window

    // MainMenu.cpp: the menu bar, the client area and the status bar, and the window's size.
    void CreateBars();
    void CreateViewMenu();
    // MainDesign.cpp
    void PictureLoaded(const QString& FileName);
    bool WriteDesign(const QString& Name);
    // Where the design dialogs start; the folder of the design opened or saved, kept for the next run.
    QString DesignFolder() const;
    void RememberDesignFolder();
    // Returns what the indicators corrected or refused of the values the design asked for.
    QString PlaceDesignIndicators(const std::vector<TIndicatorDesign>& Indicators);
    void ShowDesignOnPanel(const TIndicatorDesign& Design);

    // MainPanel.cpp
    void CreatePanel();
    QString CreateIndicator();  // the Create command's indicator, current; its id, empty: none
    void MakeCurrent(const QString& Id);
    void ShowCurrentOnPanel() override;
    void EditCurrent(const std::function<void(TCustomScope&)>& Change) override;
    void PanelEdited();
    void UpdateSelectionFrame() override;
    void ResumePanelBlink() override;
    bool LoadBasePicture(const QString& FileName);

    // MainEditState.cpp
    void ShowRestored(const TDesignSnapshot& Snapshot) override;
    // The undo and redo items, and the title's mark of unsaved changes.
    void ShowEditState() override;
    void DesignFileMatches();  // the design as it stands is its file's
    // Unsaved changes of a design file: false when the user cancels or the save fails.
    bool AskToSaveChanges();

    // MainSnap.cpp
    void CreateSnapMenu(QMenu* View);
    bool SnapChecked() const override;
    // MainData.cpp
    void CreateData();
    void CreateDataMenu();
    void ShowDataState();
    void ShowAlarms();
    QString ConnectionPassword(const QString& Key, const TConnectionRequest& Request, bool WasRemembered);
    // MainSelection.cpp
    void KeepSelection();  // drops ids gone from the panel, adds the current one
    bool Image1Key(const QKeyEvent& Event);
    // SelectionMenu.cpp
    void CreateSelectionCommands(QMenu* Edit);
    void ShowSelectionState();  // the commands enabled as the selection allows

    // MainCommandHost.cpp: what the editing commands ask of the window.
    TPrompt& Prompt() const override { return FPrompt; }
    void EndDragInPlace() override;
    void DeleteCurrent() override;
    void ShowResult(const QString& Text) override;
    // A value typed in the «Индикаторы» window refused: Why in a message and, with the value Kept, in
    // the status bar.
    void SayRefused(const QString& Why, const QString& Kept) override;
    void RunStep(const std::function<void()>& Body, const QString& StepName, const QString& MergeKey) override;

    // MainDrag.cpp: what the drag tool asks of the window.
    TImageView& View() const override { return *Image1; }
    QStringList& Selection() override { return FSelected; }
    void DragBegins() override;
    void DragPlaced() override;
    void ShowDragPoint(int X, int Y) override;

    // Main.cpp: wiring the handlers and reporting their errors.
    void BindHandlers();
    // A command handler: erases a drag frame first, so no command ever sees one on the picture.
    // A command named StepName («смену стиля») is a step of undo when it changes the design.
    std::function<void()> Command(void (TForm1::*Handler)(), const char* StepName = nullptr);
    std::function<void()> Command(void (TEditCommands::*Handler)(), const char* StepName = nullptr);
    void RunCommand(const std::function<void()>& Body, const QString& StepName = QString(),
                    const QString& MergeKey = QString());
    void SetImageSizeToPicture() override;
    void ShowError(const QString& Text) noexcept;

    TPrompt& FPrompt;
    std::unique_ptr<TPanel> FPanel;
    // Drives FPanel, so it goes first.
    std::unique_ptr<TDataSources> FData;
    QStringList FSelected;  // ids, the current one among them
    TDragTool FDragTool{*this};
    TEditCommands FCommands{*this};
    // What loads and saves ask through: the arrow cursor comes back while a box is shown.
    std::unique_ptr<TIdleCursorPrompt> FIdlePrompt;
    QString FPictureFile;
    QString FDesignFile;
    TScopeDesign FSavedDesign;  // what the design file holds
    QList<QWidget*> FComponents;
    bool FReporting = false;
    int FGridStep = 8;
    std::mt19937 FRandom;
    std::uniform_real_distribution<long double> FUniform{0.0L, 1.0L};
};

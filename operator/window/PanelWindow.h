#pragma once

#include "live/LinkStatus.h"
#include "history/HistoryStore.h"
#include "operator/PanelOptions.h"

#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QTextStream>
#include <QTime>
#include <QTimer>

#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QSplitter;
class TAlarmPane;
class TAlarmSound;
class TTrendPane;
class TImageView;
class TPanelRun;
class TPrompt;
struct TMqttEndpoint;
struct TRect;

// The operator's window of scopebench-panel: the composed panel and nothing to edit. The picture
// fits the window until the user zooms; the mouse only pans. A status line tells the link, the
// indicators that are not good and the time of the last value; in full screen it shows only
// while some value is not good. Ctrl+O or a dropped .scope file opens another design, which
// then takes the values from the same source.
class TPanelWindow : public QMainWindow {
    Q_OBJECT
public:
    // Options as the command line gave them. Notices of the link go to Out and Err as in the
    // headless mode.
    TPanelWindow(const TPanelOptions& Options, QTextStream& Out, QTextStream& Err);
    ~TPanelWindow() override;

    // What answers the dialogs; it must outlive the window. Until one is set, errors go to Err.
    void SetPrompt(TPrompt& Prompt) { FPrompt = &Prompt; }

    // Reads the design and its picture and starts its values. False with a Russian reason naming
    // the file: a design or picture that cannot be read leaves the window and its panel as they
    // were; a source that cannot start (a recording, a browser view's port) is told the same way,
    // with the new panel shown.
    bool OpenDesign(const QString& FileName, QString& Error);
    // Ctrl+O: asks for a design through the prompt and opens it; a failure goes to an error box.
    void OpenDesignClick();
    // F11.
    void ToggleFullScreen();
    // At the end: the snapshot and the recording are written, the link closed. The exit status,
    // as the headless mode gives it.
    int Finish();

    TImageView& View() const { return *FView; }
    const TPanelRun* Run() const { return FRun.get(); }
    bool FitMode() const { return FFit; }
    // The trend beside the panel (PanelWindowTrend.cpp). OpenTrend: the indicator's trend, alone or
    // with Add beside those shown; false when no indicator by that id keeps history.
    TTrendPane& Trend() const { return *FTrend; }
    bool OpenTrend(const QString& Id, bool Add);
    void OpenTrendAt(const QPoint& At, bool Add);
    // The alarm list under the panel, shown and hidden with F9; it shows itself when a new alarm
    // comes.
    TAlarmPane& AlarmPane() const { return *FAlarmPane; }
    bool AlarmListShown() const;
    void ToggleAlarmList();
    TAlarmSound& AlarmSound() const { return *FSound; }
    // A click on the picture at a picture point: selects the alarm of the indicator there.
    void PictureClicked(const QPoint& At);
    // The alarms as the list, the frames, the sound and the status line show them: read anew now
    // rather than at the next turn of the event loop.
    void RefreshAlarms();

    // The status line's parts, separated by " | ", and whether it is shown.
    QString StatusText() const;
    static constexpr int NoticeMs = 30000;  // how long a source's notice stays in the status line
    bool StatusShown() const;

protected:
    void changeEvent(QEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // PanelWindow.cpp: the panel and its values.
    void ShowPicture();
    void MirrorChange(const TRect& R);
    void RefreshStatus();
    // SCOPEBENCH_MQTT_PASSWORD first, then the desktop's secret store.
    QString PasswordFor(const TMqttEndpoint& Endpoint);
    void ShowError(const QString& Text);
    // PanelWindowAlarms.cpp: the list, the frames and the sound.
    void CreateAlarms();
    void ConnectAlarms();
    void AlarmsChanged();
    void UpdateMarks();
    void Blink();
    // PanelWindowInput.cpp: keys, zoom, pan and drops.
    void CreateActions();
    void Fit();
    bool PanEvent(QEvent* Event);
    static std::optional<QString> DroppedDesign(const QDropEvent& Event);
    void CreateTrend();

    TPanelOptions FOptions;
    TPrompt* FPrompt = nullptr;
    QTextStream& FOut;
    QTextStream& FErr;
    QScrollArea* FScroll = nullptr;
    TImageView* FView = nullptr;
    QLabel* FLinkLabel = nullptr;
    QLabel* FNotGoodLabel = nullptr;
    QLabel* FLastLabel = nullptr;
    QLabel* FAlarmLabel = nullptr;
    QSplitter* FSplit = nullptr;
    TAlarmPane* FAlarmPane = nullptr;
    TAlarmSound* FSound = nullptr;
    QString FSoundNotice;             // said once: no audio output
    bool FAlarmsDue = false;          // a refresh is on its way
    quint64 FAlarmRevision = 0;       // the board's revision the list shows
    QTimer FBlinkTimer;               // the blinking frames' half second
    QPoint FPressAt;                  // where the mouse went down: a click moves it no further
    QLabel* FHistoryLabel = nullptr;  // shown only while history is not kept
    TTrendPane* FTrend = nullptr;
    std::optional<THistoryOpen> FTrendStore;  // where the trend reads; none told yet
    std::unique_ptr<TPanelRun> FRun;
    QString FDesign;
    QString FBroker;  // host:port of --mqtt; empty: none
    TLinkStatus FLink;
    bool FReplayDone = false;
    std::optional<QTime> FLastValue;
    QTimer FStatusTimer;
    bool FFit = true;
    bool FFitting = false;  // the zoom changes because of Fit, which keeps the fit mode
    QRect FNormalGeometry;  // the window's place before full screen
    bool FPanning = false;
    QPoint FPanFrom;  // global position of the last pan step
};

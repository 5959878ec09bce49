#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;
class QTabWidget;
class QTableView;
class TAlarmBoard;
class TAlarmListModel;
class TPrompt;

// The operator's alarm list under the panel: the listed alarms and, in a tab of their own, the
// shelved ones, with the operator's acts. Each act is written in the name of the user the program
// runs as.
class TAlarmPane : public QWidget {
    Q_OBJECT
public:
    explicit TAlarmPane(QWidget* Parent = nullptr);

    // The board the list shows; null: none (an empty list). It must outlive its use here.
    void SetBoard(TAlarmBoard* Board);
    TAlarmBoard* Board() const { return FBoard; }
    void SetPrompt(TPrompt* Prompt) { FPrompt = Prompt; }
    // Reads the board's alarms anew.
    void Refresh();

    // The acts: «Квитировать» (the selected row, or Space), «Квитировать все» (every row of the
    // list), «Отложить…» (the selected row, asked through the prompt), «Вернуть» (the selected
    // shelved row), «Без звука».
    void AcknowledgeSelected();
    void AcknowledgeAll();
    void ShelveSelected();
    void UnshelveSelected();
    std::function<void()> OnMute;

    // Shows the alarm's tab and selects its row; false when it is in neither list.
    bool Select(const QString& Id);
    // The selected alarm's id in the tab shown; empty when none.
    QString SelectedId() const;
    bool ShelvedTabShown() const;

    const TAlarmListModel& Listed() const { return *FListed; }
    const TAlarmListModel& Shelved() const { return *FShelved; }
    QTableView& ListedView() const { return *FListedView; }

    // The user the program runs as.
    static QString RunningUser();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QTableView* NewTable(TAlarmListModel* Model);
    QPushButton* NewButton(const QString& Text, void (TAlarmPane::*Act)());
    void Mute();
    void UpdateButtons();

    TAlarmBoard* FBoard = nullptr;
    TPrompt* FPrompt = nullptr;
    QString FUser;
    TAlarmListModel* FListed = nullptr;
    TAlarmListModel* FShelved = nullptr;
    QTableView* FListedView = nullptr;
    QTableView* FShelvedView = nullptr;
    QTabWidget* FTabs = nullptr;
    QPushButton* FAck = nullptr;
    QPushButton* FAckAll = nullptr;
    QPushButton* FShelve = nullptr;
    QPushButton* FUnshelve = nullptr;
};

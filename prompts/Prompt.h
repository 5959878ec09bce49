#pragma once

#include <QString>

#include <vector>

// What the connection dialog asks for. The password comes in as the program holds it in memory and
// goes out as typed; it is never kept anywhere else unless Remember asks for the secret store.
struct TConnectionRequest {
    QString Url;  // mqtt://[user@]host[:port] or mqtts://...
    QString User;
    QString Password;
    QString CaFile;  // the certificates to trust over TLS; empty: the system's
    bool Remember = false;
    QString DeviceUrls = {};  // Modbus devices' addresses for the run, one "id=URL" a line
};

// A Modbus device as the device dialog edits it, as texts, with the id it had when the dialog
// opened (empty: added there), so that a renamed device is told from a new one.
struct TDeviceTexts {
    QString OldId;
    QString Id;
    QString Url;
    QString Unit = QStringLiteral("1");
    QString Period = QStringLiteral("1000");
    QString Timeout = QStringLiteral("1000");
    QString Gap = QStringLiteral("0");

    bool operator==(const TDeviceTexts&) const = default;
};

// What the shelving dialog asks for: how long (15, 60 or 480 minutes) and why (required, at most
// 200 characters).
struct TShelveRequest {
    QString Alarm;  // the alarm's name, shown in the dialog
    int Minutes = 60;
    QString Reason;
};

// Every message box and file dialog of the program goes through this interface, so that a
// test can script the answers and never blocks on a modal window.
class TPrompt {
public:
    enum class TSaveChoice { Save, Discard, Cancel };

    virtual ~TPrompt() = default;

    // Error icon, one OK button.
    virtual void ErrorBox(const QString& Text) = 0;
    // Information icon, Yes and No; true when the answer is Yes.
    virtual bool YesNoBox(const QString& Text) = 0;
    // A plain message with one OK button.
    virtual void MessageBox(const QString& Text) = 0;
    // Save dialog. Filter uses the "Name (*.a;*.b)|*.a;*.b|Name2 (*.c)|*.c" form; FileName and
    // FilterIndex (1-based) come in preselected and go out as chosen. False when cancelled.
    virtual bool SaveFileDialog(const QString& Filter, QString& FileName, int& FilterIndex) = 0;
    // Open dialog, same filter form. False when cancelled.
    virtual bool OpenFileDialog(const QString& InitialDir, const QString& Filter, QString& FileName) = 0;

    // Unsaved changes: Сохранить, Не сохранять or Отмена. A prompt without the three buttons
    // asks Yes or No, and No discards.
    virtual TSaveChoice SaveChangesBox(const QString& Text)
    {
        return YesNoBox(Text) ? TSaveChoice::Save : TSaveChoice::Discard;
    }

    // A whole number from Min to Max, Value coming in as the one offered and going out as the
    // one given; false when cancelled. A prompt that cannot ask answers as cancelled.
    virtual bool NumberDialog(const QString& /*Text*/, int /*Min*/, int /*Max*/, int& /*Value*/) { return false; }
    // The connection dialog, its fields filled from Request; false when cancelled. A prompt
    // without the dialog cancels.
    virtual bool AskConnection(TConnectionRequest& Request)
    {
        (void)Request;
        return false;
    }

    // The design's Modbus devices, the rows filled from Devices; false when cancelled. A prompt
    // without the dialog cancels.
    virtual bool DevicesDialog(std::vector<TDeviceTexts>& Devices)
    {
        (void)Devices;
        return false;
    }

    // The shelving dialog for one alarm, filled from Request; false when cancelled. A prompt
    // without the dialog cancels.
    virtual bool AskShelve(TShelveRequest& Request)
    {
        (void)Request;
        return false;
    }

    // The dialogs for design files: the file dialogs above with the design filter, unless a
    // prompt answers them apart.
    static QString DesignFilter() { return QStringLiteral("Проект ScopeBench (*.scope)|*.scope"); }
    virtual bool OpenDesignDialog(const QString& InitialDir, QString& FileName)
    {
        return OpenFileDialog(InitialDir, DesignFilter(), FileName);
    }
    // InitialDir: where the dialog starts when FileName names no file yet.
    virtual bool SaveDesignDialog(const QString& InitialDir, QString& FileName)
    {
        (void)InitialDir;
        int Index = 1;
        return SaveFileDialog(DesignFilter(), FileName, Index);
    }
};

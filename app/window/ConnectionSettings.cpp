/*
 * Keeps the last connection's fields as INI keys under "connection/" in a settings file. Every
 * load, save or file-name query opens its own QSettings, either on the file set by
 * SetConnectionSettingsFile or on the per-user ScopeBench INI file.
 */
#include "app/window/ConnectionSettings.h"

#include <QSettings>

#include <memory>

namespace {

// Empty selects the user-scope file; otherwise it is the path of the INI file used.
QString SettingsOverride;

// A new object on each call, so an override set later applies from the next load or save on.
std::unique_ptr<QSettings> Settings()
{
    if (!SettingsOverride.isEmpty())
        return std::make_unique<QSettings>(SettingsOverride, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("ScopeBench"),
                                       QStringLiteral("scopebench"));
}

}  // namespace

void SetConnectionSettingsFile(const QString& FileName)
{
    SettingsOverride = FileName;
}

QString ConnectionSettingsFile()
{
    return Settings()->fileName();
}

TConnectionRequest LoadConnectionSettings()
{
    const std::unique_ptr<QSettings> S = Settings();
    TConnectionRequest R;
    R.Url = S->value(QStringLiteral("connection/url")).toString();
    R.User = S->value(QStringLiteral("connection/user")).toString();
    R.CaFile = S->value(QStringLiteral("connection/caFile")).toString();
    // Absent keys give false here and empty strings for the text fields.
    R.Remember = S->value(QStringLiteral("connection/rememberPassword"), false).toBool();
    R.DeviceUrls = S->value(QStringLiteral("connection/deviceUrls")).toString();
    return R;
}

void SaveConnectionSettings(const TConnectionRequest& Request)
{
    const std::unique_ptr<QSettings> S = Settings();
    S->setValue(QStringLiteral("connection/url"), Request.Url);
    S->setValue(QStringLiteral("connection/user"), Request.User);
    S->setValue(QStringLiteral("connection/caFile"), Request.CaFile);
    S->setValue(QStringLiteral("connection/rememberPassword"), Request.Remember);
    S->setValue(QStringLiteral("connection/deviceUrls"), Request.DeviceUrls);
    // Written to disk now rather than left until S is destroyed at return.
    S->sync();
}

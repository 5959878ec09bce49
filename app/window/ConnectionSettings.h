#pragma once

#include "prompts/Prompt.h"

// The connection the user last made, kept in the user's settings: the address, the user, the CA
// file, whether the password is remembered (in the secret store) and the devices' addresses.
// Never the password.
TConnectionRequest LoadConnectionSettings();
void SaveConnectionSettings(const TConnectionRequest& Request);

// The settings file; empty: the user's own. Tests keep theirs apart.
void SetConnectionSettingsFile(const QString& FileName);
QString ConnectionSettingsFile();

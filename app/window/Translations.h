#pragma once

class QCoreApplication;

// The program's name: the title of its message boxes.
inline constexpr char ProgramName[] = "ScopeBench";

// Gives the program its name and makes Qt's own texts (standard buttons, file dialogs, Qt's
// messages) Russian, whatever the locale: the window around them is Russian. False when Qt's
// Russian translations are not installed; Qt's texts then stay English.
bool InstallRussianTexts(QCoreApplication& App);

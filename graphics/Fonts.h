#pragma once

// Registers the Tahoma files of Debian's fonts-wine with the running QGuiApplication, where
// they are installed. Call once after the application object exists.
void RegisterApplicationFonts();

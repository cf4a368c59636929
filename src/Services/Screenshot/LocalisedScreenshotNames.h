#pragma once

#include <QList>
#include <QStringView>

// The names the desktop's screenshot tools (GNOME's screenshot tool and Shell, MATE's and Xfce's)
// give their files and folders in the languages they are translated to, as their own message
// catalogues spell them. LocalisedScreenshotNames.cpp is written by scripts/screenshot-names.
namespace LocalisedScreenshotNames {

// Whole file names, '*' standing for what the tool fills in (a date, a number, the extension),
// in the catalogues' case. The English ones are left out: they begin with "Screenshot".
const QList<QStringView>& filePatterns();

// The folder in the Pictures folder that screenshots are saved to ("Screenshots" in English).
const QList<QStringView>& folderNames();

} // namespace LocalisedScreenshotNames

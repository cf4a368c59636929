#pragma once

#include <QIcon>
#include <QString>

// The icons, symbols and sounds compiled into Brimwell (data/brimwell.qrc).
namespace AppResources {

// Registers the resources; once, at start-up, before any window (main() and the test environment).
void load();

// A symbol shipped under its name (":/symbols/<name>.svg"); a null icon when there is none.
QIcon symbol(const QString& name);
QIcon applicationIcon();
// ":/sounds/<name>.wav", or an empty string when the sound is not shipped.
QString soundPath(const QString& name);

} // namespace AppResources

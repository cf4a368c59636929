#pragma once

#include <QIcon>
#include <QString>

// The icons, symbols and sounds compiled into Brimwell (data/brimwell.qrc).
namespace AppResources {

// Resources in a static library are registered only when asked for; call before using any.
void ensureLoaded();

// A symbol shipped under its name (":/symbols/<name>.svg"); a null icon when there is none.
QIcon symbol(const QString& name);
QIcon applicationIcon();
// "qrc:/sounds/<name>.wav", or an empty URL when the sound is not shipped.
QString soundPath(const QString& name);

} // namespace AppResources

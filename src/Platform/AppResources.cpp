/*
 * Registers the compiled-in resources and looks up icons and sounds in them by name.
 */
#include "Platform/AppResources.h"

#include <QFile>

// Outside any namespace, as the resource initialisation requires.
static void registerBrimwellResources() {
    Q_INIT_RESOURCE(brimwell);
}

namespace AppResources {

void load() {
    registerBrimwellResources();
}

QIcon symbol(const QString& name) {
    const QString path = QStringLiteral(":/symbols/%1.svg").arg(name);
    // Checked first, so an unknown name gives a null icon instead of one built from a missing
    // file.
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QIcon applicationIcon() {
    return QIcon(QStringLiteral(":/icons/brimwell.svg"));
}

QString soundPath(const QString& name) {
    const QString path = QStringLiteral(":/sounds/%1.wav").arg(name);
    return QFile::exists(path) ? path : QString();
}

} // namespace AppResources

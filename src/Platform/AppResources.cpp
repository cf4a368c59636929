#include "Platform/AppResources.h"

#include <QFile>

static void registerBrimwellResources() {
    Q_INIT_RESOURCE(brimwell);
}

namespace AppResources {

void ensureLoaded() {
    static const bool loaded = [] {
        registerBrimwellResources();
        return true;
    }();
    Q_UNUSED(loaded);
}

QIcon symbol(const QString& name) {
    ensureLoaded();
    const QString path = QStringLiteral(":/symbols/%1.svg").arg(name);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QIcon applicationIcon() {
    ensureLoaded();
    return QIcon(QStringLiteral(":/icons/brimwell.svg"));
}

QString soundPath(const QString& name) {
    ensureLoaded();
    const QString path = QStringLiteral(":/sounds/%1.wav").arg(name);
    return QFile::exists(path) ? path : QString();
}

} // namespace AppResources

#include "App/AppSettings.h"
#include "Platform/Defaults.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brimwell"));
    QApplication::setApplicationName(QStringLiteral("Brimwell"));
    QApplication::setQuitOnLastWindowClosed(false);

    Defaults::shared().registerDefaults(AppSettings::registeredDefaults());
    return app.exec();
}

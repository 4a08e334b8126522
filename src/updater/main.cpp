// UpGrade: the main program's companion. Started by it at every start with the product
// number, the installed version, the county index and the locality, it asks the supplier
// once whether a newer version exists, offers it, downloads it on the user's word and
// removes its own executable as it ends.
#include <QApplication>
#include <QDir>
#include <QNetworkProxyFactory>

#include "platform/SingleInstance.h"
#include "ui/kit/QtSetup.h"
#include "updater/TForm1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Actualizare");
    zarnic::setUpQt(app);
    // The status window hides before the run ends; the run ends when the updater says so.
    QApplication::setQuitOnLastWindowClosed(false);
    QNetworkProxyFactory::setUseSystemConfiguration(true);

    zarnic::platform::SingleInstance instance(zarnic::updater::updaterInstanceName(QDir::homePath()));
    if (!instance.becomePrimary()) return 0;

    const zarnic::updater::UpdaterSetup setup{zarnic::builtInUpdateChannel()};
    zarnic::updater::TForm1 form(setup, QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    QObject::connect(&instance, &zarnic::platform::SingleInstance::activationRequested, &form,
                     &zarnic::updater::TForm1::bringForward);
    QObject::connect(&form, &zarnic::updater::TForm1::ended, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    form.start();
    return app.exec();
}

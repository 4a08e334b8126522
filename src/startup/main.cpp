// The program: opens the data folder beside the executable and shows it.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>
#include <QVBoxLayout>

#include "startup/Schema.h"
#include "storage/Database.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Zarnic");
    const QString dataFolder = QDir(QCoreApplication::applicationDirPath()).filePath("Data");
    // Succeeds quietly when the folder is already there. It must come first, because the Database
    // constructor throws for a folder that does not exist.
    QDir().mkpath(dataFolder);

    QMainWindow window;
    window.setWindowTitle("Zarnic");
    auto* central = new QWidget(&window);
    auto* layout = new QVBoxLayout(central);
    auto* title = new QLabel("Zarnic", central);
    QFont titleFont = title->font();
    titleFont.setPointSize(20);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);
    auto* folderLabel = new QLabel(central);
    folderLabel->setObjectName("DataFolder");
    layout->addWidget(folderLabel);
    layout->addStretch();
    window.setCentralWidget(central);
    window.resize(520, 200);

    // The connection lives only inside this block: it creates the tables, supplies the table count
    // for the label and closes before the window is shown.
    try {
        zarnic::storage::Database db(dataFolder.toStdString());
        zarnic::schema::CreateTables(db);
        folderLabel->setText("Date: " + QDir::toNativeSeparators(dataFolder) + "\nTabele: " +
                             QString::number(db.tableNames().size()));
        window.statusBar()->showMessage("Lucru local.");
    } catch (const std::exception& e) {
        // After a failure the label names the folder without a table count, and the window still
        // opens once the message is dismissed.
        folderLabel->setText("Date: " + QDir::toNativeSeparators(dataFolder));
        QMessageBox::critical(&window, "Zarnic", QString::fromStdString(e.what()));
    }
    window.show();
    return app.exec();
}

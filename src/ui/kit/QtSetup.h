// What both programs ask of Qt itself before their first window: Qt's own texts (file and
// folder dialogs, context menus, standard buttons) in Romanian, password boxes masked with
// "*" and hints on white.
#pragma once

class QApplication;

namespace zarnic {

// Once, right after the application object is made.
void setUpQt(QApplication& app);

}  // namespace zarnic

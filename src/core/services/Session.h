// Session: the state of one run that every window and operation works in: what start-up
// established (RunState), the data folder's settings and SQL connection, the school year the
// main window has selected, and the local authority's data of that year.
//
// Start-up fills it in; it outlives every window. The settings and the connection are owned
// by whoever opened them (start-up, or a test's fixture) and stay valid for the whole run.
#pragma once

#include <QObject>
#include <QString>

#include "core/services/AuthorityData.h"
#include "core/services/RunState.h"
#include "core/services/Settings.h"
#include "storage/Database.h"

namespace zarnic {

class Session : public QObject {
    Q_OBJECT
public:
    RunState state;
    Settings* settings = nullptr;
    storage::Database* db = nullptr;

    // The school year the main window has selected: its number (2015 for "2015 - 2016") and
    // its text. The main window keeps them current.
    int schoolYear = 2015;
    QString schoolYearText = "2015 - 2016";

    // The authority's data as last loaded or saved; never a value that was not saved.
    const AuthorityData& authority() const { return authority_; }
    // Reads it again from the settings, for the selected school year.
    void loadAuthority();
    // Writes it into the settings and takes what was stored as the run's.
    void saveAuthority(const AuthorityData& data);

signals:
    void authorityChanged();

private:
    AuthorityData authority_;
};

}  // namespace zarnic

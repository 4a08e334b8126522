// ProgramContext: what every window of the program reaches the others and the run's
// services through. main() makes one, creates every window once with it, and start-up
// fills in the run's state, settings and SQL connection.
#pragma once

#include <QString>

#include "startup/RunState.h"
#include "startup/Settings.h"
#include "storage/Database.h"

namespace zarnic {

class TAddAbsenteF;
class TAddBenefF;
class TAddCerereF;
class TAddDispF;
class TAddDispUF;
class TDispModF;
class TFindCopilF;
class TContor;
class TErori;
class TEvidente;
class TForm3;
class TForm4;
class TForm5;

struct ProgramContext {
    // Known once start-up has chosen the data folder.
    RunState state;
    Settings* settings = nullptr;
    storage::Database* db = nullptr;

    // The school year the main window has selected: its number (2015 for "2015 - 2016") and
    // its text. The main window keeps them current.
    int schoolYear = 2015;
    QString schoolYearText = "2015 - 2016";

    // The windows, each made once at entry.
    TErori* erori = nullptr;
    TContor* contor = nullptr;
    TForm3* form3 = nullptr;
    TForm4* form4 = nullptr;
    TForm5* form5 = nullptr;
    TEvidente* evidente = nullptr;
    TAddCerereF* addCerere = nullptr;
    TAddBenefF* addBenef = nullptr;
    TAddAbsenteF* addAbsente = nullptr;
    TAddDispF* addDisp = nullptr;
    TDispModF* dispMod = nullptr;
    TAddDispUF* addDispU = nullptr;
    TFindCopilF* findCopil = nullptr;
};

}  // namespace zarnic

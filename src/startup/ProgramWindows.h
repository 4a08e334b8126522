// ProgramWindows: every window of the program, made once, in the program's order, and
// joined through one ProgramContext.
#pragma once

#include "mainwindow/TForm3.h"
#include "mainwindow/TForm4.h"
#include "mainwindow/TForm5.h"
#include "records/TAddAbsenteF.h"
#include "records/TAddBenefF.h"
#include "records/TAddCerereF.h"
#include "records/TAddDispF.h"
#include "records/TAddDispUF.h"
#include "records/TDispModF.h"
#include "records/TFindCopilF.h"
#include "records/TEvidente.h"
#include "startup/ProgramContext.h"
#include "startup/TContor.h"
#include "startup/TErori.h"
#include "startup/TForm1.h"

namespace zarnic {

class ProgramWindows {
public:
    ProgramWindows(const QString& programFolder, const QStringList& arguments);

    ProgramContext context;
    TForm3 form3{context};
    TForm4 form4{context};
    TForm5 form5;
    TContor contor;
    TErori erori;
    TEvidente evidente{context};
    TAddCerereF addCerere{context};
    TAddBenefF addBenef{context};
    TAddAbsenteF addAbsente{context};
    TAddDispF addDisp{context};
    TDispModF dispMod{context};
    TAddDispUF addDispU{context};
    TFindCopilF findCopil{context};
    TForm1 form1;  // last: it starts the run with all the others in place

private:
    ProgramContext& joined();
};

}  // namespace zarnic

/*
 * Joins the windows through one shared context: the window members are constructed first, joined()
 * then fills in the pointers, and only then does form1 receive the context.
 */
#include "ProgramWindows.h"

namespace zarnic {

ProgramWindows::ProgramWindows(const QString& programFolder, const QStringList& arguments)
    : form1(joined(), programFolder, arguments) {
    QObject::connect(&form3, &TForm3::recordsRequested, &evidente, &TEvidente::OpenRecords);
}

// Runs inside form1's initializer; every window it points at is declared earlier.
ProgramContext& ProgramWindows::joined() {
    context.form3 = &form3;
    context.form4 = &form4;
    context.form5 = &form5;
    context.contor = &contor;
    context.erori = &erori;
    context.evidente = &evidente;
    context.addCerere = &addCerere;
    context.addBenef = &addBenef;
    context.addAbsente = &addAbsente;
    context.addDisp = &addDisp;
    context.dispMod = &dispMod;
    context.addDispU = &addDispU;
    context.findCopil = &findCopil;
    return context;
}

}  // namespace zarnic

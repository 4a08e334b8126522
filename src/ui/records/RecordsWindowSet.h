// RecordsWindowSet: the records window with every dialog it opens, made together.
#pragma once

#include "ui/decisions/TAddDispF.h"
#include "ui/decisions/TAddDispUF.h"
#include "ui/decisions/TDispModF.h"
#include "ui/records/TAddAbsenteF.h"
#include "ui/records/TAddBenefF.h"
#include "ui/records/TAddCerereF.h"
#include "ui/records/TEvidente.h"
#include "ui/records/TFindCopilF.h"

namespace zarnic {

// Owns the records window and its seven dialogs as plain members, so they are created and
// destroyed as one.
class RecordsWindowSet {
public:
    RecordsWindowSet(Session& session, TErori& erori, Progress& progress)
        : addCerere(session, erori),
          addBenef(session, erori),
          addAbsente(session),
          addDisp(session, erori),
          dispMod(session),
          addDispU(session, erori),
          findCopil(session, erori),
          evidente(session, erori, progress,
                   RecordsDialogs{addCerere, addBenef, addAbsente, addDisp, dispMod, addDispU, findCopil}) {}

    // C++ builds members in the order declared here, whatever the initializer list says, and
    // destroys them in reverse. evidente receives the dialogs in its constructor, so it has to
    // stay last: built once they exist, gone before they are.
    TAddCerereF addCerere;
    TAddBenefF addBenef;
    TAddAbsenteF addAbsente;
    TAddDispF addDisp;
    TDispModF dispMod;
    TAddDispUF addDispU;
    TFindCopilF findCopil;
    TEvidente evidente;
};

}  // namespace zarnic

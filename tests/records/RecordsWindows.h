// The records window and every window it opens, made over a fresh data folder as the program makes
// them at entry and joined through one context: the run's folders and user are known, the
// administration's locality is ARAD, backups go to a folder inside the data folder (so that loading
// the administration fields looks for none elsewhere), and the administration window has loaded
// its fields.
#pragma once

#include <memory>

#include "DialogTestHelpers.h"
#include "mainwindow/TForm4.h"
#include "records/TAddAbsenteF.h"
#include "records/TAddBenefF.h"
#include "records/TAddCerereF.h"
#include "records/TAddDispF.h"
#include "records/TAddDispUF.h"
#include "records/TDispModF.h"
#include "records/TEvidente.h"
#include "records/TFindCopilF.h"
#include "startup/TContor.h"

namespace zarnic::testing {

// Fills the request dialog with a valid request of MORARU ELENA (four members, two children, an
// income of 1000) under the number and date given.
inline void fillRequestOfMoraru(QWidget* dialog, const QString& number, const QDate& date) {
    typeInto(dialog, "NrC", number);
    setDate(dialog, "DataC", date);
    typeInto(dialog, "CNPS", validCnp("285050512345"));
    typeInto(dialog, "NumeS", "moraru");
    typeInto(dialog, "PrenumeS", "elena");
    typeInto(dialog, "NrMembri", "4");
    typeInto(dialog, "NrBenef", "2");
    typeInto(dialog, "TVenit", "1000");
}

class RecordsWindows {
public:
    explicit RecordsWindows(int schoolYear) : services(schoolYear) {
        ProgramContext& context = services.context;
        const QString path = QString::fromStdString(services.folder.path());
        context.state.dataFolder = context.state.localDataFolder = path;
        context.state.userIdentity = "PC1 - ana";
        services.folder.settings().WriteMachineSetting("CALESALVARI", path + "/backups");
        services.folder.settings().WriteSetting("CONST", "LOCALIT", "ARAD");
        contor = std::make_unique<TContor>();
        form4 = std::make_unique<TForm4>(context);
        addCerere = std::make_unique<TAddCerereF>(context);
        addBenef = std::make_unique<TAddBenefF>(context);
        addAbsente = std::make_unique<TAddAbsenteF>(context);
        addDisp = std::make_unique<TAddDispF>(context);
        dispMod = std::make_unique<TDispModF>(context);
        addDispU = std::make_unique<TAddDispUF>(context);
        findCopil = std::make_unique<TFindCopilF>(context);
        evidente = std::make_unique<TEvidente>(context);
        context.contor = contor.get();
        context.form4 = form4.get();
        context.addCerere = addCerere.get();
        context.addBenef = addBenef.get();
        context.addAbsente = addAbsente.get();
        context.addDisp = addDisp.get();
        context.dispMod = dispMod.get();
        context.addDispU = addDispU.get();
        context.findCopil = findCopil.get();
        context.evidente = evidente.get();
        form4->LoadAdminFields();
    }

    RecordsFolder& folder() { return services.folder; }

    // Opens the records window, runs `body` while it shows, and closes it.
    void whileOpen(const std::function<void()>& body) {
        runDialog(evidente.get(), [&] { evidente->OpenRecords(); }, [&](QDialog*) { body(); });
    }

    // First, so that it goes last: every window holds its context.
    DialogServices services;
    std::unique_ptr<TContor> contor;
    std::unique_ptr<TForm4> form4;
    std::unique_ptr<TAddCerereF> addCerere;
    std::unique_ptr<TAddBenefF> addBenef;
    std::unique_ptr<TAddAbsenteF> addAbsente;
    std::unique_ptr<TAddDispF> addDisp;
    std::unique_ptr<TDispModF> dispMod;
    std::unique_ptr<TAddDispUF> addDispU;
    std::unique_ptr<TFindCopilF> findCopil;
    std::unique_ptr<TEvidente> evidente;
};

}  // namespace zarnic::testing

// The records window and every window it opens, made over a fresh data folder as the program makes
// them at entry: the run's folders and user are known, the administration's locality is ARAD,
// backups go to a folder inside the data folder (so that loading the administration fields looks
// for none elsewhere), the session has loaded the authority's data, the program folder is a
// folder of its own and the templates are in the data folder.
#pragma once

#include <memory>

#include "support/DialogTestHelpers.h"
#include "core/documents/EmbeddedFiles.h"
#include "ui/kit/TContor.h"
#include "ui/records/RecordsWindowSet.h"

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
        Session& session = services.session;
        const QString path = QString::fromStdString(services.folder.path());
        session.state.dataFolder = session.state.localDataFolder = path;
        session.state.programFolder = path + "/program";
        QDir().mkpath(session.state.programFolder);
        session.state.userIdentity = "PC1 - ana";
        services.folder.settings().WriteMachineSetting("CALESALVARI", path + "/backups");
        services.folder.settings().WriteSetting("CONST", "LOCALIT", "ARAD");
        session.loadAuthority();
        ExtractMissingFiles(session.state.programFolder, path, services.folder.settings());
    }

    RecordsFolder& folder() { return services.folder; }

    // The authority the printed documents name: the town of LIPOVA in ARAD county, with its mayor,
    // secretary and clerk, a voucher of 133 lei, in the school year 2016 - 2017.
    void useLipova(int localityTypeIndex) {
        Session& session = services.session;
        session.schoolYearText = "2016 - 2017";
        AuthorityData authority = session.authority();
        authority.countyIndex = 1;  // ARAD
        authority.localityTypeIndex = localityTypeIndex;
        authority.locality = "LIPOVA";
        authority.mayor = "ION POPA";
        authority.secretary = "ANA RUS";
        authority.clerk = "DAN LUP";
        authority.voucherValue = 133;
        session.saveAuthority(authority);
    }

    // Opens the records window, runs `body` while it shows, and closes it.
    void whileOpen(const std::function<void()>& body) {
        runDialog(&evidente, [&] { evidente.OpenRecords(); }, [&](QDialog*) { body(); });
    }

    // First, so that it goes last: every window holds its session.
    DialogServices services;
    TContor contor;
    RecordsWindowSet set{services.session, services.erori, contor};
    TAddCerereF& addCerere = set.addCerere;
    TAddBenefF& addBenef = set.addBenef;
    TAddAbsenteF& addAbsente = set.addAbsente;
    TAddDispF& addDisp = set.addDisp;
    TDispModF& dispMod = set.dispMod;
    TAddDispUF& addDispU = set.addDispU;
    TFindCopilF& findCopil = set.findCopil;
    TEvidente& evidente = set.evidente;
};

}  // namespace zarnic::testing

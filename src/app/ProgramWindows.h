// ProgramWindows: the run's session and every window of the program, made once, in the
// program's order, each given the collaborators it uses.
#pragma once

#include "core/net/UpdateFiles.h"
#include "core/services/Session.h"
#include "storage/WaitNotice.h"
#include "ui/kit/TContor.h"
#include "ui/kit/TErori.h"
#include "ui/mainwindow/TForm21.h"
#include "ui/mainwindow/TForm3.h"
#include "ui/mainwindow/TForm4.h"
#include "ui/mainwindow/TForm5.h"
#include "ui/mainwindow/TLogView.h"
#include "ui/mainwindow/TSugestii.h"
#include "ui/records/RecordsWindowSet.h"
#include "ui/reports/TSelAnx4F.h"
#include "ui/reports/TSelGradiF.h"
#include "ui/startup/TForm1.h"

namespace zarnic {

class ProgramWindows {
public:
    // updatePublicKey: what a pending update must be signed with (the build's own key unless a
    // test says otherwise).
    ProgramWindows(const QString& programFolder, const QStringList& arguments,
                   const QByteArray& updatePublicKey = builtInUpdateChannel().publicKey);

    Session session;
    TErori erori;
    TContor contor;
    // Every wait of the run for another program shows in the progress window.
    storage::InstalledWaitNotice waitNotice{contor};
    TForm4 form4{session, erori};
    TForm5 form5;
    TForm21 form21{session, erori, contor};
    TSelGradiF selGradi{session, erori};
    TSelAnx4F selAnx4{session};
    TForm3 form3{session, erori, form4, form5, form21, {selGradi, selAnx4}};
    TLogView logView{session};
    TSugestii sugestii{session, erori, contor};
    RecordsWindowSet records{session, erori, contor};
    TForm1 form1;  // last: it starts the run with all the others in place
};

}  // namespace zarnic

// The children a decision and a request form name, in Romanian alphabetical order.
#include <gtest/gtest.h>

#include "core/documents/DecisionDocuments.h"
#include "support/RecordsFixture.h"

namespace zarnic {
namespace {

using testing::RecordsFolder;
using testing::RequestRow;

TEST(DocumentChildren, AreNamedInRomanianAlphabeticalOrder) {
    RecordsFolder folder;
    const qint64 request = folder.addRequest(RequestRow{.surname = "POPA", .firstName = "ION"});
    // Added in exactly the reverse of the expected order, so a list left in the order of the rows
    // fails.
    for (const char* surname : {"ŢUCĂ", "TUDOR", "BOŢAN", "BĂLAN"})
        folder.addChild(request, ChildStatus::InPlata, surname, "ANA");
    const qint64 decision = folder.addDecisionRow(request, DecisionKind::Suspendare, 41, QDate(2016, 11, 3));
    folder.listChildren(decision, request);

    QStringList decisionChildren;
    // The placeholder comes once for each child, with the surname first; the part before the first
    // blank is kept.
    for (const Placeholder& p : individualDecisionPlaceholders(folder.db(), AuthorityData{}, decision, request))
        if (p.name == "[COPIL]") decisionChildren << p.value.section(' ', 0, 0);
    QStringList formChildren;
    for (const Placeholder& p : requestFormPlaceholders(folder.db(), AuthorityData{}, "2015 - 2016", request))
        if (p.name.startsWith("[NUMEB")) formChildren << p.value;
    // Ă sorts right after A and Ţ right after T. By character code Ă comes after O, which would
    // put BOŢAN before BĂLAN.
    const QStringList inOrder = {"BĂLAN", "BOŢAN", "TUDOR", "ŢUCĂ"};
    EXPECT_EQ(decisionChildren, inOrder);
    EXPECT_EQ(formChildren, inOrder);
}

}  // namespace
}  // namespace zarnic

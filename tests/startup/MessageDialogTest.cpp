/*
 * Turns an empty test object into a runnable Qt Test program.
 */
#include <QtTest>

class MessageDialogTest : public QObject {
    Q_OBJECT
};

QTEST_MAIN(MessageDialogTest)
#include "MessageDialogTest.moc"

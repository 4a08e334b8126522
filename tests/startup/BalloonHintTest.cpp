/*
 * Provides a Qt Test program whose test object is empty.
 */
#include <QtTest>

class BalloonHintTest : public QObject {
    Q_OBJECT
};

QTEST_MAIN(BalloonHintTest)
#include "BalloonHintTest.moc"

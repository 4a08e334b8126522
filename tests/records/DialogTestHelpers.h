// What the record dialog and window tests share: valid codes, finding controls by name and
// typing into them as a user does.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

namespace zarnic::testing {

// A valid personal numeric code: the twelve digits given and their control digit.
inline QString validCnp(const QString& twelve) {
    static const int weights[] = {2, 7, 9, 1, 4, 6, 3, 5, 8, 2, 7, 9};
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += twelve[i].digitValue() * weights[i];
    const int rest = sum % 11;
    return twelve + QString::number(rest == 10 ? 1 : rest);
}

template <typename T>
T* child(QWidget* window, const char* name) {
    T* widget = window->findChild<T*>(name);
    if (!widget) qFatal("no control %s", name);
    return widget;
}

// Types into a field after selecting its text; an empty text clears the field.
inline void typeInto(QWidget* window, const char* name, const QString& text) {
    QWidget* widget = child<QWidget>(window, name);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) widget = combo->lineEdit();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(widget, Qt::Key_Backspace);
    else
        QTest::keyClicks(widget, text);
}

}  // namespace zarnic::testing

// Sets or unsets one environment variable for the life of the object; programs the test starts
// meanwhile inherit it.
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace zarnic::testing {

class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const char* value)
        : name_(name), saved_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        value ? qputenv(name, value) : qunsetenv(name);
    }
    ~EnvironmentVariable() { had_ ? qputenv(name_, saved_) : qunsetenv(name_); }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    const char* name_;
    QByteArray saved_;
    bool had_;
};

}  // namespace zarnic::testing

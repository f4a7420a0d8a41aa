#pragma once

#include <QString>

#include <QCoro/QCoroTask>

namespace vellis {

// "Not found" is an ordinary answer; "error" means the keychain could not be asked. Callers must
// never treat an error as absence (a missing database key would otherwise be replaced by a new one).
enum class SecretStatus { Ok, NotFound, Error };

struct SecretRead {
    SecretStatus status = SecretStatus::Error;
    QString value;  // set only when status is Ok
    QString error;  // set only when status is Error
};

// The program's secure storage: secrets live here and nowhere else.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual QCoro::Task<SecretRead> read(QString key) = 0;
    virtual QCoro::Task<SecretStatus> write(QString key, QString value) = 0;
    // NotFound when there was nothing to remove.
    virtual QCoro::Task<SecretStatus> remove(QString key) = 0;
};

}  // namespace vellis

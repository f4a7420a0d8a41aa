#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vellis {

struct Folder {
    QString id;
    QString notebookId;
    std::optional<QString> parentId;  // absent at the top level of the notebook
    QString name;
    std::optional<qint64> deletedAt;  // ms since the Unix epoch; absent unless in the trash

    bool operator==(const Folder&) const = default;
};

}  // namespace vellis
